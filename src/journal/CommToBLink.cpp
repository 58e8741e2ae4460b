#include "journal/CommToBLink.h"

#include <algorithm>

#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

TCommToBLinkF* CommToBLinkF = nullptr;

TCommToBLinkF::TCommToBLinkF() {
  CommToBLinkF = this;
  UndoOwner = std::make_unique<TObj>(nullptr, "Undo", kKindRecord, 0);
  // The hub may exist before the kinds are registered: the history is made
  // here then.
  if (!dynamic_cast<TRecObjData*>(UndoOwner->TypeData.get()))
    UndoOwner->TypeData = std::make_unique<TRecObjData>(UndoOwner.get());
  UndoJournal = static_cast<TRecObjData*>(UndoOwner->TypeData.get());
  UndoPart = UndoOwner.get();
}

TCommToBLinkF::~TCommToBLinkF() {
  if (CommToBLinkF == this) CommToBLinkF = nullptr;
  if (&ChangeHub() == this) SetChangeHub(nullptr);
  UndoPart = nullptr;
  UndoJournal = nullptr;
  UndoOwner.reset();
}

namespace {

// Codes that say where the board or a part stands, what it shows or how fast
// it runs, and the pointer and clock events: none changes what is saved.
bool IsContentChange(TChangeCode code) {
  using C = TChangeCode;
  switch (code) {
    case C::PagePos:
    case C::PagePosOnPage:
    case C::PagePosBetween:
    case C::PageUid:
    case C::PageUidFraction:
    case C::PagePosTarget:
    case C::PagePosTwoPages:
    case C::CommToBZoomData:
    case C::SendPageNoToBoard:
    case C::RunOrStop:
    case C::Pointer:
    case C::SimSpeed:
      return false;
    default:
      return !(code >= C::MouseDown && code <= C::NowDate);
  }
}

// The board the user edits: the running board, else the shown one.
TObj* EditedBoard() {
  if (TObj* root = RunEngineHost().RunRoot()) return root;
  return BoardHost().ShownBoard();
}

}  // namespace

bool TCommToBLinkF::CapturesUndo(const TObj* part, const TObj* source) const {
  if (source || !UndoJournal || !part) return false;
  const TObj* board = EditedBoard();
  return board && part->Root == board;
}

void TCommToBLinkF::NotifyZoomChange(const TRect&, int, int, TObj*, const TRect&) {}

void TCommToBLinkF::NotifyDrawingChange(int page, const TRect* rect, TObj* source, bool) {
  TDrawLayerView layer;
  if (page < 0 || !JournalHost().PageLayer(page, layer) || !layer.Changed) {
    CountEdit(source);
    return;
  }
  const TRect whole{0, 0, layer.Width, layer.Height};
  TRect r = whole;
  if (rect) {
    const TRect mapped = JournalHost().ViewRectToLayer(rect, layer);
    r = IntersectRects({mapped.left - 4, mapped.top - 4, mapped.right + 4, mapped.bottom + 4}, whole);
  }
  ForwardLayerChange(page, r, source);
}

void TCommToBLinkF::ForwardLayerChange(int page, const TRect& layerRect, TObj* source) {
  TDrawLayerView layer;
  if (page < 0 || !JournalHost().PageLayer(page, layer) || !layer.Changed) return;
  const TRect r = IntersectRects(layerRect, {0, 0, layer.Width, layer.Height});
  if (r.IsEmpty()) return;
  bool any = false;
  for (std::int32_t y = r.top; y < r.bottom && !any; ++y) {
    const std::uint8_t* row = layer.Changed + static_cast<std::int64_t>(y) * layer.Width;
    any = std::any_of(row + r.left, row + r.right, [](std::uint8_t b) { return (b & 1) != 0; });
  }
  // Nothing changed in the rectangle: nothing to forward.
  if (!any) return;
  CountEdit(source);
  if (!source && UndoJournal) {
    TObj* board = EditedBoard();
    if (board && page < board->PageCount())
      UndoJournal->UndoDrawing(page, board->GetPageId(page), r, JournalHost().StepCount());
  }
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = layer.Changed + static_cast<std::int64_t>(y) * layer.Width;
    for (std::int32_t x = r.left; x < r.right; ++x) row[x] &= 0xF0;
  }
}

void TCommToBLinkF::NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int) {
  if (IsContentChange(code)) CountEdit(source);
  if (CapturesUndo(part, source)) UndoJournal->CaptureForUndo(part, code, oldValue, JournalHost().StepCount());
}

void TCommToBLinkF::NotifyTextChange(TObj*, TChangeCode, const std::string&, TObj* source, int,
                                     const std::string&) {
  CountEdit(source);
}

void TCommToBLinkF::AfterConnectorChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterPageOrderChange(TObj*, int, int, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterParentChildChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::AfterPartInfoChange(TObj*, TObj* source) { CountEdit(source); }

void TCommToBLinkF::NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) {
  CountEdit(source);
  if (oldPart && UndoJournal) UndoJournal->ForgetUndoPart(oldPart);
  if (CapturesUndo(newPart ? newPart : oldPart, source))
    UndoJournal->UndoPartReplace(oldPart, newPart, page, JournalHost().StepCount());
}

void TCommToBLinkF::ForgetPartInUndo(TObj* part) {
  if (UndoJournal) UndoJournal->ForgetUndoPart(part);
}

void TCommToBLinkF::ClearUndoHistory() {
  if (UndoJournal) UndoJournal->TrimJournal(0, false);
  UndoRequest = static_cast<std::int32_t>(TUndoRequest::None);
}

void TCommToBLinkF::NotifyPartImageChange(TObj*, const TImg*, int, TObj* source, const TImg*) { CountEdit(source); }

void TCommToBLinkF::MarkUndoStep() {
  if (UndoJournal) UndoJournal->MarkStep();
}

void TCommToBLinkF::RequestUndo() { UndoRequest = static_cast<std::int32_t>(TUndoRequest::Undo); }

void TCommToBLinkF::RequestRedo() { UndoRequest = static_cast<std::int32_t>(TUndoRequest::Redo); }

void TCommToBLinkF::RequestUndoJump(std::int32_t n) {
  if (n == static_cast<std::int32_t>(TUndoRequest::MarkJump)) {
    UndoMark = GetUndoPosition();
    return;
  }
  UndoRequest = static_cast<std::int32_t>(TUndoRequest::Jump);
  UndoJumpUnits = n;
}

std::int32_t TCommToBLinkF::GetUndoPosition() const { return UndoJournal ? UndoJournal->UndoPos : 0; }

void TCommToBLinkF::RunPendingUndo() {
  const std::int32_t request = UndoRequest;
  if (request == static_cast<std::int32_t>(TUndoRequest::None) || !UndoJournal) return;
  // Reset first: a failure inside the walk must not repeat it every tick.
  UndoRequest = static_cast<std::int32_t>(TUndoRequest::None);
  switch (static_cast<TUndoRequest>(request)) {
    case TUndoRequest::Undo:
      UndoJournal->RunUndo(UndoJournal->CountUndoUnits());
      break;
    case TUndoRequest::Redo:
      UndoJournal->RunUndo(UndoJournal->CountRedoUnits());
      break;
    case TUndoRequest::Jump:
      if (const std::int32_t n = UndoJournal->CountJumpUnits(UndoMark, UndoJumpUnits); n != 0) UndoJournal->RunUndo(n);
      break;
    default:
      UndoJournal->RunUndo(request);
      break;
  }
}
