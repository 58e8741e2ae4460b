// The hub's lists of record parts that record or play: changes go to the
// recording ones, the engine's step ticks the playing ones, and the board's
// saves and page turns stop them.

#include <algorithm>
#include <cstdlib>

#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "journal/RecTakeHost.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ValData.h"
#include "script/ExecDM.h"
#include "script/run/SimMain.h"

namespace {

void AddTo(std::vector<TObjRef>& list, TObj* part) {
  if (!part || std::find(list.begin(), list.end(), TObjRef(part)) != list.end()) return;
  const auto empty = std::find_if(list.begin(), list.end(), [](const TObjRef& slot) { return !slot; });
  if (empty != list.end())
    *empty = part;
  else
    list.emplace_back(part);
}

void RemoveFrom(std::vector<TObjRef>& list, TObj* part) {
  const auto found = std::find(list.begin(), list.end(), TObjRef(part));
  if (found != list.end()) *found = TObjRef();
}

void Pack(std::vector<TObjRef>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const TObjRef& slot) { return !slot; }), list.end());
}

// The parts of a list as they are now; a walk over the copy meets parts that
// the walk itself removed or freed as empty references.
std::vector<TObjRef> Snapshot(const std::vector<TObjRef>& list) { return list; }

// The statement runner's own part: what statements change is made again by
// the statements when a recording plays.
bool IsScratchSource(const TObj* source) { return source && ExecDM && source == ExecDM->ScratchPart.get(); }

// Each live record part's journal of the list, over a copy of it: what a
// journal does may change the list.
template <typename TVisit>
void EachJournal(const std::vector<TObjRef>& list, TVisit visit) {
  for (const TObjRef& slot : Snapshot(list))
    if (TRecObjData* journal = TRecObjData::Of(slot.Get())) visit(*journal);
}

// Board units the pointer moves before it is recorded again.
constexpr std::int32_t kPointerStep = 2;

// Clock values and the run speed are no recorded changes.
bool IsRecordedCode(TChangeCode code) {
  return !(code >= TChangeCode::SimStart && code <= TChangeCode::NowDate) && code != TChangeCode::SimSpeed;
}

}  // namespace

void TCommToBLinkF::AddRecordingPart(TObj* part) {
  AddTo(RecordingParts, part);
  // The next tick hands on the pointer and the cursor kind at once.
  LastPointerX = LastPointerY = kPointerOutside;
  LastCursorKind = -1;
}

void TCommToBLinkF::RemoveRecordingPart(TObj* part) { RemoveFrom(RecordingParts, part); }

void TCommToBLinkF::AddPlayingPart(TObj* part) { AddTo(PlayingParts, part); }

void TCommToBLinkF::RemovePlayingPart(TObj* part) { RemoveFrom(PlayingParts, part); }

std::vector<TObjRef> TCommToBLinkF::GetRecordParts() const {
  std::vector<TObjRef> parts = RecordingParts;
  parts.insert(parts.end(), PlayingParts.begin(), PlayingParts.end());
  return parts;
}

void TCommToBLinkF::NotifyChangeToRecorders(TObj* part, TChangeCode code, TObj* source) {
  if (IsScratchSource(source) || (code >= TChangeCode::SimStart && code <= TChangeCode::NowDate)) return;
  EachJournal(RecordingParts, [&](TRecObjData& journal) { journal.CaptureChange(part, code, source); });
  Pack(RecordingParts);
}

void TCommToBLinkF::Tick() {
  EachJournal(PlayingParts, [](TRecObjData& journal) { journal.PlaybackTick(); });
  Pack(PlayingParts);
  TickTakes();
}

bool TCommToBLinkF::TickHasWork() const {
  return !PlayingParts.empty() || !RecordingParts.empty() || TakePending ||
         ((BoardRecord || RecTakeHost().RecordClock() >= 0) && !TakingSuspended);
}

void TCommToBLinkF::NotifyPageSwitch(TObj* root, int left) {
  if (!root) return;
  // The page left keeps what showed behind it while it was shown.
  if (left >= 0 && left != root->CurPage) {
    TObjRef alive = root;
    RecTakeHost().ComposePageImage(left, nullptr);
    if (!alive) return;
  }
  // A page turn closes the take: the next one starts from the new page.
  if (!BoardRecord || TakingSuspended || RecTakeHost().RecordClock() == TakeStartClock) return;
  BeginRecordingNow();
  EndRecordTake(root, root->CurPage);
  TakePending = true;
}

void TCommToBLinkF::StopPlayingUnder(TObj* part) {
  if (!part || part->AnimRunning) return;
  for (const TObjRef& slot : Snapshot(PlayingParts)) {
    TObj* playing = slot.Get();
    if (playing && playing != part && part->IsAncestorOf(playing))
      if (TRecObjData* journal = TRecObjData::Of(playing)) journal->Stop(false);
  }
}

