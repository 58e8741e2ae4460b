#pragma once

#include <string>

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
  // Puts the caret at the start of the statement line (1 is the first).
  void ShowEquationPosition(int line) { EquationLine = line; }
  TObjRef TargetPart;
  bool Visible = false;
  int Refreshes = 0;
  int EquationLine = 0;
};

THintEditF& HintEditF();
// The window for the part: shown when hidden, refreshed and hidden when shown.
void TogglePartInfoWindow(TObj* part);
// A message-window line that names a part of the board: the window shows that
// part at the statement line the line names, and the part is selected. Only
// while the board is open for editing; false when nothing happened.
bool FollowMessageLine(TObj* board, bool editable, const std::string& line);
