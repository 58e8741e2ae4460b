// The end of the record button's recording: the last take closes, and the
// board record is saved as a record file, placed on the board as record
// parts in one of six playing styles, or discarded.

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "journal/RecSoundForRec.h"
#include "journal/RecTakeHost.h"
#include "journal/RecTakeNames.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "script/Prog.h"

namespace {

// The finishing panel's values (the pressed button's tag).
enum class TFinishChoice : int {
  // These are the tags of the finishing panel's buttons. IsPlacing relies on the six placing
  // choices keeping the contiguous values 4 to 9.
  Discard = -1,
  SaveAndPlay = 0,
  Movie = 1,
  Save = 2,
  Gif = 3,
  PlaceClickKeep = 4,
  PlaceAuto = 5,
  PlaceClick = 6,
  PlaceRepeatPause = 7,
  PlaceClickRepeat = 8,
  PlaceRepeatPauseKeep = 9,
};

bool IsPlacing(TFinishChoice c) { return c >= TFinishChoice::PlaceClickKeep && c <= TFinishChoice::PlaceRepeatPauseKeep; }

// How a placed take plays: a negative x scale repeats, a negative y scale
// keeps it from playing when shown.
struct TPlacingStyle {
  TFinishChoice Choice;
  double ScaleX, ScaleY;
  bool SetNotRestore, ClearAutoRestore;
};
// There is one style for each placing choice; PlaceTakes places nothing for any other choice.
constexpr std::array<TPlacingStyle, 6> kPlacingStyles = {{
    {TFinishChoice::PlaceClickKeep, 1, -1, true, false},
    {TFinishChoice::PlaceAuto, 1, 1, false, false},
    {TFinishChoice::PlaceClick, 1, -1, false, false},
    {TFinishChoice::PlaceRepeatPause, -1, -1, false, true},
    {TFinishChoice::PlaceClickRepeat, -1, -1, false, false},
    {TFinishChoice::PlaceRepeatPauseKeep, 1, -1, false, true},
}};

constexpr int kPlaceStep = 96;
constexpr int kPlaceHalfHeight = 48;
constexpr int kPlaceTries = 100;
constexpr int kOutConnectorRadius = 10;
constexpr int kUnbegunPageTimeMs = 1000;
constexpr int kSavePercent = 100;

using S = TRecObjData::TRecState;

// Another record part on the page stands within a place's box.
bool PlaceTaken(TObj& board, int page, const TObj& placed, int x) {
  TStateList* states = board.StatesOf(page);
  if (!states) return false;
  for (const auto& state : *states) {
    if (state->Child == &placed || state->Child->Kind != kKindRecord) continue;
    if (std::abs(state->X - x) < kPlaceStep && std::abs(state->Y - placed.Y) < kPlaceHalfHeight) return true;
  }
  return false;
}

// The first free place from the centre; a take with d earlier takes from
// the same page looks d places further right.
int PlaceX(TObj& board, int page, const TObj& placed, int d) {
  for (int k = 0; k < kPlaceTries; ++k) {
    if (std::abs(kPlaceStep * k) >= board.Width / 2 - kPlaceHalfHeight) return 0;
    if (!PlaceTaken(board, page, placed, kPlaceStep * k) && !PlaceTaken(board, page, placed, kPlaceStep * (k + d)))
      return kPlaceStep * (k + d);
  }
  return kPlaceStep * (kPlaceTries - 1 + d);
}

// Sets the read index to 0 and applies one step from the journal's start while the state reads
// Recording, then leaves the state Recorded.
void ApplyFirstGroup(TRecObjData& journal) {
  journal.State = S::Recording;
  journal.Counter(TRecObjData::kReadIndex) = 0;
  if (!journal.IsJournalEmpty()) journal.ApplyStep(false);
  journal.State = S::Recorded;
}

// The take's output "Out" and a connector on each side, the right one
// bound to it.
void AddOutConnectors(TObj& take) {
  take.Source = "Out;\r\n";
  ProgramHost().CompilePart(&take, true);
  const int out = ProgF ? ProgF->FindVariableByReference(&take, "Out") : -1;
  auto add = [&take](std::int8_t kind, double x) {
    auto connector = std::make_unique<TConnector>();
    connector->Kind = kind;
    connector->X = x;
    connector->Radius = kOutConnectorRadius;
    connector->Owner = &take;
    take.Connectors.push_back(std::move(connector));
    return take.Connectors.back().get();
  };
  add(kConnectorFixedInput, -(take.Width / 2));
  TConnector* output = add(kConnectorJoinFixed, take.Width / 2);
  if (out >= 0) output->BindVariableIndex(out);
}

}  // namespace

