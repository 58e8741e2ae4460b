/*
 * Holds the state of the camera still dialog, with the view drawing the fields and feeding in
 * timer ticks, mouse and button events. FormShow builds the device list, reads the mirror choice
 * from the board defaults and connects a preview part to the camera link. Each Tick runs the stop
 * countdown, copies the newest frame into FrameCopy, fits it above the button row and builds the
 * mirrored Preview. Mouse calls drag a Selection in client pixels, and OKBtnClick crops FrameCopy
 * to it as Still. ShowAddCameraImage runs the dialog modally, always calls FormHide afterwards to
 * release the camera, and only inserts the still on OK.
 */
#include "ui/camera/AddCameraImageF.h"

#include <algorithm>
#include <cstddef>

#include "board/ClipboardCommands.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "media/camera/CameraSettings.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"
#include "ui/camera/StillCameraLink.h"
#include "ui/camera/StillFrame.h"

namespace {

// A press moved this far (squared, in pixels) is a drag: 20 pixels start one.
constexpr int kDragDistanceSquared = 399;
// Three seconds of timer ticks.
constexpr int kCountdownTicks = 30;
// Left edge ImageBounds gets when no frame arrives; width, top and bottom are kept, so the picture
// lies beyond any client area.
constexpr int kOutOfSight = 100000;

// The single dialog, made on first use by AddCameraImageF.
std::unique_ptr<TAddCameraImageF> Instance;

// One pixel larger on every side: {10,10,50,40} becomes {9,9,51,41}.
TRect Grown(const TRect& r) { return {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}; }

}  // namespace

TAddCameraImageF::TAddCameraImageF(TStillCameraLink& link) : Link(link) {}

TAddCameraImageF::~TAddCameraImageF() {
  // Disconnects only while connected, since FormHide may already have let the camera go.
  if (PreviewPart && Connected) Link.Disconnect(PreviewPart.get());
}

void TAddCameraImageF::FormShow(const std::array<std::int32_t, 4>& defaults) {
  const TCameraChoices choices = ChoicesFromDefaults(defaults);
  Mirror = (choices.MirrorLeftRight ? MirrorBit(TStillMirror::LeftRight) : 0) |
           (choices.MirrorTopBottom ? MirrorBit(TStillMirror::TopBottom) : 0);
  const std::vector<std::string> names = Link.DeviceNames();
  Devices.clear();
  // Entries read "index:name", so the list index is the camera number.
  for (std::size_t i = 0; i < names.size(); ++i) Devices.push_back(std::to_string(i) + ":" + names[i]);
  const bool anyDevice = !Devices.empty();
  // A placeholder entry when there is no camera; DeviceNoCBoxChange ignores every choice while it
  // is first.
  if (!anyDevice) Devices.push_back(kNoCamera);
  const int camera = choices.Camera;
  // An out-of-range camera number leaves no item chosen.
  DeviceItem = camera < static_cast<int>(Devices.size()) ? camera : -1;
  TimerOn = false;
  // The camera is connected and the timer started only when a real device has that number.
  if (anyDevice && camera < static_cast<int>(names.size())) {
    if (!PreviewPart) {
      // The preview part is made once and kept across showings of the dialog.
      PreviewPart = std::make_unique<TObj>(nullptr, "CameraCapture", kKindImage, 0);
      // Not a camera part: it asks for the board's default capture size.
      const TCameraSize size = kCaptureSizes[static_cast<std::size_t>(choices.CaptureItem)];
      PreviewPart->SetSize(size.Width, size.Height, nullptr);
    }
    Connect(camera);
    // Cleared so that a flag left from an earlier showing cannot block every Tick.
    Busy = false;
    TimerOn = true;
  }
  Selection = {};
  OkBtnVisible = false;
  Stopped = false;
  StopCaption = kStopCaption;
  Countdown = 0;
  StopLaterCaption = kStopLaterCaption;
  Dragging = Pressed = false;
  // A still from an earlier showing is dropped.
  Still.reset();
}

