/*
 * Runs undo and redo through the journal of an owned record part. Requests are only stored, as an
 * int; RunPendingUndo, on the main loop's tick, clears the stored request and turns it into a
 * count of units for RunUndo. Jumps count from a remembered position, Mark.
 */
#include "journal/UndoHistory.h"

#include "journal/RecObjData.h"
#include "model/Obj.h"

// Journal borrows Owner's type data and stays valid only while Owner keeps that object.
TUndoHistory::TUndoHistory() : Owner(std::make_unique<TObj>(nullptr, "Undo", kKindRecord, 0)) {
  // The history may be made before the kinds are registered: its journal is
  // made here then.
  if (!dynamic_cast<TRecObjData*>(Owner->TypeData.get())) Owner->TypeData = std::make_unique<TRecObjData>(Owner.get());
  Journal = static_cast<TRecObjData*>(Owner->TypeData.get());
}

TUndoHistory::~TUndoHistory() = default;

void TUndoHistory::RequestUndo() { Request = static_cast<std::int32_t>(TUndoRequest::Undo); }

void TUndoHistory::RequestRedo() { Request = static_cast<std::int32_t>(TUndoRequest::Redo); }

// MarkJump only records the position and leaves any pending request in place.
void TUndoHistory::RequestUndoJump(std::int32_t n) {
  if (n == static_cast<std::int32_t>(TUndoRequest::MarkJump)) {
    Mark = GetUndoPosition();
    return;
  }
  Request = static_cast<std::int32_t>(TUndoRequest::Jump);
  JumpUnits = n;
}

// Every drag of one press counts from the same Mark, recorded at its first drag, until
// MarkUndoStep clears JumpMarked.
void TUndoHistory::DragJump(std::int32_t n) {
  if (!JumpMarked) RequestUndoJump(static_cast<std::int32_t>(TUndoRequest::MarkJump));
  JumpMarked = true;
  RequestUndoJump(n);
}

std::int32_t TUndoHistory::GetUndoPosition() const { return Journal ? Journal->UndoPos : 0; }

void TUndoHistory::MarkUndoStep() {
  JumpMarked = false;
  if (Journal) Journal->MarkStep();
}

void TUndoHistory::Clear() {
  Request = static_cast<std::int32_t>(TUndoRequest::None);
  if (Journal) Journal->TrimJournal(0, false);
}

void TUndoHistory::RunPendingUndo() {
  const std::int32_t request = Request;
  if (request == static_cast<std::int32_t>(TUndoRequest::None) || !Journal) return;
  // Reset first: a failure inside the walk must not repeat it every tick.
  Request = static_cast<std::int32_t>(TUndoRequest::None);
  switch (static_cast<TUndoRequest>(request)) {
    case TUndoRequest::Undo:
      Journal->RunUndo(Journal->CountUndoUnits());
      break;
    case TUndoRequest::Redo:
      Journal->RunUndo(Journal->CountRedoUnits());
      break;
    case TUndoRequest::Jump:
      // A jump that counts to zero units runs nothing.
      if (const std::int32_t n = Journal->CountJumpUnits(Mark, JumpUnits); n != 0) Journal->RunUndo(n);
      break;
    // Any other stored value is passed to RunUndo directly as a unit count.
    default:
      Journal->RunUndo(request);
      break;
  }
}
