// The engine's selected part, the parts it forgets and the deletions it
// defers to the main loop, and the text lines a part offers to cards and
// tables.

#include <algorithm>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/TypeData.h"
#include "script/ExecDM.h"
#include "script/RunLoopHost.h"
#include "script/run/CardData.h"
#include "script/run/SimMain.h"
#include "script/run/TextCalculationHost.h"

namespace {

// This event fires on a part both when it becomes selected and when it loses the selection.
constexpr std::int32_t kSelectionEvent = 18;

// Spaces, tabs, CR and LF are stripped from both ends. An all-blank line gives an empty string.
std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only references equal to the part are cleared. The rest of the state is left as it is.
void ForgetInState(TPointerState& state, const TObj* part) {
  if (state.HoveredPart == part) state.HoveredPart = TObjRef();
  if (state.DragTarget == part) state.DragTarget = TObjRef();
  if (state.DragFrame == part) state.DragFrame = TObjRef();
  if (state.FrameObject == part) state.FrameObject = TObjRef();
}

}  // namespace

void TSimMainF::SelectPart(TObj* part) {
  // Outside a run the selection is only kept: nothing runs to hear of it.
  if (!RunInProgress) {
    SelectedPart = part;
    return;
  }
  // During a run, only a part with a parent that is on its root's current page can be selected.
  // Any other part clears the selection.
  if (part && (!part->Parent || !part->Root->ContainsOnCurrentPage(part))) part = nullptr;
  if (part == SelectedPart) return;
  TObjRef old = SelectedPart;
  TObjRef chosen = part;
  // SelectedPart stays null while the old part's events run. The new part is set only if they left
  // it null, so a selection made by a script meanwhile is kept.
  SelectedPart = nullptr;
  if (TObj* previous = old.Get()) {
    // The old part's connectors join what lies under them again.
    std::vector<TConnector*> loose;
    // Non-joining connectors are gathered from last to first. Each is auto-joined only while the
    // old part still holds it, since joining can run reports.
    for (std::size_t i = previous->Connectors.size(); i-- > 0;)
      if (!previous->Connectors[i]->IsJoining()) loose.push_back(previous->Connectors[i].get());
    for (TConnector* connector : loose) {
      if (!old) break;
      const auto& list = old->Connectors;
      if (std::any_of(list.begin(), list.end(), [connector](const auto& c) { return c.get() == connector; }))
        AutoJoinConnector(connector);
    }
    if (old) old->SetChangeFlags(old->ChangeFlags | kChangedAll);
    if (old) old->FireEvent(kSelectionEvent);
  }
  if (TObj* now = chosen.Get(); now && SelectedPart == nullptr) {
    SelectedPart = now;
    now->SetChangeFlags(now->ChangeFlags | kChangedAll);
    if (chosen) now->FireEvent(kSelectionEvent);
  }
  // The caption updates even when the selection was only cleared.
  RunPagePresenter().UpdateCaption();
}

void TSimMainF::SelectAndRevealPart(TObj* part) {
  if (!part) return;
  SelectPart(part);
  TObjRef child = part;
  // Each ancestor turns to the page that shows the child, up to the root. The walk stops when a
  // parent is freed.
  for (TObj* parent = part->Parent; parent && child; parent = parent->Parent) {
    TObjRef holder = parent;
    parent->GoToPageOf(child.Get());
    if (!holder) return;
    child = holder;
  }
}

void TSimMainF::ForgetPartInEngine(TObj* part) {
  // Kept in every state of the engine, not only during a run: a freed part
  // must not reach the next run.
  if (SelectedPart == part) SelectedPart = nullptr;
  if (RunRoot == part) RunRoot = nullptr;
  if (OfflineRoot == part) OfflineRoot = nullptr;
  std::erase(LooseConnectorParts, TObjRef(part));
  std::erase(PressedButtonParts, TObjRef(part));
  // Cards whose part is already gone are dropped along with the forgotten part's cards.
  std::erase_if(CardList, [part](const std::unique_ptr<TCardData>& card) { return !card->CardPart || card->CardPart == part; });
  std::erase_if(DeferredPartOps, [part](const TDeferredPartOp& op) { return op.Part == part || op.Data == part; });
  // Later entries shift down over a removed one, and the freed last slot is reset. slot only
  // advances past a kept entry, so neighbouring matches are all removed.
  for (std::size_t slot = 0; slot < DrawQueueCount;) {
    if (DrawQueue[slot].Part == part) {
      std::move(DrawQueue.begin() + static_cast<std::ptrdiff_t>(slot) + 1,
                DrawQueue.begin() + static_cast<std::ptrdiff_t>(DrawQueueCount), DrawQueue.begin() + static_cast<std::ptrdiff_t>(slot));
      DrawQueue[--DrawQueueCount] = TDrawRequest{};
    } else {
      ++slot;
    }
  }
  for (TDrawImage& image : DrawImages)
    if (image.Part == part) image = TDrawImage{};
  ForgetInState(MousePointer, part);
  if (auto* states = RunPointerSource().PenStates())
    for (auto& state : *states)
      if (state) ForgetInState(*state, part);
  if (KeyDownPart == part) KeyDownPart = nullptr;
  if (KeyPressPart == part) KeyPressPart = nullptr;
  if (KeyUpPart == part) KeyUpPart = nullptr;
  if (KeyNudgedPart == part) KeyNudgedPart = nullptr;
  if (PointerMovedPart == part) PointerMovedPart = nullptr;
  if (JoiningConnector && JoiningConnector->Owner == part) JoiningConnector = nullptr;
  const auto moving = std::find(MovingParts.begin(), MovingParts.end(), part);
  if (moving != MovingParts.end()) {
    MovingParts.erase(moving);
    if (RunInProgress && part == RunRoot) RunPagePresenter().SetPageNumberHighlight(false);
  }
  if (RunInProgress) StopMediaOfPart(part, false);
}

