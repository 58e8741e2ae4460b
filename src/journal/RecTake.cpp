// The record button's board record and its takes: a take records the board
// from its start, together with copies of the board's parts as they stood
// then; a structural change, a page turn or a long take closes it and the
// next engine step opens the next take on a new page of the board record.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "parts/ImageObjData.h"
#include "platform/ClockSource.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

constexpr int kLastTakeNumber = 9999;
// Record clock steps and journal integers after which a take is cut at the
// next moment no pointer button is held, and after which it is cut anyway.
constexpr int kLongTakeSteps = 18000;
constexpr int kLongestTakeSteps = 36000;
constexpr std::size_t kLongTakeInts = 30000;
constexpr std::size_t kLongestTakeInts = 60000;
// The record clock's limit: the board record ends after 5999 seconds.
constexpr int kLastRecordStep = 599899;
constexpr int kButtonFaceSteps = 100;
constexpr int kShortestTakeSteps = 2;
constexpr int kRecordPageTimeMs = 100;
constexpr std::uint8_t kDragMoveDeformRotate = 4;
constexpr std::uint8_t kClickRunsCount = 3;
constexpr int kTakeOnTop = 100000;

TObj* CurrentBoard() { return BoardHost().ShownBoard(); }

void SetDragMode(TObj& part, std::uint8_t mode) {
  part.MouseFlags = static_cast<std::uint8_t>((part.MouseFlags & 0xF0) | mode);
}

bool HasChildNamed(const TObj& part, const std::string& name) {
  return std::any_of(part.Children.begin(), part.Children.end(),
                     [&](const TObj* child) { return child->Name == name; });
}

// "$Rec" + page + "_" + the first number free on the board and in the
// record; empty when all are taken.
std::string TakeName(const TObj& board, const TObj& record, int page) {
  for (int n = 0; n <= kLastTakeNumber; ++n) {
    const std::string name = "$Rec" + std::to_string(page) + "_" + std::to_string(n);
    if (!HasChildNamed(board, name) && !HasChildNamed(record, name)) return name;
  }
  return {};
}

// The copy of a board part in the record, when the two point at each other.
TObj* CopyOf(const TObj* part, const TObj* record) {
  TObj* copy = part->CopyLink.Get();
  return copy && copy->CopyLink.Get() == part && copy->Parent == record ? copy : nullptr;
}

// The connector links between the parts of the board's current page, made
// again between their copies. The copies are found through the take links,
// not by name: a fresh copy may carry another name than its part.
void LinkCopies(TObj& board, TObj& record) {
  TStateList* states = board.StatesOf(board.CurPage);
  if (!states) return;
  std::vector<TObj*> parts;
  for (const auto& state : *states) parts.push_back(state->Child);
  for (TObj* part : parts) {
    TObj* copy = CopyOf(part, &record);
    if (!copy) continue;
    for (std::size_t i = 0; i < part->Connectors.size() && i < copy->Connectors.size(); ++i) {
      const std::vector<TConnector*> links = part->Connectors[i]->Links;
      for (TConnector* other : links) {
        TObj* otherCopy = other->Owner ? CopyOf(other->Owner, &record) : nullptr;
        const int k = other->IndexInOwner();
        if (!otherCopy || k < 0 || static_cast<std::size_t>(k) >= otherCopy->Connectors.size()) continue;
        TConnector* from = copy->Connectors[i].get();
        TConnector* to = otherCopy->Connectors[static_cast<std::size_t>(k)].get();
        if (!from->IsLinkedTo(to)) from->Link(to, nullptr);
      }
    }
  }
}

// An image board's picture of the page becomes the record's current frame,
// so that a take shows the board it was drawn on; a board of any other kind
// has no picture of its own.
void CopyBoardPicture(TObj& board, int page, TObj& record) {
  if (board.Kind != kKindImage && board.Kind != kKindImageCompressed) return;
  auto* from = board.GetTypeData<TImageObjData>();
  auto* to = record.GetTypeData<TImageObjData>();
  if (!from || !to || page < 0 || page >= board.PageCount()) return;
  std::unique_ptr<TImg> picture = from->FramePicture(page);
  if (picture && picture->HasPixels()) to->SetFrameImage(record.CurPage, picture.get(), nullptr);
}

// The names of the record's own variables before the take's copies.
std::vector<std::string> OwnVariableNames(const TObj& part) {
  std::vector<std::string> names;
  for (const TVariableEntry& entry : part.Variables)
    if (entry.Value && KeyRelation(entry.Key) == kRelationOwn) names.push_back(entry.Name);
  return names;
}

}  // namespace

