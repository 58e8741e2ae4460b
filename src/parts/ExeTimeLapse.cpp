// A camera part's time-lapse recorder: the strip of buttons over its
// picture, the frames taken while it paints, and the hand-over of the
// recording to the command that makes the part an image part.

#include <cmath>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"
#include "parts/CameraPartEvents.h"
#include "parts/ExeObjData.h"
#include "parts/TimeLapse.h"
#include "script/PartAnimation.h"

namespace {

// The page position a script sets to start a recording of a one-page part.
constexpr double kStartRecordingPosition = 0.2;

}  // namespace

bool TExeObjData::HasRecordedFrame() const { return Recording && Recording->FrameCount() > 0; }

void TExeObjData::StartRecording() {
  Recording = std::make_unique<TTimeLapse>(ReadTimeLapseText(Part->Text, Part->Width, Part->Height),
                                           RecordingClock());
}

bool TExeObjData::FinishRecording() {
  if (!HasRecordedFrame()) return false;
  PostFinishRecording(Part);
  return true;
}

std::unique_ptr<TImg> TExeObjData::PrepareCameraPaint() {
  if (Recording && EditPicture && EditPicture->HasPixels()) {
    if (TPFile* file = Part->GetPFile()) Recording->Step(RecordingClock(), *EditPicture, *file, Part->GetPath());
  }
  std::unique_ptr<TImg> strip;
  // Only the board the window shows has buttons to press.
  if (Part->Root && BoardHost().ShownBoard() == Part->Root) {
    const TStripKind kind = StripKindOf(Recording != nullptr, Part->PageCount(), Part->CurPage);
    const std::string label = Recording ? Recording->Label(RecordingClock()) : std::string();
    strip = MakeButtonStrip(kind, Part->GetLocalScaleX(), Part->GetLocalScaleY(), Part->Width, label);
  }
  StripWidth = strip ? strip->Width : 0;
  StripHeight = strip ? strip->Height : 0;
  if (RenderingOffScreen()) strip.reset();
  return strip;
}

bool TExeObjData::ReleaseOverButtons(double x, double y, bool press) {
  if (StripWidth == 0) return IsCameraDevice();
  const int button = StripButtonAt(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)), Part->Width,
                                   Part->Height, StripWidth, StripHeight);
  if (button < 0) return false;
  if (press) PressRecordButton(button);
  return true;
}

void TExeObjData::PressRecordButton(int button) {
  if (FinishRecording()) return;
  const auto showPage = [&](double position, bool stopMouse) {
    Part->SetPagePosition(position);
    if (stopMouse) Part->SetMouseMode(0, nullptr);
    Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
  };
  if (Part->CurPage != 0) {
    if (button == 0) {
      PartAnimation().StopPartAnimation(Part, nullptr);
      StartRecording();
    } else if (button == 1) {
      showPage(0, true);
    }
    return;
  }
  if (button == 1) showPage(0, true);
  else showPage(1, false);
}

void TExeObjData::RunSinglePageCamera() {
  if (Part->PagePos == kStartRecordingPosition) {
    PartAnimation().StopPartAnimation(Part, nullptr);
    StartRecording();
    return;
  }
  FinishRecording();
}

void TExeObjData::ReleaseCamera() {
  TObj* part = Part;
  const TObjRef alive = part;
  // Turning to page 0 runs the page action, which ends the recording.
  if (Recording) part->SetPagePosition(0);
  if (!alive || RunInProgress() || part->TypeData.get() != this) return;
  if (Mode() == TExeDeviceMode::Camera) ReportCameraPartEvent(TCameraPartEvent::Released, *this);
}