bool TSimMainF::DeferPartDelete(TObj* part, TObj* data) {
  // Only what a step or a statement asks for waits: the user's own
  // deletions between ticks take effect at once.
  if (!part || !RunInProgress || !RunRoot || ProcessingDeferred) return false;
  // Deletion is deferred only inside the main loop or a nested ExecDM run. A part already queued
  // is not queued again, but true is still returned, telling the caller the deletion will happen
  // later.
  if (!InMainLoop && !(ExecDM && ExecDM->RunNesting > 0)) return false;
  if (!IsQueuedForDeletion(part)) DeferredPartOps.push_back(TDeferredPartOp{part, this, data});
  return true;
}

void TSimMainF::ProcessDeferredPartOps() {
  if (DeferredPartOps.empty() || ProcessingDeferred) return;
  std::vector<TDeferredPartOp> queue;
  // While ProcessingDeferred is set, DeferPartDelete refuses, so deletions asked for during
  // processing happen at once instead of joining this queue.
  queue.swap(DeferredPartOps);
  ProcessingDeferred = true;
  for (const TDeferredPartOp& op : queue) {
    // Operations queued by another holder are skipped and dropped with the swapped queue.
    if (op.Holder != this) continue;
    TObjRef part = op.Part;
    if (!part) continue;
    if (SelectedPart == part.Get()) SelectPart(nullptr);
    // A part of the running board is hidden and unhooked before deletion. part is checked after
    // each step because each step can free it.
    if (part && RunRoot && RunRoot->Contains(part.Get())) {
      HidePart(part.Get());
      if (part) BoardHost().ForgetPartReferences(part.Get(), nullptr, -1, op.Data);
      if (part) part->DisconnectAll(op.Data);
    }
    if (part) part->DeleteFromPage(-1, op.Data);
  }
  ProcessingDeferred = false;
}

bool TSimMainF::IsQueuedForDeletion(const TObj* part) const {
  return std::any_of(DeferredPartOps.begin(), DeferredPartOps.end(),
                     [this, part](const TDeferredPartOp& op) { return op.Part == part && op.Holder == this; });
}

void TSimMainF::CollectPartTextLines(TObj* part, std::vector<std::string>& lines) const {
  if (!part) return;
  if (part->Kind == kKindTable) {
    if (part->TypeData) part->TypeData->GiveDroppedCells(lines);
    return;
  }
  if (part->Kind == kKindText) {
    std::size_t start = 0;
    const std::string& text = part->Text;
    // The text is split at newlines and each line is trimmed. Blank lines are kept, except a blank
    // last one. "a\n b \n" gives "a" and "b". The final start of 6 reads an empty last line that
    // is not added, and start 7 ends the loop.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string line = Trimmed(text.substr(start, end - start));
      const bool last = end == text.size();
      if (!last || !line.empty()) lines.push_back(std::move(line));
      start = end + 1;
    }
    return;
  }
  // Any other part gives the lines of the first table or text child on its current page, or
  // nothing if there is none.
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child && (state->Child->Kind == kKindTable || state->Child->Kind == kKindText)) {
        CollectPartTextLines(state->Child, lines);
        return;
      }
}

void TSimMainF::MakeCalculationFromText(TObj* part) {
  if (!RunInProgress || !part || part->Kind != kKindText || !RunRoot || !RunRoot->Contains(part)) return;
  if (TTextCalculationHost* host = TextCalculationHost()) host->TurnTextIntoCalculation(part);
}
