// Zooming the board: steps on a logarithmic grid of factors around a point,
// a factor around a point for the pinch, the whole board again, and the view
// kept as fractions of the board in the configuration.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {

// One step multiplies the factor by 10^s, 1.5 to four places.
constexpr double kStep = 0.1760913;
// The reciprocal of kStep: steps per factor of ten, used to turn log10 of a factor into a step
// count.
constexpr double kStepsPerDecade = 5.678872266829764;
// Largest factor a step may reach: 10^(8s), about 25.63.
constexpr double kLargestFactor = 26;

// A step arriving while another runs (from a message served inside it) does
// nothing.
bool ZoomGuard = false;

// The destructor clears the guard, so it is released on every return path of a step.
class TZoomGuardHold {
 public:
  TZoomGuardHold() { ZoomGuard = true; }
  ~TZoomGuardHold() { ZoomGuard = false; }
  TZoomGuardHold(const TZoomGuardHold&) = delete;
  TZoomGuardHold& operator=(const TZoomGuardHold&) = delete;
};

std::int32_t EvenDown(double v) {
  // Clamped to 0..2e9 and truncated, and then an odd value is lowered by one: 7.9 gives 7, then 6.
  auto n = static_cast<std::int32_t>(std::clamp(v, 0.0, 2.0e9));
  return n % 2 ? n - 1 : n;
}

}  // namespace

void TTmExeDM::ApplyPendingView() {
  // Applies a view that ZoomStep or ZoomToFactor left pending, and then clears the pending state.
  if (!ViewMovePending) return;
  const TRect old = ViewRect;
  const bool wasZoomed = FrontImage && ViewRect != FrontImage->Bounds;
  ViewRect = PendingViewRect;
  const bool zoomed = FrontImage && ViewRect != FrontImage->Bounds;
  // Tool buttons are placed again only when the view changes between the whole board and a zoomed
  // part.
  if (zoomed != wasZoomed) PlaceToolButtons();
  UpdateZoomState();
  if (CommToBLinkF && FrontImage)
    CommToBLinkF->NotifyZoomChange(ViewRect, FrontImage->Width, FrontImage->Height, PendingViewSource, old);
  PendingViewRect = {};
  PendingViewSource = nullptr;
  ViewMovePending = false;
}

void TTmExeDM::ZoomStep(bool in, std::int32_t x, std::int32_t y, bool forced) {
  if (!WindowState().EditorMode() || !FrontImage || NoSpaceKeyPaging || ZoomGuard) return;
  // In wheel mode 2 an unforced step turns pages instead of zooming, and a step at the first or
  // last page does nothing.
  if (!forced && WheelMode == 2) {
    TZoomGuardHold guard;
    if (!BoardPart) return;
    // The wheel turns pages: up goes back, down goes forward.
    double target = -1;
    if (in && BoardPart->PagePos > 0)
      target = BoardPart->CurPage - 1;
    else if (!in && BoardPart->PagePos < BoardPart->PageCount() - 1)
      target = BoardPart->CurPage + 1;
    if (target >= 0) {
      BoardPart->SetPagePosition(target);
      BoardPart->ApplyPagePosition(1, nullptr);
    }
    return;
  }
  // Other unforced wheel modes do nothing, and so does any step while a view move is still
  // pending.
  if ((!forced && WheelMode != 0) || ViewMovePending) return;
  TZoomGuardHold guard;

  const double w = FrontImage->Width, h = FrontImage->Height;
  const TRect bounds = FrontImage->Bounds;
  const double vw = ViewRect.Width(), vh = ViewRect.Height();
  // z is the current factor: 1 for the whole board, otherwise the image width over the view width.
  const double z = ViewRect == bounds || vw <= 0 ? 1 : w / vw;
  // px and py are the board point under the cursor, kept in place by the new view.
  const double px = ViewRect.left + x * vw / w, py = ViewRect.top + y * vh / h;

  // The factor is snapped to the nearest step. Example: z = 1.5 gives log10 × 5.68 ≈ 1, so k =
  // kStep, and a step in gives m = 10^(2 × kStep) = 2.25.
  const double k = std::floor(std::log10(z) * kStepsPerDecade + 0.5) * kStep;
  double m = 0;
  if (in) {
    m = std::pow(10.0, k + kStep);
    // From the eighth step (about 25.63) the next step would be about 38.4, so it is refused.
    if (m > kLargestFactor) return;
  } else {
    m = std::pow(10.0, k - kStep);
    // A step out from a zoomed view that falls below 1 goes back to the whole board; from the
    // whole board it does nothing.
    if (m < 1 && z != 1) m = 1;
    if (m < 1) return;
  }

  // Example: an image 1000 wide at m = 2.25 gives 444.4, rounded to 444, already even.
  const std::int32_t width = EvenDown(std::floor(w / m + 0.5));
  const std::int32_t height = EvenDown(std::floor(h / m + 0.5));
  // A board too small to show a part of it stays whole.
  if (width < 2 || height < 2) return;
  const double left = std::floor(px - double(x) * width / w + 0.5);
  const double top = std::floor(py - double(y) * height / h + 0.5);
  // The view is clamped so it stays inside the image.
  const auto l = static_cast<std::int32_t>(std::clamp(left, 0.0, std::max(0.0, w - width)));
  const auto t = static_cast<std::int32_t>(std::clamp(top, 0.0, std::max(0.0, h - height)));
  const TRect view{l, t, l + width, t + height};

  ViewBaseRect = bounds;
  BoardPresenter().SetPending();
  // Zooming in from the whole board and zooming out to the whole board apply at once; every other
  // step is left pending for ApplyPendingView.
  if (in ? z == 1 : m == 1) {
    const TRect old = ViewRect;
    ViewRect = m == 1 ? bounds : view;
    if (in) UpdateZoomState();
    if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, FrontImage->Width, FrontImage->Height, nullptr, old);
    PlaceToolButtons();
  } else {
    PendingViewRect = view;
    PendingViewSource = nullptr;
    ViewMovePending = true;
  }
}

