#include "journal/CommToBLink.h"

#include <algorithm>
#include <map>

#include "journal/JournalHost.h"
#include "journal/PageListMarks.h"
#include "journal/RecObjData.h"
#include "journal/ShareJournalWaker.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"

TCommToBLinkF* CommToBLinkF = nullptr;

namespace {

// Each hub's undo history, made and freed with the hub.
std::map<const TCommToBLinkF*, std::unique_ptr<TUndoHistory>>& Histories() {
  static std::map<const TCommToBLinkF*, std::unique_ptr<TUndoHistory>> histories;
  return histories;
}

}  // namespace

TCommToBLinkF::TCommToBLinkF() {
  CommToBLinkF = this;
  auto history = std::make_unique<TUndoHistory>();
  UndoPart = history->Owner.get();
  Histories()[this] = std::move(history);
}

TCommToBLinkF::~TCommToBLinkF() {
  if (CommToBLinkF == this) CommToBLinkF = nullptr;
  if (&ChangeHub() == this) SetChangeHub(nullptr);
  if (ValueChangeHost() == this) SetValueChangeHost(nullptr);
  UndoPart = nullptr;
  Histories().erase(this);
  TakePart = nullptr;
  BoardRecord = nullptr;
  OwnedBoardRecord.reset();
  FirstTakeCopy.reset();
}

TUndoHistory* UndoHistoryOf(const TCommToBLinkF* hub) {
  if (!hub) return nullptr;
  const auto it = Histories().find(hub);
  return it == Histories().end() ? nullptr : it->second.get();
}

TUndoHistory* UndoHistory() { return UndoHistoryOf(CommToBLinkF); }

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

namespace {

// Live sharing hears of a part the user changed (or undo put back) on the
// shown board; a change a peer made is never sent back to it.
void ShareLocalChange(const TCommToBLinkF& hub, TObj* part, const TObj* source) {
  if (part && hub.IsLocalChange(source) && part->Root == BoardHost().ShownBoard()) ShareHost().AddChangedPart(part);
}

// The structural reports reach live sharing from every source but a peer.
void ShareUnlessFromPeer(TObj* part, const TObj* source) {
  if (part && (!source || source != ShareHost().ShareSource())) ShareHost().AddChangedPart(part);
}

// The share journal about to take a change, its waker told.
TRecObjData* WakingShareJournal(const TCommToBLinkF& hub) {
  TRecObjData* journal = TRecObjData::Of(hub.ShareJournal.Get());
  if (journal && ShareJournalWaker()) ShareJournalWaker()->ShareChangeWaiting();
  return journal;
}

// The journal that gathers a change for live sharing while this board shares:
// only a local change (or undo's) of the shown board, so that what a peer
// sent never goes back.
TRecObjData* ShareJournalFor(const TCommToBLinkF& hub, const TObj* part, const TObj* source) {
  if (!part || !hub.IsLocalChange(source) || part->Root != BoardHost().ShownBoard() || !ShareHost().Sharing())
    return nullptr;
  return WakingShareJournal(hub);
}

// A structural change of the shown board goes to live sharing whoever made
// it, but for a peer: the peers do not make it again by themselves.
TRecObjData* StructureShareJournalFor(const TCommToBLinkF& hub, const TObj* part, const TObj* source) {
  if (!part || (source && source == ShareHost().ShareSource()) || part->Root != BoardHost().ShownBoard() ||
      !ShareHost().Sharing())
    return nullptr;
  return WakingShareJournal(hub);
}

// A local change of the board being edited goes into the hub's undo history.
TRecObjData* UndoJournalFor(const TCommToBLinkF* hub, const TObj* part, const TObj* source) {
  TUndoHistory* history = UndoHistoryOf(hub);
  if (source || !history || !history->Journal || !part) return nullptr;
  const TObj* board = EditedBoard();
  return board && part->Root == board ? history->Journal : nullptr;
}

}  // namespace

void TCommToBLinkF::NotifyZoomChange(const TRect& view, int boardWidth, int boardHeight, TObj* source,
                                     const TRect& oldView) {
  TakeStartOnChange(source);
  if (boardWidth <= 0 || boardHeight <= 0 || view.bottom > boardHeight) return;
  const double w = boardWidth, h = boardHeight;
  const std::array<double, 4> fractions{view.left / w, view.top / h, view.right / w, view.bottom / h};
  // The user's own zooms are undone like any edit, though they change
  // nothing that is saved.
  if (TRecObjData* undo = UndoJournalFor(this, EditedBoard(), source)) {
    const std::array<double, 4> before{oldView.left / w, oldView.top / h, oldView.right / w, oldView.bottom / h};
    undo->UndoZoom(before, fractions, JournalHost().StepCount());
  }
  for (const TObjRef& slot : std::vector<TObjRef>(RecordingParts)) {
    if (TRecObjData* journal = TRecObjData::Of(slot.Get())) journal->CaptureZoom(fractions, source);
  }
  TObj* board = BoardHost().ShownBoard();
  if (TRecObjData* share = ShareJournalFor(*this, board, source)) share->CaptureZoomForShare(board, fractions);
  BoardHost().RebuildListPage();
}

