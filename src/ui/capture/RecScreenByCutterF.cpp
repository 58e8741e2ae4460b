/*
 * Keeps the cutter's screen rectangle and its centred take button as plain state: a body drag
 * moves the whole frame, and a handle drag moves that handle's two edges, both measured from where
 * the press started. OKBtnClick grabs the desktop under Bounds with the program's windows out of
 * sight and makes an image part from it; OK and Cancel only set CloseRequested to close.
 */
#include "ui/capture/RecScreenByCutterF.h"

#include <algorithm>

#include "core/Img.h"
#include "core/Messages.h"
#include "ui/capture/RecScreenF.h"

namespace {

// The desktop repaints what the hidden frame uncovered.
constexpr int kUncoverMs = 50;

}  // namespace

TRecScreenByCutterF::TRecScreenByCutterF() {
  const TDesktopRect monitor = CaptureWindows().PrimaryMonitor();
  const int left = monitor.left + (monitor.Width() - kStartWidth) / 2;
  const int top = monitor.top + (monitor.Height() - kStartHeight) / 2;
  Bounds = {left, top, left + kStartWidth, top + kStartHeight};
  CentreOk();
}

TRecScreenByCutterF::~TRecScreenByCutterF() = default;

void TRecScreenByCutterF::CentreOk() {
  // Kept centred in the frame's own coordinates; it is called again after each change of the
  // frame's size.
  OkAt = {Bounds.Width() / 2 - OkWidth / 2, Bounds.Height() / 2 - OkHeight / 2};
}

void TRecScreenByCutterF::FormShow() { CentreOk(); }

void TRecScreenByCutterF::FormMouseDown(int screenX, int screenY) {
  dragging_ = true;
  press_ = {screenX, screenY};
  pressBounds_ = Bounds;
}

void TRecScreenByCutterF::FormMouseMove(int screenX, int screenY) {
  if (!dragging_) return;
  const int dx = screenX - press_.x, dy = screenY - press_.y;
  // Each move is applied to the bounds at the press, not to the last move's result.
  Bounds = {pressBounds_.left + dx, pressBounds_.top + dy, pressBounds_.right + dx, pressBounds_.bottom + dy};
}

void TRecScreenByCutterF::FormMouseUp() { dragging_ = false; }

// The handle does not matter on a press; HandleMouseMove reads it.
void TRecScreenByCutterF::HandleMouseDown(TCutterHandle, int screenX, int screenY) {
  FormMouseDown(screenX, screenY);
}

void TRecScreenByCutterF::HandleMouseMove(TCutterHandle handle, int screenX, int screenY) {
  if (!dragging_) return;
  const int dx = screenX - press_.x, dy = screenY - press_.y;
  TDesktopRect moved = pressBounds_;
  // Dragging LeftTop of {100, 100, 420, 340} 300 pixels right stops the left edge at 420 - 100 =
  // 320, kMinWidth from the right edge.
  const bool left = handle == TCutterHandle::LeftTop || handle == TCutterHandle::LeftBottom;
  const bool top = handle == TCutterHandle::LeftTop || handle == TCutterHandle::RightTop;
  // The edge the handle drags moves; the opposite edge stays where it is,
  // even when the frame would become smaller than its minimum.
  if (left)
    moved.left = std::min(pressBounds_.left + dx, moved.right - kMinWidth);
  else
    moved.right = std::max(pressBounds_.right + dx, moved.left + kMinWidth);
  if (top)
    moved.top = std::min(pressBounds_.top + dy, moved.bottom - kMinHeight);
  else
    moved.bottom = std::max(pressBounds_.bottom + dy, moved.top + kMinHeight);
  Bounds = moved;
  CentreOk();
}

void TRecScreenByCutterF::HandleMouseUp() { FormMouseUp(); }

void TRecScreenByCutterF::OKBtnClick() {
  TImg picture(Bounds.Width(), Bounds.Height());
  TScreenGrab grab;
  {
    // The frame itself goes out of sight for the grab.
    TOwnWindowsHidden frameHidden;
    CaptureWindows().Settle(kUncoverMs);
    grab = CurrentDesktop().GrabScreen(Bounds, picture);
  }
  // A failed grab shows its message and leaves the cutter open for another try.
  if (!grab.ok || !picture.HasPixels()) {
    ShowErrorMessage(grab.failure);
    return;
  }
  // Every grabbed pixel is made fully opaque before it becomes a part.
  for (int i = 0; i < picture.Width * picture.Height; ++i) picture.Pixels[i] |= 0xFF000000u;
  ResultPart = MakeImagePart(ParentPart, picture);
  CloseRequested = true;
}

void TRecScreenByCutterF::CancelBtnClick() { CloseRequested = true; }
