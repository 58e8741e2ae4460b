#pragma once

#include "core/Rect.h"
#include "model/ChangeHub.h"

class TObj;

// The change hub: every editing operation reports here, and the hub hands the
// change on to the undo journal, the recording record parts and live sharing.
// The part tree's reports are those of TChangeHub; the engine adds its own.
//
// One instance for the whole process (`CommToBLinkF`, null while none exists),
// registered with the part tree at start-up.
class TCommToBLinkF : public TChangeHub {
 public:
  TCommToBLinkF();
  ~TCommToBLinkF() override;

  // The drawing layer of a page changed in rect (view pixels; none: the
  // whole page).
  virtual void NotifyDrawingChange(int page, const TRect* rect, TObj* source, bool erase);
  // The view rectangle or the board size changed.
  virtual void NotifyZoomChange(const TRect& view, int boardWidth, int boardHeight, TObj* source,
                                const TRect& oldView);
  // Empties the undo history: no step is left to undo or redo.
  virtual void ClearUndoHistory();
  // Closes the current undo step: what comes next is undone on its own.
  virtual void MarkUndoStep();
  // Asks for one undo or one redo, replayed by the main loop's next tick.
  virtual void RequestUndo();
  virtual void RequestRedo();

  // Undo (above 0) or redo (below 0) steps asked for and not yet replayed.
  int PendingUndoSteps = 0;
};

extern TCommToBLinkF* CommToBLinkF;