// Closes the last take. If the take never began recording, it composes the page image; if a run is
// in progress and the panel is wanted, it asks the finishing panel. Without the panel the choice
// stays Save. Every session field is reset at the end.
void TCommToBLinkF::FinishRecordSession() {
  TakePending = false;
  if (!BoardRecord) return;
  TRecTakeHost& host = RecTakeHost();
  TObj* board = BoardHost().ShownBoard();
  TObj* record = BoardRecord;
  if (board) EndRecordTake(board, board->CurPage);
  if (RecSoundForRecF) RecSoundForRecF->EndButtonRecording();
  // Nothing splits or starts a take while the record is finished.
  TakingSuspended = true;
  TTakeFinishChecks checks;
  checks.KeepSound = host.RecordSound();
  TFinishChoice choice = TFinishChoice::Save;
  bool panelShown = false;
  if (!TakeRecording) {
    host.ComposePageImage(TakePage, record);
  } else if (RunInProgress() && host.FinishPanelWanted()) {
    panelShown = true;
    const std::string title = TakeFinishTitle(host.RecordClock(), record->PageCount());
    host.SetRecordClock(0);
    choice = static_cast<TFinishChoice>(host.RunFinishPanel(title, checks));
    std::vector<TObj*> takes;
    // The first take's copy joins the takes, so sound removal and connectors reach it too.
    if (FirstTakeCopy) takes.push_back(FirstTakeCopy.get());
    for (const TObjRef& take : Takes)
      if (take) takes.push_back(take.Get());
    if (!checks.KeepSound) {
      // BoardRecord is null only while the sound children are deleted, so session handlers that
      // test it, such as ClearRecordButtonLink, return early meanwhile.
      BoardRecord = nullptr;
      for (TObj* take : takes) TRecObjData::DeleteSoundChildren(*take);
      BoardRecord = record;
    }
    if (checks.AddConnectors)
      for (TObj* take : takes) AddOutConnectors(*take);
  }
  if (board && IsPlacing(choice)) PlaceTakes(*board, static_cast<int>(choice), checks);
  // Placing choices and Discard skip the save; without the panel, the record is always saved under
  // the Save choice.
  if (!panelShown || (choice != TFinishChoice::Discard && !IsPlacing(choice)))
    SaveBoardRecord(static_cast<int>(choice), panelShown);
  TakePart = nullptr;
  BoardRecord = nullptr;
  OwnedBoardRecord.reset();
  if (board) board->ClearCopyLinks();
  FirstTakeCopy.reset();
  Takes.clear();
  TakePageIds.clear();
  TakeRecording = false;
  TakingSuspended = false;
}