void TAddCameraImageF::Connect(int camera) {
  // The camera number lives in Tag16's low byte and the high byte is kept: Tag16 0x1203 with
  // camera 5 becomes 0x1205. Asking again for the connected camera does nothing.
  if (Connected && (PreviewPart->Tag16 & 0xFF) == camera) return;
  if (Connected) Link.Disconnect(PreviewPart.get());
  PreviewPart->Tag16 = static_cast<std::uint16_t>((PreviewPart->Tag16 & 0xFF00) | (camera & 0xFF));
  Link.Connect(PreviewPart.get());
  Connected = true;
}

void TAddCameraImageF::FormHide() {
  TimerOn = false;
  ClearFrame();
  // The camera is not kept running (and its light on) behind a closed
  // dialog; showing it again connects anew.
  if (PreviewPart && Connected) Link.Disconnect(PreviewPart.get());
  Connected = false;
}

void TAddCameraImageF::ClearFrame() {
  FrameCopy.clear();
  // shrink_to_fit also releases the buffer's memory while the dialog is hidden.
  FrameCopy.shrink_to_fit();
  FrameWidth = FrameHeight = 0;
}

void TAddCameraImageF::Resize(int clientWidth, int clientHeight) {
  // Negative sizes clamp to 0.
  ClientWidth = std::max(clientWidth, 0);
  ClientHeight = std::max(clientHeight, 0);
}

void TAddCameraImageF::Tick() {
  // Busy keeps a tick from running inside another, including through the StopBtnClick call below.
  if (Busy) return;
  Busy = true;
  if (Countdown > 0) {
    --Countdown;
    // Countdown 25 shows "2.5 秒後に停止". At 0 the stop toggles, and StopBtnClick resets the countdown
    // and caption.
    StopLaterCaption = std::to_string(Countdown / 10) + "." + std::to_string(Countdown % 10) + " 秒後に停止";
    if (Countdown == 0) StopBtnClick();
  }
  // While stopped, FrameCopy keeps the last frame, which OK then takes.
  if (!Stopped && PreviewPart && Connected) TakeFrame();
  // Without a selection, the frames follow the picture's bounds on every tick.
  if (!HasSelection()) FrameSelection(ImageBounds);
  Busy = false;
}

void TAddCameraImageF::TakeFrame() {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  // On a failed frame, FrameCopy keeps the previous frame; only the shown picture is moved away
  // and its preview cleared.
  if (!Link.Frame(PreviewPart.get(), pixels, width, height) || width <= 0 || height <= 0) {
    ImageBounds = {kOutOfSight, ImageBounds.top, kOutOfSight + ImageBounds.Width(), ImageBounds.bottom};
    Preview.clear();
    return;
  }
  // Three bytes a pixel: 640x480 needs 921600 bytes. The buffer is reallocated only when that size
  // changes.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  if (FrameCopy.size() != bytes) FrameCopy.assign(bytes, 0);
  std::copy_n(pixels, bytes, FrameCopy.data());
  FrameWidth = width;
  FrameHeight = height;
  ImageBounds = FitFrameInArea(width, height, ClientWidth, ClientHeight - kPanelHeight);
  Preview = PreviewPixels(FrameCopy.data(), width, height, ImageBounds.Width(), ImageBounds.Height(), Mirror);
}

void TAddCameraImageF::FrameSelection(const TRect& rect) {
  InnerFrame = rect;
  OuterFrame = Grown(rect);
}

void TAddCameraImageF::DeviceNoCBoxChange(int item) {
  // Choices outside the list, or made before the preview part exists, are ignored.
  if (!PreviewPart || item < 0 || item >= static_cast<int>(Devices.size()) || Devices[0] == kNoCamera) return;
  DeviceItem = item;
  Connect(item);
}