void TCommToBLinkF::StartRecordSession() {
  TObj* board = CurrentBoard();
  if (BoardRecord || !board) return;
  TakingSuspended = false;
  TakeRecording = false;
  if (RecSoundForRecF) RecSoundForRecF->ClearPeak();
  LastPointerX = LastPointerY = kPointerOutside;
  LastCursorKind = -1;
  BoardRecordStart = LocalDateTime();
  std::array<double, 4> view{};
  BoardRecordView = JournalHost().ViewFractions(view) ? view : std::array<double, 4>{0, 0, 1, 1};
  OwnedBoardRecord = std::make_unique<TObj>(nullptr, board->Name, kKindImage, -1);
  TObj* record = OwnedBoardRecord.get();
  BoardRecord = record;
  Takes.clear();
  TakePageIds.clear();
  TakePart = nullptr;
  if (RecSoundForRecF) RecSoundForRecF->BeginButtonRecording(record);
  record->SetSize(board->Width, board->Height, nullptr);
  record->Source = board->Source;
  ProgramHost().CompilePart(record, false);
  record->DispAnim = 0;
  record->AnimCount = 1;
  record->StepAnim = 0;
  SetDragMode(*record, kDragMoveDeformRotate);
  record->MouseModes |= 1;
  record->SetPageTime(0, kRecordPageTimeMs);
  board->CopyLink = record;
  // No take yet: the first take shows the record.
  record->Alpha = 0;
  TakePending = true;
  // Last, with the board record complete: the box may let engine steps run.
  if (RecSoundForRecF) RecSoundForRecF->WarnWithoutInput();
}

void TCommToBLinkF::StartRecordTake() {
  TObj* record = BoardRecord;
  TObj* board = CurrentBoard();
  if (!record || !board) return;
  TRecTakeHost& host = RecTakeHost();
  TakeStartClock = host.RecordClock();
  TakePage = board->CurPage;
  if (record->Alpha == 0) {
    record->Alpha = 255;
  } else {
    const int page = record->PageCount();
    record->InsertPage(page, "", -1);
    record->RebuildPageIds();
    // The new page takes the last page's time and effect; the lists keep one
    // entry a page, so that an export lasts as long as the takes.
    const auto repeatLast = [page](auto& list) {
      if (list && page > 0 && list->size() > static_cast<std::size_t>(page))
        (*list)[static_cast<std::size_t>(page)] = (*list)[static_cast<std::size_t>(page) - 1];
    };
    repeatLast(record->PageTimes);
    repeatLast(record->PageEffects);
    record->SetPagePositionQuiet(page);
    record->CurPage = page;
    NotePartTreeEdit();
  }
  const int p = record->CurPage;
  host.StoreDrawLayer(*record, p);
  const std::string name = TakeName(*board, *record, p);
  CopyBoardPicture(*board, board->CurPage, *record);
  const std::vector<std::string> before = OwnVariableNames(*record);
  if (TStateList* states = board->StatesOf(board->CurPage)) {
    std::vector<TObjRef> parts;
    for (const auto& state : *states) parts.emplace_back(state->Child);
    for (const TObjRef& part : parts)
      if (TObj* alive = part.Get()) alive->MergeIntoPage(record);
  }
  if (ProgF) ProgF->CopyVariableValuesExcept(record, board, before);
  LinkCopies(*board, *record);
  auto* take = new TObj(record, name, kKindRecord, -1);
  take->Memo = "記録ﾎﾞﾀﾝによって作成された記録部品です。";
  take->SetAlpha(255);
  take->SetY(std::trunc(-record->Height / 4.0));
  SetDragMode(*take, kDragMoveDeformRotate);
  take->MouseModes = kClickRunsCount;
  take->AutoZeroPage = 1;
  TRecObjData* journal = TRecObjData::Of(take);
  if (!Takes.empty()) {
    TakeRecording = true;
    if (journal) journal->StartWaiting(board);
  } else {
    TakeRecording = false;
  }
  Takes.emplace_back(take);
  TakePageIds.push_back(board->GetPageId(board->CurPage));
  TakePart = take;
  host.UpdateRecordButton(host.RecordClock());
}

