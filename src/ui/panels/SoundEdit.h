#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Img.h"
#include "media/sound/SoundStream.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TVFile;
class TRecSoundF;
class TPFile;

// The editing operations of the waveform editor's buttons.
enum class TVolumeOp { Up, Down, ToZero };
enum class TFadeOp { In, Out, Smooth };
enum class TCutOp { InSide, OutSide, Duplicate, InsertSilence };

// The waveform editor ("ｻｳﾝﾄﾞ編集 - "): edits the sound of one sound part as
// plain PCM in the board's scratch stream "*SoundEdit". The whole sound and
// the two ends of a selection (in frames) are drawn as waveforms; the
// selection can be played, made louder or softer, silenced, faded,
// smoothed, cut out, kept alone, doubled, or opened with silence; a
// recording or a file goes in at its start; the format can change. The
// part's playback options act on the part at once and are put back unless
// OK closes the dialog; OK stores the edited sound into the part.
class TSoundEditF : public TPanel {
 public:
  static constexpr int kMainWidth = 500;
  static constexpr int kStartWidth = 229;
  static constexpr int kEndWidth = 230;
  static constexpr int kViewHeight = 130;
  static constexpr int kFormats = 12;

  TSoundEditF();
  ~TSoundEditF() override;

  // The part the next showing loads.
  void SetTarget(TObj* part);
  // Shows the dialog modally: opening, the modal run, closing. Afterwards
  // Target is none unless OK closed it.
  int Execute();
  // Set by the caller for a new part: the recording dialog opens 100 ms
  // after the editor.
  bool StartWithRecording = false;

  // ---- Handlers ----

  void FormShow();
  void FormHide();
  void FormActivate();
  // x in the main view's columns; right: the right button.
  void MainPaintBoxMouseDown(int x, bool right);
  void MainPaintBoxMouseMove(int x);
  void MainPaintBoxMouseUp(int x);
  void StartPaintBoxMouseDown();
  void EndPaintBoxMouseDown();
  void StartPaintBoxMouseUp(int x);
  void EndPaintBoxMouseUp(int x);
  // position 0..63 of the start (or end) view's zoom bar.
  void StartScaleScrollBarChange(bool startView, int position);
  void PlayBtnClick();
  void StopBtnClick();
  void OkBtnClick();
  void CancelBtnClick();
  void VolumeBtnClick(TVolumeOp op);
  void FadeBtnClick(TFadeOp op);
  void CutOutSideBtnClick(TCutOp op);
  void RecBtnClick();
  void SoundTypeComboBoxChange(int index);
  // The loop, stereo, local and no-mouse boxes.
  void CheckBoxClick();
  void AutoPlayCBoxClick();
  void AdjustParentPageTimeCBoxClick();
  // 200 ms while a preview plays.
  void Timer1Timer();
  // 100 ms after a showing that starts with a recording.
  void StartTimerTimer();

  // A file chosen by the user, its sound inserted at the selection start.
  void LoadFromFile();
  // Inserts the PCM of stream at the selection start, converted from format
  // into the editor's; no format: it is already in the editor's.
  void InsertSound(const TWaveFormat* format, TVFile& stream);

  // ---- The sound ----

  // The format of list index i: 11025, 22050 or 44100 Hz for i mod 3 = 0,
  // 1, 2; 16 bits when i div 3 is odd; two channels when i > 5.
  static TWaveFormat FormatOfIndex(int index);
  // The list index of a format.
  static int IndexOfFormat(const TWaveFormat& format);
  // The list's captions.
  static const std::array<const char*, kFormats> kFormatCaptions;
  // PCM of one format into another, from the start of both streams.
  static void ConvertPcm(const TWaveFormat& from, const TWaveFormat& to, TVFile& source, TVFile& destination);

  TObjRef Target;
  std::unique_ptr<TVFile> Edit;
  std::int64_t ByteLength = 0;
  int FrameSize = 2;
  std::int64_t Frames = 0;
  TWaveFormat Format;
  int FormatIndex = 4;
  std::int64_t SelStart = 0;
  std::int64_t SelEnd = 0;
  int StartZoom = 16;
  int EndZoom = 16;
  bool OkPressed = false;
  bool Busy = false;
  bool ButtonHeld = false;
  bool DraggingStart = false;
  bool Initialised = false;
  int NameCounter = 0;
  int ElapsedMs = 0;
  bool Timer1Enabled = false;
  bool StartTimerEnabled = false;
  std::uint8_t RememberedClick = 0;

  // The part's options when the dialog opened, put back unless OK.
  bool SavedLoop = false;
  int SavedLoopCount = 1;
  bool SavedStereo = false;
  std::uint8_t SavedLocal = 0;
  std::uint8_t SavedClip = 0;
  std::uint8_t SavedClick = 0;
  std::uint8_t SavedDrag = 0;
  std::uint8_t SavedRunWhenShown = 0;
  std::uint8_t SavedAutoZero = 0;
  std::uint16_t SavedFlags = 0;

  // ---- What the view shows ----

  std::string Caption;
  bool LoopPlay = false;
  bool StereoPlay = false;
  bool LocalBox = false;
  bool NoMouse = false;
  bool AutoPlay = false;
  bool AdjustParentPageTime = false;
  std::string TimeLabel;
  std::string StartScaleLabel;
  std::string EndScaleLabel;
  int StartScalePosition = 48;
  int EndScalePosition = 48;
  int PlayProgress = 0;  // 0..500
  // The main view, the main view as selected, the two ends.
  std::unique_ptr<TImg> MainView;
  std::unique_ptr<TImg> MainSelected;
  std::unique_ptr<TImg> StartView;
  std::unique_ptr<TImg> EndView;
  // The panel asked to close; the view ends its modal loop.
  bool CloseRequested = false;
  // The recording dialog while it is open.
  std::unique_ptr<TRecSoundF> Recorder;

  // Frames a main-view column covers.
  std::int64_t FramesPerColumn() const { return (kMainWidth + Frames) / kMainWidth; }
  // "選択範囲 %.2f秒 - %.2f秒 ( %.2f秒)".
  void ShowSelectionTimes();
  void RefreshViews();

 private:
  void Close() { CloseRequested = true; }
  TPFile* Container() const;
  // A new stream of the board container replacing the edit stream.
  void ReplaceEdit(std::unique_ptr<TVFile> stream);
  void TakeLength();
  void SelectAll();
  void StopPlaying();
  void BuildViews();
  void DrawWave(TImg& image, TImg* selected, std::int64_t first, std::int64_t perColumn, std::uint32_t background,
                std::uint32_t wave, std::uint32_t selectedBackground, std::uint32_t selectedWave, bool startSide);
  // The sample value of a frame (the mean of both channels): 8 bits
  // 0..255, 16 bits signed; silence outside the sound.
  int FrameValue(std::int64_t frame);
  void ApplySoundType(int index);
  void MakeSixteenBit();
  void MoveMain(int x);
  void ApplyOptions();
};
