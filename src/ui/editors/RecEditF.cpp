/*
 * Edits a record part's script and its playing options, keeping these form fields in step with the
 * part and its journal. FormShow copies the part, loads the fields and stops the journal. Text
 * edits reach the journal through RecMemoExit or Build, which compile the script and refill the
 * message list, while the option and speed handlers write straight into the part. FormHide applies
 * the speed once more and reports the whole edit against the copy made at show. Most handlers
 * first check Journal() and do nothing when the target has none.
 */
#include "ui/editors/RecEditF.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "journal/RecObjData.h"
#include "journal/RecSpeed.h"
#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "platform/ClockSource.h"

namespace {

constexpr const char* kCaption = "記録 - ";
// The click action a part gets back when "ﾏｳｽ操作なし" is unticked and no
// earlier one was kept: "ｸﾘｯｸで実行(指定回数)".
constexpr int kDefaultMouseMode = 3;

// Blanks and control characters at both ends do not count as a change.
std::string Trimmed(const std::string& text) {
  // Every byte at or below the space code counts as blank. For example, "  ab\n" gives "ab".
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

// The number written from position at on, as far as it reads; 0 for none.
int LeadingInteger(const std::string& text, std::size_t at) {
  // Clamping at to the size turns a position past the end into the terminator, which reads as 0.
  // For example, "100:標準" read from 0 gives 100, because reading stops at the colon.
  const char* start = text.c_str() + std::min(at, text.size());
  const long long value = std::strtoll(start, nullptr, 10);
  if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (value < -0x7FFFFFFF) return -0x7FFFFFFF;
  return static_cast<int>(value);
}

// A UTF-8 byte of the form 10xxxxxx continues a character, so skipping these bytes counts each
// character once.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TRecEditF::TRecEditF() = default;
TRecEditF::~TRecEditF() = default;

TRecObjData* TRecEditF::Journal() const {
  return TRecObjData::Of(TargetPart.Get());
}

void TRecEditF::FormShow() {
  EditStartCopy.reset();
  // This copy, taken before any change, is the part that FormHide reports the edited part as
  // replacing.
  if (TObj* part = TargetPart.Get()) EditStartCopy.reset(TObj::CreateCopy(nullptr, part, false, -1));
  LoadFromPart();
  if (TRecObjData* journal = Journal()) journal->Stop(false);
  // Clearing this stops a mouse mode kept by an earlier untick from being handed to another part.
  SavedMouseByte = 0;
}

void TRecEditF::LoadFromPart() {
  TObj* part = TargetPart.Get();
  TRecObjData* journal = Journal();
  Caption = std::string(kCaption) + (journal ? part->GetPathBelowRoot() : std::string());
  // While Loading is set, RecObjDataCBoxClick returns at once, so filling the boxes below writes
  // nothing back to the part.
  Loading = true;
  MessageLines.clear();
  if (journal) {
    // The options are stored in the part's own fields. The speed is held in its angle, looping in
    // a negative X scale and auto-play in a positive Y scale, and the two restore boxes in zero
    // AutoZeroPage and StepAnim.
    SetSpeedText(SpeedOfAngle(part->Angle));
    PartControlsEnabled = true;
    LoopPlayCBox = part->GetLocalScaleX() < 0;
    AutoRestoreCBox = part->AutoZeroPage == 0;
    NotRestoreCBox = part->StepAnim == 0;
    LocalCBox = part->Local != 0;
    NoMouseCBox = part->GetMouseMode() == 0;
    UseAutoPlayCBox = part->GetLocalScaleY() > 0;
    MemoText = journal->Script;
    SavedText = MemoText;
    if (!journal->IsJournalEmpty()) {
      ShowMessages();
    } else {
      MessageLines.push_back({"--構築前のためﾒｯｾｰｼﾞはありません-- (Ctrl+Enterで構築)", 0});
    }
  } else {
    SetSpeedText(100);
    PartControlsEnabled = false;
    LoopPlayCBox = LocalCBox = NoMouseCBox = UseAutoPlayCBox = false;
    AutoRestoreCBox = true;
    MemoText.clear();
    SavedText.clear();
  }
  Loading = false;
}

void TRecEditF::Build() {
  TRecObjData* journal = Journal();
  if (!journal) return;
  journal->Script = MemoText;
  MessageLines = {{"--構築中--", 0}};
  journal->CompileText();
  // The compiled script is read back, and SavedText follows it, so RecMemoExit then sees no
  // change.
  MemoText = journal->Script;
  SavedText = MemoText;
  ShowMessages();
}

void TRecEditF::RecMemoExit() {
  // For example, SavedText "a" and a memo of " a \n" are equal after trimming, so no build runs.
  if (Journal() && Trimmed(SavedText) != Trimmed(MemoText)) Build();
}

void TRecEditF::ShowMessages() {
  TRecObjData* journal = Journal();
  if (!journal) return;
  const std::tm local = LocalDateTime();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%2d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  // Item 0 is always a header, so journal message k lands at MessageLines[k]; MessageSelection
  // relies on this.
  MessageLines.clear();
  if (MemoText.empty()) {
    MessageLines.push_back({"--記録内容がありません -- " + std::string(stamp) + " (Ctrl+Enterで構築)", 0});
  } else if (!journal->Messages.empty()) {
    MessageLines.push_back({"--記録内容に警告が " + std::to_string(journal->Messages.size()) + " あります " + stamp +
                                " -- (Ctrl+Enterで構築)",
                            0});
    MessageLines.insert(MessageLines.end(), journal->Messages.begin(), journal->Messages.end());
  } else {
    MessageLines.push_back({"--記録内容に警告はありません -- " + std::string(stamp) + " (Ctrl+Enterで構築)", 0});
  }
}

int TRecEditF::SetSpeedText(int speed) {
  // For example, 250000 becomes kMaxRecordSpeed and -5 becomes 0. The held value is returned for
  // the caller to store.
  speed = std::clamp(speed, 0, kMaxRecordSpeed);
  SpeedText = ::SpeedText(speed);
  return speed;
}

void TRecEditF::PlaySpeedComboBoxExit() {
  TObj* part = TargetPart.Get();
  if (!Journal()) return;
  // An empty or non-numeric box gives speed 0. The normalised value is both shown in the box and
  // stored as the part's angle.
  const int speed = SetSpeedText(SetSpeedText(LeadingInteger(SpeedText, 0)));
  part->SetAngle(AngleOfSpeed(speed));
  part->SetChangeFlags(kChangedAll);
}

void TRecEditF::PlaySpeedComboBoxEscape() {
  SpeedText.clear();
  PlaySpeedComboBoxExit();
}

void TRecEditF::RecObjDataCBoxClick() {
  TObj* part = TargetPart.Get();
  if (Loading || !Journal()) return;
  // Each box maps to one part field, in the same encoding that LoadFromPart reads. The scales keep
  // their size, and only their sign changes.
  part->AutoZeroPage = AutoRestoreCBox ? 0 : 1;
  part->StepAnim = NotRestoreCBox ? 0 : 1;
  part->SetScaleX(std::fabs(part->GetLocalScaleX()) * (LoopPlayCBox ? -1 : 1));
  part->SetScaleY(std::fabs(part->GetLocalScaleY()) * (UseAutoPlayCBox ? 1 : -1));
  part->Local = LocalCBox ? 1 : 0;
  if (NoMouseCBox) {
    // The whole mouse byte is kept, but on untick only its low four bits come back. For example,
    // 0x23 restores mode 3, while 0x20 gives kDefaultMouseMode.
    SavedMouseByte = part->MouseModes;
    part->SetMouseMode(0, nullptr);
  } else {
    const int kept = SavedMouseByte & 0x0F;
    part->SetMouseMode(kept != 0 ? kept : kDefaultMouseMode, nullptr);
  }
  part->SetChangeFlags(kChangedAll);
  // The main window carries the change out on its next pass.
  BoardHost().SetPending();
}

void TRecEditF::ClearMItemClick() {
  TObj* part = TargetPart.Get();
  if (!Journal()) return;
  MemoText.clear();
  // With the memo emptied, RecMemoExit builds whenever the old text was not blank.
  RecMemoExit();
  // Walking backwards means deletions do not shift children not yet visited. The index is checked
  // again so that a list shortened by more than one entry is never read past its end.
  for (std::size_t i = part->Children.size(); i-- > 0;) {
    if (i >= part->Children.size()) continue;
    TObj* child = part->Children[i];
    if (child->Kind == kKindSound) child->DeleteFromPage(-1, nullptr);
  }
}

void TRecEditF::FormHide() {
  TObj* part = TargetPart.Get();
  TRecObjData* journal = Journal();
  if (!journal) {
    EditStartCopy.reset();
    return;
  }
  // The speed box is applied here even if it was never left, so a typed speed survives closing the
  // form.
  part->SetAngle(AngleOfSpeed(SetSpeedText(SetSpeedText(LeadingInteger(SpeedText, 0)))));
  if (RunInProgress()) {
    // During a run, a script that is blank after trimming stops the journal and marks it Empty,
    // unless it is Empty already.
    if (Trimmed(journal->Script).empty() && journal->State != TRecObjData::TRecState::Empty) {
      journal->Stop(false);
      journal->State = TRecObjData::TRecState::Empty;
    }
    part->SetChangeFlags(kChangedAll);
  }
  if (EditStartCopy) {
    PartChangeReports().NotifyPartReplace(EditStartCopy.get(), part, -1, nullptr);
    EditStartCopy.reset();
  }
}

std::pair<int, int> TRecEditF::MessageSelection(int line) const {
  TRecObjData* journal = Journal();
  // Item 0 is the header, so only items from 1 up to the message count, and still inside the list,
  // point at a message.
  if (!journal || line <= 0 || line > static_cast<int>(journal->Messages.size()) ||
      line >= static_cast<int>(MessageLines.size()))
    return {0, 0};
  const std::string& text = MessageLines[static_cast<std::size_t>(line)].first;
  const std::size_t open = text.find('(');
  const std::size_t comma = text.find(',');
  // The message text carries its place as "(line,column". A part that is missing reads as 0, which
  // the walk below matches at once, giving position 0.
  const int wantLine = open == std::string::npos ? 0 : LeadingInteger(text, open + 1);
  const int wantColumn = comma == std::string::npos ? 0 : LeadingInteger(text, comma + 1);
  int row = 1, column = 1, position = 0;
  // Positions count characters; a carriage return counts nothing.
  for (std::size_t i = 0; i + 1 < MemoText.size(); ++i) {
    // For example, memo "ab\ncd\nefgh" with "(3,2" stops at position 7, the offset of 'f'.
    if (row >= wantLine && column >= wantColumn) break;
    const char c = MemoText[i];
    if (IsContinuationByte(c)) continue;
    if (c == '\n') {
      ++row;
      column = 1;
      ++position;
    } else if (c != '\r') {
      ++column;
      ++position;
    }
  }
  // The second value is the number stored with the message item; it is not computed here.
  return {position, MessageLines[static_cast<std::size_t>(line)].second};
}
