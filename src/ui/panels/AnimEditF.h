#pragma once

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The page-time and animation editor, for the part it is given. One for the
// whole process (AnimEditF()).
class TAnimEditF : public TPanel {
 public:
  void SetTargetPart(TObj* part) { TargetPart = part; }
  TObjRef TargetPart;
};

TAnimEditF& AnimEditF();

// Command 6: the editor on the menu's part.
void ShowAnimEditor(TTmExeDM& engine);
