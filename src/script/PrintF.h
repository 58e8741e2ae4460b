#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class TObj;

// What the message window needs from its window on the screen and from the
// program around it. The window's view implements it; without a view
// (start-up, a program without windows) the message window answers as a
// window that never shows: nothing is visible and no button held.
class TPrintFView {
 public:
  virtual ~TPrintFView() = default;
  virtual bool IsVisible() const = 0;
  // Shows the window; giveBack: the window that had the foreground gets it back.
  virtual void ShowWindow(bool giveBack) = 0;
  virtual bool MouseButtonHeld() const = 0;
  // The memo, the speed box or the timer changed.
  virtual void Changed() = 0;
};

// The message window: producers (statement runs, the trace, the equation
// solver, run-time errors) queue lines; the window's timer moves them into
// its memo in small batches. One instance for the whole process (`PrintF`,
// null while none exists). The window on the screen is a thin view over
// this object.
class TPrintF {
 public:
  TPrintF();
  ~TPrintF();
  TPrintF(const TPrintF&) = delete;
  TPrintF& operator=(const TPrintF&) = delete;

  // Queues one line; dropped while the window is disabled or more than
  // 10000 lines wait. A hidden window asks for a tick at once.
  void AddLine(const std::string& text);
  // Queues a line that does not bring a hidden window up: it is there when
  // the window is next shown.
  void AddQuietLine(const std::string& text);
  // Makes room for an error report when the queue is nearly full.
  void ClearForErrorDisplay();

  // The timer's tick: a flush when one is wanted.
  void UpdateDispTimer();
  // Moves at most 10 waiting lines into the memo (showing a hidden window
  // first when a line asks for it, unless a mouse button is held).
  void Flush();
  // The clear button: queue and memo emptied.
  void ClearMItemClick();
  // The reset button: the run restarts from its root, or a line says why not.
  void ResetBtnClick();
  void PauseMItemClick();
  // The volume button: the desktop's volume control, under the progress
  // window while it starts; a line of warning when there is none.
  void SoundVolumeMItemClick();
  // The memo's font height in pixels.
  void SetMemoFontSize(int size);

  // The speed clamped to 1..99999 and shown in the speed box with its word.
  int ShowSpeed(int speed);
  // The speed box's text applied (Enter, leaving the box, a pick from the
  // list): its leading integer, 0 when none.
  void ApplySpeedText(const std::string& text);

  // The path and statement line a memo line names, as a click follows it;
  // false when no path is left.
  static bool ParseFollowLine(const std::string& line, std::string& path, int& lineNumber);
  // The part the line names in the board, none when it names none.
  static TObj* FindLinePart(TObj* board, const std::string& line, int& lineNumber);

  // The memo as stored in a text file: lines ended by CR LF, in the system
  // code page when every character has a form there, else UTF-8 with a
  // byte-order mark.
  std::string MemoFileBytes() const;
  // The save button: asks for the file ("print.txt" in the data folder),
  // writes it and opens it; failures are shown.
  void SaveMItemClick();
  // Writes the memo to the file; false (with the message shown) on failure.
  bool SaveText(const std::string& path) const;

  static constexpr std::size_t kMaxQueued = 10001;
  static constexpr std::size_t kMaxMemoLines = 10000;
  static constexpr std::size_t kLinesPerTick = 10;
  static constexpr int kTimerInterval = 200;
  static constexpr const char* kMemoFullNotice = "---- 10000行を超えました ----";

  bool Enabled = true;
  bool FlushPending = false;
  // A waiting line asks for the window to be shown.
  bool ShowWanted = false;
  std::deque<std::string> Queue;
  std::vector<std::string> Memo;
  // The memo reached its limit and shows the notice: nothing more moves in
  // until it is cleared.
  bool MemoFull = false;
  std::string SpeedText = "100:標準";
  int TimerInterval = kTimerInterval;
  int MemoFontSize = 15;
  bool TimerEnabled = false;
  TPrintFView* View = nullptr;

 private:
  TPrintFView& CurrentView() const;
};

extern TPrintF* PrintF;