void TCommToBLinkF::NotifyDrawingChange(int page, const TRect* rect, TObj* source, bool) {
  if (TPageListMarks* marks = PageListMarks(); marks && page >= 0) marks->InvalidatePage(page);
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
  ForwardLayerChange(*this, page, r, source);
}

void ForwardLayerChange(TCommToBLinkF& hub, int page, const TRect& layerRect, TObj* source) {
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
  if (hub.IsLocalChange(source)) ++hub.LocalEdits;
  hub.TakeStartOnChange(source);
  TUndoHistory* history = UndoHistoryOf(&hub);
  if (!source && history && history->Journal) {
    TObj* board = EditedBoard();
    if (board && page < board->PageCount())
      history->Journal->UndoDrawing(page, board->GetPageId(page), r, JournalHost().StepCount());
  }
  for (const TObjRef& slot : std::vector<TObjRef>(hub.RecordingParts)) {
    if (TRecObjData* journal = TRecObjData::Of(slot.Get())) journal->CaptureDrawing(r, page, source);
  }
  TObj* shown = BoardHost().ShownBoard();
  if (TRecObjData* share = ShareJournalFor(hub, shown, source)) share->CaptureDrawingForShare(shown, r, page);
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = layer.Changed + static_cast<std::int64_t>(y) * layer.Width;
    for (std::int32_t x = r.left; x < r.right; ++x) row[x] &= 0xF0;
  }
}

void TCommToBLinkF::NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) {
  if (TPageListMarks* marks = PageListMarks()) marks->PartAttributeChanged(part, code);
  if (code == TChangeCode::Text && part && part->Kind == kKindText) ClearRecordButtonLink(part);
  if (IsContentChange(code)) CountEdit(source);
  // Record and executable parts turn their own pages on every board.
  const bool ownPages = part && code == TChangeCode::PagePos && (part->Kind == kKindRecord || part->Kind == kKindExe);
  if (!ownPages) ShareLocalChange(*this, part, source);
  // Record and executable parts show their own pages on every board; the
  // clock's events are each board's own.
  const bool clock = code >= TChangeCode::SimStart && code <= TChangeCode::NowDate;
  if (!ownPages && !clock) {
    if (TRecObjData* share = ShareJournalFor(*this, part, source)) share->CaptureForShare(part, code, page);
  }
  if (TRecObjData* undo = UndoJournalFor(this, part, source))
    undo->CaptureForUndo(part, code, oldValue, JournalHost().StepCount());
  TakeStartOnChange(source);
  CaptureForRecorders(part, code, source);
}

void TCommToBLinkF::NotifyTextChange(TObj* part, TChangeCode code, const std::string&, TObj* source, int page,
                                     const std::string& before) {
  ClearRecordButtonLink(part);
  CountEdit(source);
  ShareLocalChange(*this, part, source);
  if (TRecObjData* share = ShareJournalFor(*this, part, source)) share->CaptureForShare(part, code, page);
  if (code == TChangeCode::SendResize) {
    if (TRecObjData* undo = UndoJournalFor(this, part, source)) undo->UndoPartBox(part, before, JournalHost().StepCount());
  }
  // The stacking order is no structural change.
  if (code != TChangeCode::PosZToNet) TakeSplitOnChange(source);
}

void TCommToBLinkF::NotifyPartRename(const std::string& oldName, TObj* part, TObj* source) {
  ClearRecordButtonLink(part);
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* undo = UndoJournalFor(this, part, source)) undo->UndoRename(oldName, part, JournalHost().StepCount());
}

void TCommToBLinkF::NotifyPartStreamChange(TObj* part, const std::string& suffix, TVFile& stream, TObj* source) {
  if (TPageListMarks* marks = PageListMarks()) marks->PartTextChanged(part);
  ShareUnlessFromPeer(part, source);
  // The stream itself goes as one line, from every source but a peer.
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source)) share->SharePartStream(part, suffix, stream);
}

void TCommToBLinkF::BeforeConnectorChange(TObj* part, TObj* source) {
  if (TRecObjData* undo = UndoJournalFor(this, part, source)) undo->UndoConnectors(part, JournalHost().StepCount());
}

void TCommToBLinkF::AfterConnectorChange(TObj* part, TObj* source) {
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source)) share->ShareConnectors(part);
  if (part) CaptureForRecorders(part, TChangeCode::Connector, source);
}

void TCommToBLinkF::BeforePageOrderChange(TObj* part, int firstId, int secondId, TObj* source) {
  if (TRecObjData* undo = UndoJournalFor(this, part, source))
    undo->UndoPageList(part, firstId, secondId, JournalHost().StepCount());
}

void TCommToBLinkF::AfterPageOrderChange(TObj* part, int firstId, int secondId, TObj* source) {
  if (TPageListMarks* marks = PageListMarks()) marks->PageOrderChanged(part, firstId, secondId);
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source)) share->SharePageList(part, firstId, secondId);
  BoardHost().RebuildListPage();
}

