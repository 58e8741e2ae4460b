/*
 * Models the message window. Producers call AddLine or AddQuietLine to put lines in Queue, and
 * each timer tick calls UpdateDispTimer, whose Flush moves a few lines into Memo and may bring the
 * window up. Every screen call goes through CurrentView, which falls back to a view that is never
 * visible while View is null. The button handlers drive the run control, the speed box and saving
 * the memo as text. The global PrintF points at the one live instance.
 */
#include "script/PrintF.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "platform/AudioDevice.h"
#include "platform/Desktop.h"
#include "platform/Iconv.h"
#include "platform/SafeFile.h"
#include "script/RunControl.h"
#include "script/Values.h"
#include "script/RunLoopHost.h"
#include "storage/FileM.h"

// The constructor sets it, and the destructor resets it only if it still points at that instance.
TPrintF* PrintF = nullptr;

namespace {

// This view is used while View is null: it is never shown, no button is held and change notices go
// nowhere.
class TNoPrintFView final : public TPrintFView {
 public:
  bool IsVisible() const override { return false; }
  void ShowWindow(bool) override {}
  bool MouseButtonHeld() const override { return false; }
  void Changed() override {}
};

}  // namespace

TPrintF::TPrintF() { PrintF = this; }

TPrintF::~TPrintF() {
  if (PrintF == this) PrintF = nullptr;
}

TPrintFView& TPrintF::CurrentView() const {
  static TNoPrintFView none;
  return View ? *View : none;
}

void TPrintF::AddLine(const std::string& text) {
  // kMaxQueued is 10001, so a queue of 10000 lines still accepts one more line, and a queue of
  // 10001 drops the line.
  if (!Enabled || Queue.size() >= kMaxQueued) return;
  Queue.push_back(text);
  FlushPending = true;
  ShowWanted = true;
  // The check skips a repeated Changed notice when the timer already runs at interval 1.
  if (!CurrentView().IsVisible() && (TimerInterval != 1 || !TimerEnabled)) {
    // A hidden window shows the first line at once, not after a whole tick.
    TimerInterval = 1;
    TimerEnabled = true;
    CurrentView().Changed();
  }
}

// Unlike AddLine, this leaves ShowWanted and the interval alone and only switches the timer on.
void TPrintF::AddQuietLine(const std::string& text) {
  if (!Enabled || Queue.size() >= kMaxQueued) return;
  Queue.push_back(text);
  FlushPending = true;
  if (!TimerEnabled) {
    TimerEnabled = true;
    CurrentView().Changed();
  }
}

void TPrintF::ClearForErrorDisplay() {
  // The queue is emptied only above 9900 lines; the notice then becomes its first line, and the
  // error report has room below kMaxQueued.
  if (Queue.size() <= 9900) return;
  Queue.clear();
  Queue.push_back("---- ｴﾗｰ表示のために行をｸﾘｱしました ----");
}

void TPrintF::UpdateDispTimer() {
  if (FlushPending) Flush();
}

void TPrintF::Flush() {
  TPrintFView& view = CurrentView();
  // The flag is cleared first; only the branches below that still have work set it again.
  FlushPending = false;
  bool changed = false;
  // This restores the normal interval after the one-step tick requested by AddLine.
  if (TimerInterval != kTimerInterval) {
    TimerInterval = kTimerInterval;
    changed = true;
  }
  if (Queue.empty()) {
    if (changed) view.Changed();
    return;
  }
  if (!view.IsVisible() && ShowWanted) {
    if (view.MouseButtonHeld()) {
      // Showing a window under a held button would take the drag away.
      TimerEnabled = true;
      FlushPending = true;
      view.Changed();
      return;
    }
    view.ShowWindow(RunInProgress());
  }
  ShowWanted = false;
  // Each tick moves at most kLinesPerTick lines and stops at the memo limit; for example, 25
  // waiting lines take three ticks: 10, 10 and 5.
  for (std::size_t n = 0; n < kLinesPerTick && !MemoFull && !Queue.empty() && Memo.size() < kMaxMemoLines; ++n) {
    Memo.push_back(std::move(Queue.front()));
    Queue.pop_front();
  }
  if (!MemoFull && Memo.size() == kMaxMemoLines) {
    Memo.push_back(kMemoFullNotice);
    MemoFull = true;
    Queue.clear();
  }
  // Quiet lines taken in by a hidden window need no more ticks.
  if ((Queue.empty() || MemoFull) && !view.IsVisible()) TimerEnabled = false;
  view.Changed();
  // While lines remain, the run loop's pending work runs and another flush is requested for the
  // next tick.
  if (!Queue.empty() && !MemoFull) {
    RunLoopWork().RunPendingWork();
    FlushPending = true;
  }
}

// Clearing MemoFull reopens the memo, and FlushPending lets the next tick restore the normal
// interval.
void TPrintF::ClearMItemClick() {
  Queue.clear();
  Memo.clear();
  MemoFull = false;
  FlushPending = true;
  CurrentView().Changed();
}

void TPrintF::SetMemoFontSize(int size) {
  if (size == MemoFontSize) return;
  MemoFontSize = size;
  CurrentView().Changed();
}