void TTmExeDM::ZoomToWholeBoard() {
  if (!FrontImage || ViewRect == FrontImage->Bounds) return;
  const TRect old = ViewRect;
  ViewRect = FrontImage->Bounds;
  if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, FrontImage->Width, FrontImage->Height, nullptr, old);
  PlaceToolButtons();
  ViewBaseRect = FrontImage->Bounds;
  BoardPresenter().SetPending();
}

double TTmExeDM::ZoomToFactor(double factor, std::int32_t bx, std::int32_t by, double dx, double dy) {
  // Returns 1 without a front image of positive size.
  if (!FrontImage || FrontImage->Width <= 0 || FrontImage->Height <= 0) return 1;
  if (ViewMovePending) {
    const TRect old = ViewRect;
    ViewRect = PendingViewRect;
    UpdateZoomState();
    if (CommToBLinkF)
      CommToBLinkF->NotifyZoomChange(ViewRect, FrontImage->Width, FrontImage->Height, PendingViewSource, old);
  }
  const std::int32_t iw = FrontImage->Width, ih = FrontImage->Height;
  const double w = iw, h = ih;
  const TRect bounds = FrontImage->Bounds;
  const double z = ViewRect == bounds || ViewRect.Width() <= 0 ? 1 : w / ViewRect.Width();
  // A factor of -1 only asks for the current factor.
  if (factor == -1) return z;
  if (!(factor > 0) || !std::isfinite(factor)) return 1;

  TRect view = bounds;
  double m = 1;
  if (factor != 1) {
    // The width comes from the factor, and m is then taken from the width actually used, so the
    // height keeps the same ratio.
    const std::int32_t width = std::clamp(EvenDown(std::trunc(w / factor + 0.5)), 2, std::max(2, iw));
    m = w / width;
    const std::int32_t height = std::clamp(EvenDown(std::trunc(h / m + 0.5)), 2, std::max(2, ih));
    const double boardW = BoardPart && BoardPart->Width > 0 ? BoardPart->Width : w;
    const double boardH = BoardPart && BoardPart->Height > 0 ? BoardPart->Height : h;
    // u and v turn the board offsets dx and dy into image pixels at the new factor, and bx and by
    // shift the centre back.
    const double u = w / boardW * m, v = h / boardH * m;
    const double ox = dx * u - bx, oy = dy * v - by;
    const double cx = (iw / 2 + ox) / m + iw / 2, cy = (ih / 2 + oy) / m + ih / 2;
    const auto left = static_cast<std::int64_t>(std::clamp(cx - width / 2.0, -4.0e9, 4.0e9));
    const auto top = static_cast<std::int64_t>(std::clamp(cy - height / 2.0, -4.0e9, 4.0e9));
    std::int64_t l = left, t = top;
    if (l + width > iw) l = iw - width;
    if (t + height > ih) t = ih - height;
    l = std::max<std::int64_t>(l, 0);
    t = std::max<std::int64_t>(t, 0);
    view = {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(l + width),
            static_cast<std::int32_t>(t + height)};
  }
  // Returns 1 with no change when the new view equals the current one.
  if (view == ViewRect) return 1;
  ViewBaseRect = bounds;
  BoardPresenter().SetPending();
  // At once when zooming in from the whole board or when returning to it; anything else is left
  // pending.
  const bool now = factor >= z ? z == 1 : m == 1;
  if (now) {
    const TRect old = ViewRect;
    ViewRect = view;
    if (factor >= z) UpdateZoomState();
    if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, iw, ih, nullptr, old);
    PlaceToolButtons();
  } else {
    PendingViewRect = view;
    PendingViewSource = nullptr;
    ViewMovePending = true;
  }
  return 1;
}

void TTmExeDM::StoreViewFraction(const TRect* rect) {
  const TRect r = rect ? *rect : ViewRect;
  if (!FrontImage || r == FrontImage->Bounds || FrontImage->Width <= 0 || FrontImage->Height <= 0) {
    // A whole-board view is stored as the full range 0..0x10000 on both axes.
    ViewFraction = {0, 0, 0x10000, 0x10000};
    return;
  }
  const std::int64_t w = FrontImage->Width, h = FrontImage->Height;
  // Each edge is stored in units of 1/65536 of the image: left 250 of 1000 gives 16384.
  ViewFraction = {static_cast<std::int32_t>(r.left * 0x10000LL / w), static_cast<std::int32_t>(r.top * 0x10000LL / h),
                  static_cast<std::int32_t>(r.right * 0x10000LL / w),
                  static_cast<std::int32_t>(r.bottom * 0x10000LL / h)};
}
