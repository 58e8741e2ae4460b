/*
 * Records the selected desktop area into a new image part. OKBtnClick stores the dialog's choices
 * and checks the selection's size, the installed recording source and the screen's colour depth.
 * Then, with media parts suspended and the program's windows hidden, it makes the part, opens an
 * optional sound input, waits for the start and records frames into a scratch stream. Once the
 * windows are back, it hands the frames, pointer shapes and mouse-part choice to the builder,
 * finishes the part with the recorded sound and compiles it. The guards and scratch streams end
 * with their scopes, so any return made after they exist still restores and clears them.
 */
#include <memory>

#include "core/Messages.h"
#include "media/capture/RecordingBuilder.h"
#include "media/capture/RecordingTitle.h"
#include "media/capture/ScreenRecorder.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "ui/capture/BuiltInMousePart.h"
#include "ui/capture/RecScreenF.h"

namespace {

// The windows uncovered by the hidden form repaint meanwhile.
constexpr int kUncoverMs = 100;
// The program's title while it waits for the start and while it records.
constexpr const char* kWaitingTitle = "[開始待ち(PrintScreen)]";
constexpr const char* kRecordingTitle = "[録画中]";
// Screens of this many colour bits or fewer are not recorded.
constexpr int kFewestRecordedBits = 8;

// Sound and MIDI parts neither start nor stop while the screen is recorded.
class TMediaSuspended {
 public:
  TMediaSuspended() {
    if (SimMainF) SimMainF->SuspendMedia = true;
  }
  ~TMediaSuspended() {
    if (SimMainF) SimMainF->SuspendMedia = false;
  }
  // Copying is deleted so that only one guard clears the flag when it goes.
  TMediaSuspended(const TMediaSuspended&) = delete;
  TMediaSuspended& operator=(const TMediaSuspended&) = delete;
};

// A stream of the scratch container, emptied when it goes.
class TScratchStream {
 public:
  // The stream is also cleared on creation, so data left under the same name never mixes into the
  // new recording.
  explicit TScratchStream(const char* name) : stream(FileM->ScratchFile(), name) { stream.Clear(); }
  ~TScratchStream() { stream.Clear(); }
  TScratchStream(const TScratchStream&) = delete;
  TScratchStream& operator=(const TScratchStream&) = delete;
  TVFile stream;
};

}  // namespace

// FormShow first resets Started and CloseRequested, so an answer from an earlier showing is not
// reused. Leaving by the start button records; leaving any other way closes this form with no
// part.
void TRecScreenF::RecScreenStartBtnClick() {
  Settings.FormShow();
  Settings.ShowModal();
  if (Settings.Started)
    OKBtnClick();
  else
    CloseRequested = true;
}

void TRecScreenF::OKBtnClick() {
  // The choices become the remembered ones before any check, so they are kept even when recording
  // is refused below. settings is a copy taken after storing.
  RecScreenSettings() = Settings.StoredSettings();
  const TRecordingSettings settings = RecScreenSettings();
  MousePartName = settings.mousePartName;
  // A zero or negative width or height leaves nothing to record.
  if (Selection.Width() <= 0 || Selection.Height() <= 0) {
    ShowErrorMessage("範囲のサイズが０です。");
    return;
  }
  TRecordingSource* source = InstalledRecordingSource();
  if (!source || !FileM) {
    ShowErrorMessage("このデスクトップでは画面を録画できません。");
    return;
  }
  // This is the depth in bits per pixel; a depth of 8 bits (256 colours) or less is refused.
  if (source->ScreenBits() <= kFewestRecordedBits) {
    ShowErrorMessage("画面の色数が256色以下です。\r32000色以上の色数で行って下さい。");
    return;
  }
  // From here until the function returns, on every path, media parts stay suspended.
  TMediaSuspended suspended;
  TObjRef part;
  std::unique_ptr<TScratchStream> sound;
  std::unique_ptr<TAudioInput> input;
  const TAudioFormat soundFormat = RecordingSoundFormat(settings.soundChoice);
  TRecordingBuild build;
  {
    TScratchStream frames("*TempData");
    {
      // This form too goes out of sight while the screen is recorded.
      TOwnWindowsHidden formHidden;
      // The guard hides the form in its constructor; the pause lets the uncovered windows repaint
      // before anything is recorded.
      CaptureWindows().Settle(kUncoverMs);
      // With a parent, the part goes on the parent's current page; with none, it is a root of its
      // own with page -1.
      part = new TObj(ParentPart, "Image", kKindImage, ParentPart ? ParentPart->CurPage : -1);
      if (!part) return;
      part->SetSize(Selection.Width(), Selection.Height(), nullptr);
      // Sound choice 0 is the no-sound item. If the input cannot be opened, a warning is shown but
      // the sound stream is still made, and the recorder gets a null input.
      if (settings.soundChoice != 0) {
        input = OpenAudioInput(soundFormat);
        if (!input)
          ShowWarningMessage(
              "録音デバイスが開けません。録音なしで動作します。\rﾃﾞｽｸﾄｯﾌﾟのｻｳﾝﾄﾞ設定で録音可能かどうかを確認下さい。");
        sound = std::make_unique<TScratchStream>("*RecSound");
      }
      TScreenRecorder recorder(*source, frames.stream, Selection, settings);
      recorder.AttachSound(input.get(), sound ? &sound->stream : nullptr);
      {
        // The waiting title lasts until WaitForStart returns and is then replaced by the recording
        // title; both last only for this block.
        TRecordingTitleShown title(kWaitingTitle);
        recorder.WaitForStart();
        title.Set(kRecordingTitle);
        recorder.Record();
      }
      input.reset();
      build.shapes = std::move(recorder.ShapePictures);
      build.pixelBits = recorder.PixelBits;
    }
    if (!part) return;
    build.area = Selection;
    // cursorDisplay is stored one below the dialog's list index, so adding 1 turns it back into
    // the index: -1 becomes item 0.
    build.cursorListIndex = settings.cursorDisplay + 1;
    build.mousePartIndex = Settings.MouseIndex;
    // Mouse index 0 is the no-mouse item, so no template is opened. The template lives until the
    // block ends, after the build.
    std::unique_ptr<TObj> mouse = build.mousePartIndex > 0 ? OpenBuiltInMousePart() : nullptr;
    build.mouseTemplate = mouse.get();
    SetProgressTitle("録画ﾃﾞｰﾀ処理中", true);
    BuildScreenRecordingPart(part.Get(), frames.stream, build);
    SetProgressTitle("", false);
  }
  // part is a TObjRef and is checked again before each later use.
  if (!part) return;
  FinishRecordingPart(part.Get(), sound ? &sound->stream : nullptr, soundFormat);
  if (!part) return;
  part->RunFlags |= kRunShown;
  ProgramHost().CompilePart(part.Get(), true);
  if (part) part->SetX(0);
  if (part) part->SetY(0);
  // Only a part that came through every step becomes the result; then the desktop picture and
  // window list are freed and the form closes.
  ResultPart = part;
  DesktopPicture.reset();
  WindowList.clear();
  CloseRequested = true;
}
