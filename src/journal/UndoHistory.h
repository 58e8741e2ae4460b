#pragma once

#include <cstdint>
#include <memory>

#include "core/Rect.h"
#include "journal/JournalWords.h"

class TCommToBLinkF;
class TObj;
class TRecObjData;

// The undo and redo history of a change hub: the hub's record part "Undo",
// whose journal holds what the user's changes replaced, and the request the
// main loop's next tick runs.
class TUndoHistory {
 public:
  TUndoHistory();
  ~TUndoHistory();
  TUndoHistory(const TUndoHistory&) = delete;
  TUndoHistory& operator=(const TUndoHistory&) = delete;

  // One step back or forward, run by the next tick; a later request before
  // that tick replaces an earlier one.
  void RequestUndo();
  void RequestRedo();
  // Dragging from the undo or redo button: MarkJump remembers where the
  // history stands, any other n moves n units from there (negative: back).
  void RequestUndoJump(std::int32_t n);
  // A drag n units away from the button where it was pressed: the first such
  // move of a press remembers the position first.
  void DragJump(std::int32_t n);
  // The main loop's tick: runs the pending request.
  void RunPendingUndo();
  bool UndoPending() const { return Request != static_cast<std::int32_t>(TUndoRequest::None); }
  std::int32_t GetUndoPosition() const;
  // Closes the current user step.
  void MarkUndoStep();
  // Empties the history; the buttons go off.
  void Clear();

  std::unique_ptr<TObj> Owner;
  TRecObjData* Journal = nullptr;
  std::int32_t Request = static_cast<std::int32_t>(TUndoRequest::None);
  std::int32_t Mark = 0;
  std::int32_t JumpUnits = 0;
  // A drag from a button has remembered the position since the last step
  // mark (every press marks one).
  bool JumpMarked = false;
};

// The history of a hub (made with it), none for none.
TUndoHistory* UndoHistoryOf(const TCommToBLinkF* hub);
// The history of the process's hub, none while there is no hub.
TUndoHistory* UndoHistory();

// Pixels of a page's drawing layer changed (layer pixels): the hub's
// receivers hear of them, then their changed flags are cleared.
void ForwardLayerChange(TCommToBLinkF& hub, int page, const TRect& layerRect, TObj* source);
