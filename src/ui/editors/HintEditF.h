#pragma once

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// The part information window: the part's statements, attributes and
// messages, beside the board. One for the whole process (HintEditF()).
class THintEditF : public TPanel {
 public:
  void SetTargetPart(TObj* part) { TargetPart = part; }
  // Shows the target part's information again.
  void RefreshPartInfo() { ++Refreshes; }
  TObjRef TargetPart;
  bool Visible = false;
  int Refreshes = 0;
};

THintEditF& HintEditF();
// The window for the part: shown when hidden, refreshed and hidden when shown.
void TogglePartInfoWindow(TObj* part);