// Copies each finished take onto the board page it was recorded on, newest first, turning the
// board to that page. d counts earlier takes of the same page so that they spread to the right.
void TCommToBLinkF::PlaceTakes(TObj& board, int choiceValue, const TTakeFinishChecks& checks) {
  const auto choice = static_cast<TFinishChoice>(choiceValue);
  const TPlacingStyle* style = nullptr;
  for (const TPlacingStyle& s : kPlacingStyles)
    if (s.Choice == choice) style = &s;
  if (!style) return;
  TRecTakeHost& host = RecTakeHost();
  for (std::size_t i = Takes.size(); i-- > 0;) {
    TObj* take = Takes[i].Get();
    const std::int32_t id = TakePageIds[i];
    int d = 0;
    for (std::size_t j = 0; j < i; ++j) d += TakePageIds[j] == id ? 1 : 0;
    const int page = board.FindPageById(id);
    if (!take || page < 0 || page >= board.PageCount()) continue;
    if (board.CurPage != page) board.SetPagePosition(page);
    const TRecObjData* taken = TRecObjData::Of(take);
    if (!taken || taken->State == S::Empty || taken->State == S::Recording) continue;
    TObj* placed = TObj::CreateCopy(&board, take, true, page);
    if (!placed) continue;
    // The panel's checks set both flags first; the style may override them below.
    placed->AutoZeroPage = checks.PlayPause ? 0 : 1;
    placed->StepAnim = checks.Restore ? 0 : 1;
    placed->Rename("Rec", false);
    placed->Memo =
        "ｸﾘｯｸで再生します。角度で再生速度が変ります。\n\n左右反転時は繰返し、上下反転時は自動再生なしになります。";
    ProgramHost().CompilePart(placed, true);
    ProgramHost().RecompileReferrers(placed);
    placed->DispAnim = 0;
    placed->SetY(std::trunc(-board.Height / 4.0));
    placed->SetX(PlaceX(board, page, *placed, d));
    placed->SetAlpha(255);
    placed->SetScaleX(style->ScaleX);
    placed->SetScaleY(style->ScaleY);
    if (style->SetNotRestore) placed->StepAnim = 1;
    if (style->ClearAutoRestore) placed->AutoZeroPage = 0;
    // The page's stored state takes the final position and scale, so the part stands the same
    // after a page turn.
    if (TObjPageState* state = placed->GetPageState(page)) {
      state->X = placed->X;
      state->Y = placed->Y;
      state->ScaleX = placed->GetLocalScaleX();
      state->ScaleY = placed->GetLocalScaleY();
    }
    placed->UpdateConnectors(nullptr);
    placed->SetChangeFlags(placed->ChangeFlags | kChangedAll);
    if (board.CurPage == page) placed->RunFlags |= kRunShown;
    if (TRecObjData* journal = TRecObjData::Of(placed)) ApplyFirstGroup(*journal);
    if (BoardRecord) host.RestoreTakeDrawing(*BoardRecord, static_cast<int>(i), page);
    NotifyPartReplace(nullptr, placed, page, nullptr);
  }
}

// Saves the board record as a GIF, as a movie, or as a record file. Page 0 is shown first and its
// takes still recording are deleted; when no recorded take remains, page 0 gets time 0.
void TCommToBLinkF::SaveBoardRecord(int choiceValue, bool panelShown) {
  TObj* record = BoardRecord;
  if (!record) return;
  TRecTakeHost& host = RecTakeHost();
  auto choice = static_cast<TFinishChoice>(choiceValue);
  // The record file opens on the first take.
  record->SetPagePosition(0);
  // Takes on page 0 still recording are dropped.
  bool recordedLeft = false;
  if (TStateList* states = record->StatesOf(0)) {
    std::vector<TObjRef> parts;
    for (const auto& state : *states) parts.emplace_back(state->Child);
    // The deletions go through TObjRef copies taken beforehand, so removing a part does not
    // disturb the state list being walked.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
      TObj* part = it->Get();
      TRecObjData* journal = TRecObjData::Of(part);
      if (!journal) continue;
      if (journal->State == S::Recording)
        part->DeleteFromPage(-1, part);
      else
        recordedLeft = true;
    }
  }
  if (!recordedLeft) record->SetPageTime(0, 0);
  const std::string folder = RecordFolderFor(host.RecordFolder(), host.DatedFolder(), BoardRecordStart);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The GIF and movie branches save no record file and leave TakePart and BoardRecord null;
  // FinishRecordSession clears both afterwards anyway.
  if (choice == TFinishChoice::Gif) {
    // Nothing the export plays is recorded again.
    TakePart = nullptr;
    BoardRecord = nullptr;
    const std::string path = RecordFilePath(folder, host.BoardFilePath(), BoardRecordStart, ".gif");
    if (host.ExportTakeAsGif(*record, path) && panelShown) host.OpenSaved(folder);
    return;
  }
  if (choice == TFinishChoice::Movie) {
    TakePart = nullptr;
    BoardRecord = nullptr;
    const std::string path = RecordFilePath(folder, host.BoardFilePath(), BoardRecordStart, ".avi");
    // The frames show the view the takes were recorded in.
    ExportUseBoardRecordView = true;
    host.ExportTakeAsMovie(*record, path);
    ExportUseBoardRecordView = false;
    return;
  }
  const std::string path = RecordFilePath(folder, host.BoardFilePath(), BoardRecordStart, ".tmr");
  // A take that never began gives page 0 a time of one second.
  if (!TakeRecording) record->SetPageTime(0, kUnbegunPageTimeMs);
  const bool saved = record->SaveBoard(path, true, kSavePercent) == 0;
  if (!saved) return;
  // Save and Play opens the saved file; the other choices open the folder only when the panel was
  // shown.
  if (choice == TFinishChoice::SaveAndPlay)
    host.OpenSaved(path);
  else if (panelShown)
    host.OpenSaved(folder);
}