void TCommToBLinkF::StopRecordingUnder(TObj* part, const std::string&) {
  if (!part) return;
  std::vector<TRecObjData*> stopping;
  for (const TObjRef& slot : RecordingParts) {
    TObj* recording = slot.Get();
    if (!recording || !part->Contains(recording) || (BoardRecord && recording->Root == BoardRecord)) continue;
    if (TRecObjData* journal = TRecObjData::Of(recording)) stopping.push_back(journal);
  }
  for (TRecObjData* journal : stopping) journal->StopRecording();
}

void TCommToBLinkF::StopAllRecordParts() {
  for (std::vector<TObjRef>* list : {&RecordingParts, &PlayingParts})
    for (const TObjRef& slot : Snapshot(*list))
      if (TRecObjData* journal = TRecObjData::Of(slot.Get())) journal->Stop(false);
  RecordingParts.clear();
  PlayingParts.clear();
}

bool TCommToBLinkF::StopAllPlaying() {
  if (PlayingParts.empty()) return false;
  const std::vector<TObjRef> playing = Snapshot(PlayingParts);
  for (auto it = playing.rbegin(); it != playing.rend(); ++it)
    if (TRecObjData* journal = TRecObjData::Of(it->Get())) journal->Stop(false);
  return true;
}

void TCommToBLinkF::DrawPlaybackPointers(TImg& image, const TRect& clip) {
  EachJournal(PlayingParts, [&](TRecObjData& journal) { journal.DrawPointer(image, clip); });
}

void TCommToBLinkF::DrawPlaybackPointersForExport(TImg& image) {
  EachJournal(PlayingParts, [&](TRecObjData& journal) { journal.DrawPointerForExport(image); });
}

void TCommToBLinkF::CaptureForRecorders(TObj* part, TChangeCode code, TObj* source) {
  if (!IsRecordedCode(code)) return;
  const bool scratch = IsScratchSource(source);
  for (const TObjRef& slot : Snapshot(RecordingParts)) {
    TRecObjData* journal = TRecObjData::Of(slot.Get());
    // Statements that change the record part's own parent are recorded.
    if (journal && (!scratch || part == slot->Parent)) journal->CaptureChange(part, code, source);
  }
  Pack(RecordingParts);
}

void TCommToBLinkF::CaptureVariableForRecorders(TValData& variable, TVariableEntryCode code, TObj* source) {
  // What statements of the scratch part change is none of the board's.
  if (IsScratchSource(source)) return;
  EachJournal(RecordingParts, [&](TRecObjData& journal) { journal.CaptureChange(variable.Owner, variable, code, source); });
  Pack(RecordingParts);
}

// An export steps the record parts that play as they are: no lists of its
// own are swapped in.
void TCommToBLinkF::ExecForAVIStartStop(bool start) {
  if (start == ExportListsSaved) {
    ShowErrorMessage("ExecForAVIStartStop");
    return;
  }
  ExportListsSaved = start;
  if (!start) {
    // What the export played goes with its lists.
    PlayingParts = std::move(SavedPlayingParts);
    Takes = std::move(SavedTakes);
    SavedPlayingParts.clear();
    SavedTakes.clear();
    return;
  }
  SavedPlayingParts = std::move(PlayingParts);
  SavedTakes = std::move(Takes);
  PlayingParts.clear();
  Takes.clear();
  if (!SimMainF) return;
  // The engine proposes the whole board or its export area; a take's own
  // zoomed view overrides both, an unzoomed one leaves the export area.
  constexpr std::array<double, 4> kWholeBoard{0, 0, 1, 1};
  if (ExportUseBoardRecordView && BoardRecordView != kWholeBoard)
    std::copy(BoardRecordView.begin(), BoardRecordView.end(), SimMainF->ExportView);
  SimMainF->ExportViewOn = true;
}

void TCommToBLinkF::TickPointer() {
  // Asking the window where the pointer is costs a round trip: only while
  // something records (a part that starts recording hears both afresh).
  if (RecordingParts.empty()) return;
  TRecTakeHost& host = RecTakeHost();
  std::int32_t x = kPointerOutside, y = kPointerOutside;
  if (!host.RecordPointer() || !host.PointerOnBoard(x, y)) return;
  TObj* board = BoardHost().ShownBoard();
  const int kind = host.CursorKind();
  if (kind != LastCursorKind) {
    LastCursorKind = kind;
    EachJournal(RecordingParts, [&](TRecObjData& journal) { journal.CapturePointer(board, kCursorShapeX, kind); });
  }
  if (std::abs(x - LastPointerX) > kPointerStep || std::abs(y - LastPointerY) > kPointerStep) {
    LastPointerX = x;
    LastPointerY = y;
    EachJournal(RecordingParts, [&](TRecObjData& journal) { journal.CapturePointer(board, x, y); });
  }
}