void TAddCameraImageF::MouseDown(int x, int y) {
  Dragging = false;
  Pressed = true;
  PressX = x;
  PressY = y;
  OkBtnVisible = false;
}

void TAddCameraImageF::MouseMove(int x, int y) {
  if (!Pressed) return;
  const int dx = x - PressX, dy = y - PressY;
  // Squared distance above 399 starts a drag: dx 12 and dy 16 give 400, a drag; dx 19 alone gives
  // 361, not one.
  if (dx * dx + dy * dy > kDragDistanceSquared) Dragging = true;
  if (!Dragging) return;
  // The moving point is clamped to the picture area above the button row, but the press point is
  // not clamped. The rectangle is ordered so that left is at most right.
  x = std::clamp(x, 0, ClientWidth);
  y = std::clamp(y, 0, std::max(ClientHeight - kPanelHeight, 0));
  Selection = {std::min(PressX, x), std::min(PressY, y), std::max(PressX, x), std::max(PressY, y)};
  FrameSelection(Selection);
}

void TAddCameraImageF::MouseUp() {
  if (!Pressed) return;
  Pressed = false;
  // OK shows only after a drag; a plain click clears the selection back to the whole picture.
  if (Dragging) {
    OkBtnVisible = true;
  } else {
    Selection = {};
    FrameSelection(ImageBounds);
  }
  Dragging = false;
}

void TAddCameraImageF::StopBtnClick() {
  Stopped = !Stopped;
  StopCaption = Stopped ? kResumeCaption : kStopCaption;
  // Stopping or resuming cancels any pending countdown.
  Countdown = 0;
  StopLaterCaption = kStopLaterCaption;
}

void TAddCameraImageF::StopAfter3SecBtnClick() {
  // 30 ticks of 100 ms make three seconds. A stopped picture resumes so that the countdown has
  // something to stop.
  Countdown = kCountdownTicks;
  if (Stopped) {
    Stopped = false;
    StopCaption = kStopCaption;
  }
}

std::unique_ptr<TObj> TAddCameraImageF::TakeStill() const {
  if (FrameCopy.empty() || FrameWidth <= 0 || FrameHeight <= 0) return nullptr;
  TRect region{0, 0, FrameWidth, FrameHeight};
  // The selection, in client pixels, is mapped onto frame pixels; a mapping that covers none of
  // the frame gives no still.
  if (HasSelection()) region = SelectionToFrame(Selection, ImageBounds, FrameWidth, FrameHeight);
  if (region.IsEmpty()) return nullptr;
  const std::vector<std::uint32_t> pixels = RegionPixels(FrameCopy.data(), FrameWidth, FrameHeight, region, Mirror);
  if (pixels.empty()) return nullptr;
  TImg picture(region.Width(), region.Height());
  if (!picture.HasPixels()) return nullptr;
  std::copy(pixels.begin(), pixels.end(), picture.Pixels);
  return LooseImagePart(picture, true);
}

bool TAddCameraImageF::OKBtnClick() {
  // No still makes this false, and the dialog stays open.
  Still = TakeStill();
  return Still != nullptr;
}

TAddCameraImageF& AddCameraImageF() {
  // Made on first use, with the client's still camera link.
  if (!Instance) Instance = std::make_unique<TAddCameraImageF>(ClientStillLink());
  return *Instance;
}

void ShowAddCameraImage(TTmExeDM& engine) {
  TAddCameraImageF& dialog = AddCameraImageF();
  dialog.FormShow(engine.CameraDefaults);
  const int result = dialog.ShowModal();
  // FormHide runs whatever the result, so a cancelled dialog also releases the camera. Still is
  // moved out so that the next showing starts without it.
  dialog.FormHide();
  std::unique_ptr<TObj> still = std::move(dialog.Still);
  if (result != kModalOk || !still) return;
  if (TStillInsertHost* host = StillInsertHost()) host->InsertStill(still.get());
}