void TCommToBLinkF::EndRecordTake(TObj* board, int page) {
  TObj* record = BoardRecord;
  TObj* take = TakePart;
  if (!record || !take) return;
  TRecTakeHost& host = RecTakeHost();
  TRecObjData* journal = TRecObjData::Of(take);
  if (journal) journal->StopRecording();
  if (record->PageCount() == 1) FirstTakeCopy.reset(TObj::CreateCopy(nullptr, take, true, -1));
  if (journal) {
    journal->RetargetReferences();
    journal->WriteText();
  }
  host.ComposePageImage(TakePage, record);
  take->SetZOrder(-1, kTakeOnTop, nullptr);
  if (board) CopyBoardPicture(*board, page, *record);
  const int steps = std::max(host.RecordClock() - TakeStartClock, kShortestTakeSteps);
  record->SetPageTime(record->CurPage, steps * kStepMs);
}

void TCommToBLinkF::BeginRecordingNow() {
  TObj* board = CurrentBoard();
  if (TakeRecording || !TakePart || !board) return;
  TRecTakeHost& host = RecTakeHost();
  TakeRecording = true;
  host.SetRecordClock(0);
  // The take's length counts from here, not from when it began to wait.
  TakeStartClock = 0;
  if (TRecObjData* journal = TRecObjData::Of(TakePart)) {
    journal->StartWaiting(board);
    if (!TakePageIds.empty() && board->GetPageId(board->CurPage) != TakePageIds.front()) journal->StartPage = -1;
  }
  host.UpdateRecordButton(host.RecordClock());
}

void TCommToBLinkF::SplitRecordTake(TObj* part, bool resume) {
  if (!part || part == TakePart || !BoardRecord || TakingSuspended) return;
  TRecTakeHost& host = RecTakeHost();
  if (host.RecordClock() == TakeStartClock) return;
  TObj* board = CurrentBoard();
  EndRecordTake(board, board ? board->CurPage : 0);
  TakePending = resume;
  TakingSuspended = !resume;
  host.UpdateRecordButton(host.RecordClock());
}

void TCommToBLinkF::ClearRecordButtonLink(TObj* part) {
  if (!BoardRecord || !part || part->Root == BoardRecord) return;
  TObj* top = part;
  while (top->Parent && top->Parent->Parent) top = top->Parent;
  if (!top->Parent) return;
  if (TObj* copy = top->CopyLink.Get()) copy->CopyLink = TObjRef();
}

void TCommToBLinkF::TakeStartOnChange(TObj* source) {
  if (!source && TakePart && !TakeRecording) BeginRecordingNow();
}

bool TCommToBLinkF::TakeSplitOnChange(TObj* source) {
  if (!IsLocalChange(source) || !BoardRecord || TakingSuspended || !TakeRecording) return false;
  if (RecTakeHost().RecordClock() == TakeStartClock) return false;
  TObj* board = CurrentBoard();
  EndRecordTake(board, board ? board->CurPage : 0);
  TakePending = true;
  return true;
}

void TCommToBLinkF::CopyIntoLinkedParent(TObj* part) {
  if (!BoardRecord || TakingSuspended || !part || !part->Parent || part->Root == BoardRecord) return;
  TObj* linked = part->Parent->CopyLink.Get();
  if (linked && linked->Root == BoardRecord) TObj::CreateCopy(linked, part, true, -1);
}

void TCommToBLinkF::TickTakes() {
  TRecTakeHost& host = RecTakeHost();
  // The engine ticks the hub once a step, paused or not: the record clock
  // counts the steps here.
  int clock = host.RecordClock();
  if (clock >= 0 && !TakingSuspended) {
    host.SetRecordClock(++clock);
    if (clock % kButtonFaceSteps == 0) host.UpdateRecordButton(clock);
    if (clock > kLastRecordStep) {
      host.StopRecording();
      return;
    }
  }
  if (TakePending) {
    TakePending = false;
    StartRecordTake();
  }
  TickPointer();
  if (!BoardRecord || TakingSuspended) return;
  const int elapsed = host.RecordClock() - TakeStartClock;
  const TRecObjData* journal = TRecObjData::Of(TakePart);
  const std::size_t ints = journal ? journal->Journal.size() : 0;
  const bool longest = elapsed >= kLongestTakeSteps || ints >= kLongestTakeInts;
  const bool longAndFree = (elapsed >= kLongTakeSteps || ints >= kLongTakeInts) && !host.PointerButtonHeld();
  if (!longest && !longAndFree) return;
  TObj* board = CurrentBoard();
  EndRecordTake(board, board ? board->CurPage : 0);
  TakePending = true;
}
