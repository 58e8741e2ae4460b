#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/MediaFile.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;

// The media-file import ("ﾌｧｲﾙ読込"): a movie becomes an image part whose
// pages are frames taken at a chosen rate between a start and a stop time,
// with a hidden sound part "Sound" on page 1 when the movie has sound; a
// sound file becomes a sound part; a still picture becomes a one-page image
// part at once. The file is decoded offline. The dialog (start and stop
// bars, frames a second, a test play, the import) is this panel.
class TDShowF : public TPanel {
 public:
  TDShowF();
  ~TDShowF() override;

  // The file as a new part under parent (none: a board of its own), or
  // none: an excluded extension, a file that is no readable media, Cancel
  // in the progress window, the dialog closed without import. The caller
  // owns the part; soundOnly imports the sound alone.
  TObj* Import(const std::string& path, TObj* parent, bool soundOnly);

  // "%02d:%05.2f" of the whole minutes and the seconds left.
  static std::string FormatTime(double seconds);
  // Extensions of files that are never media (".tmr", ".exe", ...), in any case.
  static bool IsExcluded(const std::string& path);

  // ---- Handlers ----

  void FormShow();
  void FpsScrollBarChange();
  void StartScrollBarChange();
  void StopScrollBarChange();
  void PlaySoundCBoxClick();
  // "閉じる": nothing imported.
  void CancelBtnClick();
  // Plays the media from its beginning in real time (a second click stops).
  void TestPlayBtnClick();
  // "読込開始": imports (a second click stops the import; what was taken
  // so far stays).
  void OkBtnClick();

  // ---- Controls ----

  int StartBar = 0;     // 0..100
  int StopBar = 100;    // 0..100
  int FpsBar = 1;       // 1..30
  std::string StartEdit;
  std::string StopEdit;
  std::string FpsEdit;
  bool FpsEnabled = true;
  std::string ActionLabel;
  std::string TimeLabel = "00:00.00 ";
  bool PlaySound = true;
  std::string OkCaption = "読込開始";
  std::string TestPlayCaption = "ﾃｽﾄ再生開始";
  bool OkEnabled = true;
  bool CancelEnabled = true;
  bool TestPlayEnabled = true;
  // The panel asked to close; the view ends its modal loop.
  bool CloseRequested = false;

  // ---- State ----

  TObj* Parent = nullptr;
  std::string PartName;
  std::string Path;
  bool StopFlag = false;
  double Start = 0;
  double Stop = 0;
  double Length = 0;
  double BaseRate = 30.0;
  bool VideoFound = false;
  bool SoundFound = false;
  bool ClosedWithoutImport = false;
  bool Importing = false;
  bool TestPlaying = false;
  // Frames higher than 480 lines are reduced to 480 unless set (the board
  // option "動画を縦480以下に調整" unticked).
  bool KeepMovieSize = false;
  // The part made (returned by Import).
  TObj* Result = nullptr;
  // The picture the view shows: the first frame, then the frames of a test
  // play; none without video.
  std::unique_ptr<TImg> Picture;
  // Called when Picture or the labels changed during a loop.
  std::function<void()> Changed;

 private:
  void Close() { CloseRequested = true; }
  void ImportFrames(double s, double e, double interval);
  void ImportSound(double s, double e);
  TMediaFile media_;
};