void TCommToBLinkF::BeforeParentChildChange(TObj* part, TObj* source) {
  // The pages the part shows on now: one it is about to leave no longer
  // holds it afterwards, when only the pages it then shows on are marked.
  if (TPageListMarks* marks = PageListMarks()) marks->PartChanged(part, -1);
  if (TRecObjData* undo = UndoJournalFor(this, part, source)) undo->UndoParentChild(part, JournalHost().StepCount());
}

void TCommToBLinkF::AfterParentChildChange(TObj* part, TObj* source) {
  if (TPageListMarks* marks = PageListMarks()) marks->PartChanged(part, -1);
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source)) share->ShareParentChild(part);
}

void TCommToBLinkF::BeforePartInfoChange(TObj* part, TObj* source) {
  if (TRecObjData* undo = UndoJournalFor(this, part, source)) undo->UndoPartInfo(part, JournalHost().StepCount());
}

void TCommToBLinkF::AfterPartInfoChange(TObj* part, TObj* source) {
  ClearRecordButtonLink(part);
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source)) share->SharePartInfo(part);
}

void TCommToBLinkF::NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj* source) {
  if (TPageListMarks* marks = PageListMarks()) marks->PartReplaced(oldPart, newPart);
  ClearRecordButtonLink(oldPart);
  ClearRecordButtonLink(newPart);
  CountEdit(source);
  TUndoHistory* history = UndoHistoryOf(this);
  if (oldPart && history && history->Journal) history->Journal->ForgetUndoPart(oldPart);
  // A deleted part is gone from its parent, whose children sharing sends.
  ShareUnlessFromPeer(newPart ? newPart : oldPart ? oldPart->Parent : nullptr, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, newPart ? newPart : oldPart, source))
    share->SharePartReplace(oldPart, newPart, page);
  if (TRecObjData* undo = UndoJournalFor(this, newPart ? newPart : oldPart, source))
    undo->UndoPartReplace(oldPart, newPart, page, JournalHost().StepCount());
  BoardHost().RebuildListPage();
  // Without a split the new part joins the copy of its parent in the take.
  if (!TakeSplitOnChange(source)) CopyIntoLinkedParent(newPart);
}

// The journals find their parts by path and keep them only in references
// that empty themselves when the part is freed: nothing is left to drop.
void TCommToBLinkF::ForgetPart(TObj*) {}

void TCommToBLinkF::ForgetPartInUndo(TObj* part) {
  TUndoHistory* history = UndoHistoryOf(this);
  if (part && history && history->Journal) history->Journal->ForgetUndoPart(part);
}

namespace {

// Undo keeps no variable values. Live sharing would take the value as an
// entry of its own journal, which has no sender yet; the variable's part is
// not listed for sending in its place (that would send the part's data, not
// the value).
void ReportVariableChange(TCommToBLinkF& hub, TValData* variable, TVariableEntryCode code, TObj* source) {
  if (!variable) return;
  hub.TakeStartOnChange(source);
  hub.CaptureVariableForRecorders(*variable, code, source);
}

}  // namespace

void TCommToBLinkF::NotifyValueChange(TValData* variable, TObj* source) {
  ReportVariableChange(*this, variable, TVariableEntryCode::Whole, source);
}

void TCommToBLinkF::NotifyArrayValueChange(TValData* variable, TObj* source) {
  ReportVariableChange(*this, variable, TVariableEntryCode::ChangedElements, source);
}

void TCommToBLinkF::ClearUndoHistory() {
  PendingUndoSteps = 0;
  if (TUndoHistory* history = UndoHistoryOf(this)) history->Clear();
}

void TCommToBLinkF::NotifyPartImageChange(TObj* part, const TImg* newImage, int page, TObj* source,
                                          const TImg* oldImage) {
  ClearRecordButtonLink(part);
  CountEdit(source);
  ShareUnlessFromPeer(part, source);
  if (TRecObjData* share = StructureShareJournalFor(*this, part, source); share && newImage)
    share->SharePartImage(part, *newImage, page);
  if (TRecObjData* undo = UndoJournalFor(this, part, source); undo && oldImage)
    undo->UndoPartImage(part, *oldImage, page, JournalHost().StepCount());
  TakeSplitOnChange(source);
}

void TCommToBLinkF::MarkUndoStep() {
  if (TUndoHistory* history = UndoHistoryOf(this)) history->MarkUndoStep();
}

void TCommToBLinkF::RequestUndo() {
  ++PendingUndoSteps;
  if (TUndoHistory* history = UndoHistoryOf(this)) history->RequestUndo();
}

void TCommToBLinkF::RequestRedo() {
  --PendingUndoSteps;
  if (TUndoHistory* history = UndoHistoryOf(this)) history->RequestRedo();
}

namespace {
TPageListMarks* gPageListMarks = nullptr;
}  // namespace

void SetPageListMarks(TPageListMarks* marks) { gPageListMarks = marks; }
TPageListMarks* PageListMarks() { return gPageListMarks; }
