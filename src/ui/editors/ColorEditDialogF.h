#pragma once

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The colour dialog, made for each call and set up for one part's colours.
class TColorEditDialogF : public TPanel {
 public:
  void EditPartColors(TObj* part) { TargetPart = part; }
  TObjRef TargetPart;
};

// Command 5: the dialog on the menu's part.
void ShowColorDialog(TTmExeDM& engine);