void TPrintF::ResetBtnClick() {
  // The root is kept in a local before the run stops, and the run then restarts from that root.
  if (RunControl().IsRunStarted() && RunControl().GetRunRoot()) {
    AddLine("ﾘｾｯﾄ動作(ｱﾆﾒｰｼｮﾝ停止と@SimTime=0と実行再開）を行います。");
    TObj* root = RunControl().GetRunRoot();
    RunControl().StopRun(true, true);
    RunControl().StartRun(root);
  } else {
    AddLine("ﾘｾｯﾄ動作は、実行中以外は出来ません。");
  }
}

void TPrintF::PauseMItemClick() {
  RunControl().TogglePause();
}

int TPrintF::ShowSpeed(int speed) {
  // Out-of-range speeds are clamped: 0 becomes 1 and 150000 becomes 99999. The suffix then marks
  // 100, slower or faster.
  speed = speed < 1 ? 1 : speed > 99999 ? 99999 : speed;
  SpeedText = std::to_string(speed) + (speed == 100 ? ":標準" : speed < 100 ? ":低速" : ":高速");
  CurrentView().Changed();
  return speed;
}

void TPrintF::ApplySpeedText(const std::string& text) {
  // The integer at the start: blanks and a sign allowed, digits saturating.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  // Digits are capped at 1000000, so a long run of digits cannot overflow; " -5" gives -5 (shown
  // as 1), and "abc" gives 0 (also 1).
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 1000000LL);
  const int speed = ShowSpeed(static_cast<int>(negative ? -value : value));
  // SetSpeed is called only when the clamped speed differs from the running one.
  if (speed != RunControl().GetRunSpeed()) RunControl().SetSpeed(speed, nullptr);
}

bool TPrintF::ParseFollowLine(const std::string& line, std::string& path, int& lineNumber) {
  std::size_t i = 0;
  // Trace marks, indentation and "#" words in front of the path.
  while (i < line.size()) {
    const char c = line[i];
    // Each mark character is skipped one at a time, while a '#' skips its whole word through the
    // following blank.
    if (c == '?' || c == '|' || c == '>' || c == '-' || c == ' ') {
      ++i;
    } else if (c == '#') {
      const std::size_t blank = line.find(' ', i);
      i = blank == std::string::npos ? line.size() : blank + 1;
    } else {
      break;
    }
  }
  std::string rest = line.substr(i);
  const std::size_t open = rest.find('(');
  // The line number is read after '(' when the line has one, else from the whole rest; for
  // example, "A.B(12)" gives 12 and "A.B" gives 0.
  const std::string number = open == std::string::npos ? rest : rest.substr(open + 1);
  if (open != std::string::npos) rest.resize(open);
  const char* start = number.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  // Text with no number, or a non-finite value, gives 0; any other value is clamped into the int
  // range and then truncated.
  lineNumber = end == start || !std::isfinite(value) ? 0 : static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
  if (const std::size_t eq = rest.find('='); eq != std::string::npos) rest.resize(eq);
  if (const std::size_t gt = rest.find('>'); gt != std::string::npos) rest.resize(gt);
  path = std::string(TrimText(rest));
  return !path.empty();
}

TObj* TPrintF::FindLinePart(TObj* board, const std::string& line, int& lineNumber) {
  std::string path;
  if (!board || !ParseFollowLine(line, path, lineNumber)) return nullptr;
  return board->FindByPath(path);
}

std::string TPrintF::MemoFileBytes() const {
  std::string text;
  for (const std::string& line : Memo) text += line + "\r\n";
  bool lossless = true;
  // Utf8ToCp932 clears lossless when a character has no form in that code page.
  std::string bytes = Utf8ToCp932(text, &lossless);
  // Characters the system code page lacks would be lost: UTF-8 then, marked.
  return lossless ? bytes : "\xEF\xBB\xBF" + text;
}

bool TPrintF::SaveText(const std::string& path) const {
  const std::string bytes = MemoFileBytes();
  if (!WriteFileSafely(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
    ShowErrorMessage("ﾌｧｲﾙ " + path + " が開けません。");
    return false;
  }
  return true;
}

void TPrintF::SoundVolumeMItemClick() {
  SetProgressTitle("ファイルを開いています", false);
  UpdateProgress("", -50);
  const bool started = StartMixerProgram(false);
  EndProgress(false);
  if (!started) ShowWarningMessage("音量を調整するﾌﾟﾛｸﾞﾗﾑ(pavucontrol)を起動できません。");
}

void TPrintF::SaveMItemClick() {
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Save;
  request.filter = "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt";
  request.defaultExtension = "txt";
  request.folder = BoardHost().DataFolder();
  request.fileName = "print.txt";
  const TFileDialogAnswer answer = CurrentDesktop().RunFileDialog(request);
  if (!answer.accepted || answer.paths.empty()) return;
  // The file is queued for launch only after a successful write and only while FileM exists.
  if (SaveText(answer.paths.front()) && FileM) FileM->QueueFileLaunch(answer.paths.front(), "");
}
