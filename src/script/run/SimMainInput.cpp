// What the board's keys and menus ask of the run engine: stopping a page
// animation, characters typed on the board, and text turned into
// calculations.
#include <algorithm>

#include "model/Obj.h"
#include "script/run/RunLoopHost.h"
#include "script/run/SimMain.h"

void TSimMainF::StopPartAnimation(TObj* part, TObj*) {
  if (!part || !RunInProgress || !part->AnimRunning) return;
  part->AnimCountLeft = 0;
  part->AnimRunning = 0;
  part->AnimDirection = 1;
  if (!part->PageMoveRunning) {
    std::erase(MovingParts, TObjRef(part));
    if (part == RunRoot) {
      RunLoopHost().SetPageNumberHighlight(false);
      RunLoopHost().UpdateCaption();
    }
  }
  part->FireEvent(TChangeCode::PageAnimation);
}

// The statements' own key events are not run yet, so no statement takes a
// character before the board does.
void TSimMainF::KeyPress(TObj* part, char32_t& key) {
  if (!RunInProgress || !part || key == 0) return;
  TObj* target = SelectedPart && SelectedPart->Kind == kKindText ? SelectedPart : part;
  RunLoopHost().TypeCharOnBoard(target, key);
}

// Turning a text into calculation parts comes with the teaching parts.
void TSimMainF::MakeCalculationFromText(TObj*) {}
