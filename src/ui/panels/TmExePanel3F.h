#pragma once

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The edit panel for a part or the board: it offers the part commands and
// leaves the one chosen in Choice (-1 none). One for the whole process
// (TmExePanel3F()).
class TTmExePanel3F : public TPanel {
 public:
  void ClearChoice() { Choice = -1; }
  // 6 a part or the board, 7 the drop and add panel.
  int Mode = 6;
  int Choice = -1;
  TObjRef Target;
};

TTmExePanel3F& TmExePanel3F();

// The edit panel run for a part (or the board): variant 0 from the Delete
// key, 1 from Insert, and the part dialog of the quick buttons.
void RunEditPanel(TTmExeDM& engine, TObj* part, int variant);
