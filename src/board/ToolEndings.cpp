// The endings of the magnifier, scissors and bucket strokes, and of the
// figure drawn with the figure pen or a shaping bucket: each decides from
// the stroke's geometry whether the user zoomed, clicked, closed a loop or
// drew a line.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/EngineHost.h"
#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"

namespace {

// Wraps PostCommand, which takes the code last; data and argument are moved into the queue.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// Presses of up to 750 ms without movement count as clicks.
constexpr int kLongPress = 750;

// The part below the board that holds part.
TObj* TopLevelPart(TObj* part, const TObj* board) {
  while (part && part->Parent && part->Parent != board) part = part->Parent;
  // Climbs the parent chain until the parent is the board. Example: if part->Parent->Parent is the
  // board, part->Parent is returned. It yields nullptr for a null part, or when the chain ends
  // without reaching the board.
  return part && part->Parent == board ? part : nullptr;
}

}  // namespace

// A stroke is closed when the release lies within 48 pixels of the press (48 * 48 = 2304) and
// closer than half the diagonal of the stroke bounds. Example: a gap of 30 in 100x100 bounds gives
// 900 < 2304 and 3600 < 20000, so it is closed. A gap of 10 in 12x12 bounds fails, since 400 >=
// 288.
bool TTmExeDM::StrokeIsClosed() const {
  const double dx = ReleasePoint.x - PressPoint.x, dy = ReleasePoint.y - PressPoint.y;
  const auto d2 = static_cast<std::int64_t>(dx * dx + dy * dy);
  const std::int64_t w = StrokeBounds.Width(), h = StrokeBounds.Height();
  return d2 < 2304 && 4 * d2 < w * w + h * h;
}

// Straight means every strong brush pixel (value 192 or more) inside the stroke bounds lies within
// t of the line through the press point. The check runs in plane coordinates, and the direction
// comes from the press and release points. It returns false when there is no brush target, no
// drawing or no image.
bool TTmExeDM::StrokeIsStraight(bool scaled) const {
  if (BrushTarget.empty() || DrawWidth <= 0 || DrawHeight <= 0 || !FrontImage || FrontImage->Width <= 0) return false;
  const TPointD p = BoardToPlane(WindowToBoard(PressPoint.x, PressPoint.y));
  const TPointD r = BoardToPlane(WindowToBoard(ReleasePoint.x, ReleasePoint.y));
  const double ex = p.x - r.x, ey = p.y - r.y;
  // When press and release coincide, the angle is taken as 0 instead of calling atan2 on two
  // zeros.
  const double a = std::abs(ex) <= 1e-10 && std::abs(ey) <= 1e-10 ? 0 : std::atan2(ey, ex);
  const double wx = ReleasePoint.x - PressPoint.x, wy = ReleasePoint.y - PressPoint.y;
  // The tolerance grows with the window length of the stroke: a length of 100 gives trunc(100 *
  // 0.2 + 8) = 28.
  double t = std::trunc(std::sqrt(std::trunc(wx * wx + wy * wy)) * 0.2 + 8);
  // With scaled set, t is multiplied by the view-to-image width ratio. Example: a 500-wide view of
  // a 1000-wide image halves it.
  if (scaled) t *= static_cast<double>(ViewRect.Width()) / FrontImage->Width;
  const double s = std::sin(a), c = std::cos(a);
  const TRect area = WindowRectToPlane(StrokeBounds);
  // For each pixel, -s * dx + c * dy is its signed perpendicular distance from the line; one
  // strong pixel beyond t rejects the stroke.
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = BrushTarget.data() + static_cast<std::int64_t>(y) * DrawWidth;
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (row[x] >= 192 && std::abs(std::trunc(-s * (x - p.x) + c * (y - p.y))) > t) return false;
  }
  return true;
}

// ---- Magnifier ----

void TTmExeDM::FinishMagnifier(double x, double y) {
  // A release over a tool button does nothing, so pressing a button never zooms.
  if (!FrontImage || ToolButtonAt(x, y) != ToolButtonCode::None) return;
  const std::int64_t w = StrokeBounds.Width(), h = StrokeBounds.Height();
  BrushTarget.clear();
  const std::int64_t fw = FrontImage->Width, fh = FrontImage->Height;
  // Zooms only from the unzoomed board, and only when the box is at least 32 pixels in either
  // direction.
  if (!IsZoomed() && (w >= 32 || h >= 32) && fw > 0 && fh > 0) {
    // At most tenfold.
    const double f = std::max({static_cast<double>(w) / fw, static_cast<double>(h) / fh, 0.1});
    const auto vw = static_cast<std::int64_t>(fw * f), vh = static_cast<std::int64_t>(fh * f);
    const TPointD centre = WindowToBoard((StrokeBounds.left + StrokeBounds.right) / 2.0,
                                         (StrokeBounds.top + StrokeBounds.bottom) / 2.0);
    const TRect& bounds = FrontImage->Bounds;
    // The view is centred on the box centre and then clamped into the image bounds.
    std::int64_t left = static_cast<std::int64_t>(centre.x) - vw / 2;
    std::int64_t top = static_cast<std::int64_t>(centre.y) - vh / 2;
    // When the view is larger than the bounds, max() makes the upper limit equal the lower one,
    // pinning the view to the left or top edge.
    left = std::clamp<std::int64_t>(left, bounds.left, std::max<std::int64_t>(bounds.left, bounds.right - vw));
    top = std::clamp<std::int64_t>(top, bounds.top, std::max<std::int64_t>(bounds.top, bounds.bottom - vh));
    // The previous view is kept only for the zoom notification.
    const TRect old = ViewRect;
    ViewRect = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(left + vw),
                static_cast<std::int32_t>(top + vh)};
    if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, BoardWidth, BoardHeight, nullptr, old);
    UpdateZoomState();
    PlaceToolButtons();
    InvalidateBoardRect(FrontImage->Bounds);
  }
  // A click on the whole board gives the tool back.
  if (!Moved && !IsZoomed() && PreviousTool != ToolButtonCode::Magnifier) {
    SetButtonDown(ToolButtonCode::Magnifier, 0);
    SetButtonDown(PreviousTool, 1);
    SetCurrentTool(PreviousTool);
  }
}

// ---- Scissors ----

void TTmExeDM::FinishScissors(double x, double y) {
  // The stroke is classified before BrushTarget is moved away, because StrokeIsStraight reads
  // BrushTarget.
  const bool closed = StrokeIsClosed();
  const bool straight = !closed && StrokeIsStraight(true);
  // clear() puts the moved-from vector into a known empty state.
  CutMask = std::move(BrushTarget);
  BrushTarget.clear();
  CutMaskWidth = DrawWidth;
  CutMaskHeight = DrawHeight;
  CutRect = StrokeBounds;

  // A click, or a straight stroke that did not move far, selects a part instead of cutting.
  if (!Moved || (straight && !MovedFar)) {
    if (TObj* pressed = TopLevelPart(PressPart.Get(), BoardPart)) {
      // Pressing the part that is already selected switches to the arrow tool. Any other top-level
      // part becomes the selection, and both paths save a snapshot and offer the part's quick
      // buttons.
      if (pressed == SelectedPart()) {
        SetButtonDown(ToolButtonCode::Scissors, 0);
        SetButtonDown(ToolButtonCode::Arrow, 1);
        SetCurrentTool(ToolButtonCode::Arrow);
      } else {
        SelectPart(pressed);
      }
      SaveDrawSnapshot();
      ShowQuickButtons(TQuickKind::Part, x, y);
    } else {
      // A press on empty board returns to the arrow tool and repaints the whole image.
      SetButtonDown(ToolButtonCode::Scissors, 0);
      SetCurrentTool(ToolButtonCode::Arrow);
      SetButtonDown(ToolButtonCode::Arrow, 1);
      if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
    }
    // The kept mask is dropped on the select path; only a cut uses it.
    CutMask.clear();
    return;
  }
  // Part animation on the board is stopped before any cut command is queued.
  if (BoardPart) PartAnimation().StopPartAnimation(BoardPart, nullptr);
  // A closed loop, a straight line and an open stroke each post their own cut command; only the
  // closed one passes 0 as its argument.
  if (closed)
    Post(TCommandCode::CutClosedStroke, nullptr, 0);
  else if (straight)
    Post(TCommandCode::SplitPartsAlongLine);
  else
    Post(TCommandCode::CutOpenStroke);
}

// ---- Bucket into the drawing ----

void TTmExeDM::FinishBucket(double x, double y, int now) {
  // Only a pen slot with a drawing buffer can fill; any other case returns without changes.
  if (!IsPenSlot(CurrentTool) || !DrawBuffer || DrawWidth <= 0 || DrawHeight <= 0) return;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  // An odd size, after clamping to 0..7 (so 1, 3, 5 or 7), makes the fill translucent.
  const bool translucent = (std::clamp(PenSize[slot], 0, 7) & 1) != 0;
  const std::int32_t rgb = PenColor[slot] & 0xFFFFFF;
  Stroke.BrushInk = LayerCode(rgb);
  // Opaque fills use alpha 0xFF. Translucent ones use alpha 0x54, and their ink keeps its low six
  // bits with the top bits forced to 0x40.
  std::uint32_t penColour = static_cast<std::uint32_t>(rgb) | 0xFF000000u;
  if (translucent) {
    Stroke.BrushInk = (Stroke.BrushInk & 0x3F) | 0x40;
    penColour = static_cast<std::uint32_t>(rgb) | 0x54000000u;
  }
  const bool closed = StrokeIsClosed();
  const bool straight = !closed && StrokeIsStraight(false);
  // A click is a press without movement released within 750 ms.
  const bool click = !Moved && MillisecondsBetween(now, PressTime) <= kLongPress;

  if (click) {
    BrushTarget.clear();
    const double cx = (StrokeBounds.left + StrokeBounds.right) / 2.0, cy = (StrokeBounds.top + StrokeBounds.bottom) / 2.0;
    // A click into a figure fills the figure.
    TObj* hit = PartHitTest().HitTestVisibleParts(cx + BoardWindowMapping().BoardOriginX(),
                                                  cy + BoardWindowMapping().BoardOriginY(), false);
    // The click point is mapped into plane pixels to read the drawing under it.
    const TPointD c = BoardToPlane(WindowToBoard(cx, cy));
    const auto px = static_cast<std::int64_t>(std::floor(c.x)), py = static_cast<std::int64_t>(std::floor(c.y));
    // overInk is true when the drawing pixel under the click has non-zero alpha; ink over a figure
    // takes precedence over the figure.
    const bool overInk =
        px >= 0 && py >= 0 && px < DrawWidth && py < DrawHeight && LayerAlpha(DrawBuffer[py * DrawWidth + px]) != 0;
    // A figure with at least three points and no ink on top gets its fill colour changed. The
    // return skips the quick buttons.
    if (auto* figure = hit && hit->Kind == kKindFigure ? hit->GetTypeData<TDrawObjData>() : nullptr;
        figure && figure->Points.size() >= 3 && !overInk) {
      figure->SetFillColor(penColour);
      return;
    }
    // Otherwise the drawing is flood-filled at the click, and the pen-tap quick buttons follow.
    FillDrawingAt(x, y, penColour, translucent);
    ShowQuickButtons(TQuickKind::PenTap, x, y);
    return;
  }

  // The plane rectangle of the stroke is what the snapshot's dirty area grows by at the end.
  const TRect plane = WindowRectToPlane(StrokeBounds);
  TRect painted = StrokeBounds;
  // An open stroke paints with a 5-wide brush whose colour is the ink's low six bits plus 0x40.
  if (!closed) {
    BrushTarget.clear();
    Stroke.SetBrushWidth(5);
    Stroke.BrushColor = static_cast<std::uint8_t>((Stroke.BrushInk & 0x3F) | 0x40);
    if (straight) {
      // Within five degrees of the axes the line lies exactly along them.
      const double a = std::atan2(ReleasePoint.y - PressPoint.y, ReleasePoint.x - PressPoint.x);
      // n counts 10-degree steps (18 / pi per radian), rounded. Adding 2 * pi first keeps n
      // non-negative for floor and %.
      const auto n = static_cast<std::int64_t>(std::floor((a + 2 * M_PI) * 18 / M_PI + 0.5));
      // Only when n is a multiple of 9 (0, 90, 180 or 270 degrees) does the angle snap, to (n %
      // 36) * 10 degrees. Example: 0.07 rad (about 4 degrees) gives n = 36, which snaps to 0; 0.1
      // rad gives n = 37, which keeps its angle.
      const double angle = n % 9 == 0 ? static_cast<double>(n % 36) * M_PI / 18 : a;
      const double length = std::hypot(ReleasePoint.x - PressPoint.x, ReleasePoint.y - PressPoint.y);
      // The end point keeps the stroke's length along the chosen angle, rounded to whole pixels.
      const double ex = std::floor(PressPoint.x + length * std::cos(angle) + 0.5);
      const double ey = std::floor(PressPoint.y + length * std::sin(angle) + 0.5);
      // The repaint area grows to cover the snapped end point as well as the release point.
      painted = UniteRects(painted, {static_cast<std::int32_t>(std::min(ex, ReleasePoint.x)),
                                     static_cast<std::int32_t>(std::min(ey, ReleasePoint.y)),
                                     static_cast<std::int32_t>(std::max(ex, ReleasePoint.x) + 1),
                                     static_cast<std::int32_t>(std::max(ey, ReleasePoint.y) + 1)});
      const TPointD a0 = BoardToPlane(WindowToBoard(PressPoint.x, PressPoint.y));
      const TPointD a1 = BoardToPlane(WindowToBoard(ex, ey));
      // DrawPenLine takes doubled plane coordinates. They are clamped to four times the larger
      // drawing side so the int32 cast stays in range.
      const double limit = 4.0 * std::max(DrawWidth, DrawHeight);
      auto half = [limit](double v) { return static_cast<std::int32_t>(std::clamp(2 * v, -limit, limit)); };
      Stroke.DrawPenLine(half(a0.x), half(a0.y), half(a1.x), half(a1.y));
    } else {
      // An open stroke that is not straight inks the whole stroke bounds, clamped to the drawing.
      const TPointD a0 = BoardToPlane(WindowToBoard(StrokeBounds.left, StrokeBounds.top));
      const TPointD a1 = BoardToPlane(WindowToBoard(StrokeBounds.right, StrokeBounds.bottom));
      const auto left = static_cast<std::int32_t>(std::clamp(a0.x, 0.0, static_cast<double>(DrawWidth)));
      const auto top = static_cast<std::int32_t>(std::clamp(a0.y, 0.0, static_cast<double>(DrawHeight)));
      const auto right = static_cast<std::int32_t>(std::clamp(a1.x, 0.0, static_cast<double>(DrawWidth)));
      const auto bottom = static_cast<std::int32_t>(std::clamp(a1.y, 0.0, static_cast<double>(DrawHeight)));
      // The trace is written only when its buffer covers every drawing pixel.
      const bool traced = Stroke.StrokeTrace.size() >= static_cast<std::size_t>(DrawWidth) * static_cast<std::size_t>(DrawHeight);
      for (std::int32_t py = top; py < bottom; ++py)
        for (std::int32_t px = left; px < right; ++px) {
          const std::int64_t i = static_cast<std::int64_t>(py) * DrawWidth + px;
          DrawBuffer[i] = static_cast<std::uint8_t>(Stroke.BrushInk);
          // The byte at ChangedPlaneOffset marks the pixel in the changed-pixel plane.
          DrawBuffer[i + ChangedPlaneOffset] = 1;
          if (traced) Stroke.StrokeTrace[static_cast<std::size_t>(i)] = 192;
        }
    }
  } else if (!plane.IsEmpty() && FillOutsideOfStroke(plane)) {
    // The brush's own plane cannot close the loop: each dab's soft rim
    // overwrites the line the dab before left. The traced centre line,
    // closed from the release back to the press, does.
    for (std::int32_t py = plane.top; py < plane.bottom; ++py)
      for (std::int32_t px = plane.left; px < plane.right; ++px) {
        // The loop is filled only when FillOutsideOfStroke(plane) returns true and the plane
        // rectangle is not empty.
        const std::int64_t i = static_cast<std::int64_t>(py) * DrawWidth + px;
        // Pixels with either of the trace's low two bits set are left untouched.
        if ((Stroke.StrokeTrace[static_cast<std::size_t>(i)] & 3) != 0) continue;
        DrawBuffer[i] = static_cast<std::uint8_t>(Stroke.BrushInk);
        DrawBuffer[i + ChangedPlaneOffset] = 1;
      }
  }
  // Every branch that paints ends here: the brush target is freed and the drawing is marked
  // changed.
  BrushTarget.clear();
  DrawingChanged = 1;
  // The snapshot's dirty area grows by the plane rectangle, even when the painted area grew for a
  // snapped end.
  SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, plane);
  // WindowRectToBoard widens the area by 2 on each side, so rounded edges are repainted too.
  InvalidateBoardRect(WindowRectToBoard(painted));
  ReportDrawingChange(&painted, false);
  // A straight line offers the pen-tap quick buttons; open or closed strokes offer the cut ones.
  ShowQuickButtons(straight ? TQuickKind::PenTap : TQuickKind::Cut, x, y);
}

// Maps both corners, floors the top-left and ceils the bottom-right, then widens by 2. Example: x
// from 10.4 to 20.1 becomes 8..23.
TRect TTmExeDM::WindowRectToBoard(const TRect& rect) const {
  const TPointD a = WindowToBoard(rect.left, rect.top), b = WindowToBoard(rect.right, rect.bottom);
  return {static_cast<std::int32_t>(std::floor(a.x)) - 2, static_cast<std::int32_t>(std::floor(a.y)) - 2,
          static_cast<std::int32_t>(std::ceil(b.x)) + 2, static_cast<std::int32_t>(std::ceil(b.y)) + 2};
}

// The point is rounded to the nearest plane pixel. Outside the drawing it falls back to pixel 0,0
// with layer 0, and the fill count is 0.
void TTmExeDM::FillDrawingAt(double x, double y, std::uint32_t penColour, bool translucent) {
  const TPointD p = BoardToPlane(WindowToBoard(x, y));
  // floor(p + 0.5) rounds half up: 3.5 becomes 4 and -0.4 becomes 0.
  const double fx = std::floor(p.x + 0.5), fy = std::floor(p.y + 0.5);
  const bool inside = fx >= 0 && fy >= 0 && fx < DrawWidth && fy < DrawHeight;
  const auto px = static_cast<std::int32_t>(inside ? fx : 0), py = static_cast<std::int32_t>(inside ? fy : 0);
  const std::uint8_t layer = inside ? DrawBuffer[static_cast<std::int64_t>(py) * DrawWidth + px] : 0;

  // While zoomed the front image shows only the view: the fill reads the
  // whole board drawn apart.
  std::unique_ptr<TImg> board;
  // FillBoardImage points at the whole-board render only for the duration of the fill; when not
  // zoomed it stays null.
  if (IsZoomed()) board = RenderWholeBoard();
  FillBoardImage = board.get();

  // The fill matches the composed colour under the pixel; outside the drawing, the pen colour.
  std::uint32_t match = inside ? ComposedColorAt(px, py) : penColour;
  // Refilling translucent ink of the same value counts as the pen colour, so the next test turns
  // it into an erase.
  if (translucent && inside && layer == static_cast<std::uint8_t>(Stroke.BrushInk)) match = penColour;
  // Filling with the colour already there erases (ink 0), except a white pen (ink 255) over a
  // layer that is not already 255.
  if (ColorsClose(match, penColour)) {
    // Filling with the colour that is there erases it.
    const bool white = Stroke.BrushInk == 255 && inside && layer != 255;
    if (!white) Stroke.BrushInk = 0;
  }
  // On ink, the board image is blanked to 0 so that only the drawing's own colours decide where
  // the fill spreads.
  if (LayerAlpha(layer) >= 1) {
    // On ink the fill follows the drawing alone.
    if (!board) board = std::make_unique<TImg>(FrontImage ? FrontImage->Bounds : TRect{});
    board->Fill(0);
    FillBoardImage = board.get();
    // Each 2-bit alpha and level is scaled by 85, mapping 0..3 to 0..255; level 3 gives 255.
    match = static_cast<std::uint32_t>(LayerAlpha(layer)) * 85u << 24 | LayerLevel(layer, 0) * 85u << 16 |
            LayerLevel(layer, 1) * 85u << 8 | LayerLevel(layer, 2) * 85u;
  }
  const std::uint8_t ink = static_cast<std::uint8_t>(Stroke.BrushInk);
  // FloodFill returns how many pixels it took; a point outside the drawing skips the fill.
  const std::int64_t count = inside ? FloodFill(px, py, ink, match) : 0;
  FillBoardImage = nullptr;
  // A fill that takes more than half of the drawing is a mistake: nothing
  // stays painted.
  const bool tooLarge = ink != 0 && count > static_cast<std::int64_t>(DrawWidth) * DrawHeight / 2;
  if (tooLarge) FillMask.clear();
  // Only opaque fills grow their mask and get the edge treatment; a cleared mask skips this.
  if (!translucent && !FillMask.empty()) {
    DilateFillMask(FillMask, DrawWidth, DrawHeight);
    ApplyFillEdge(FillMask, DrawWidth, DrawHeight, ink);
  }
  // The revert happens after the mask work, so any edge that was applied is undone as well.
  if (tooLarge) RevertToDrawSnapshot();
  // An empty fill returns before anything is marked or reported.
  if (count == 0 || FillBounds.IsEmpty()) return;
  DrawingChanged = 1;
  SnapshotDirtyRect = UniteRects(SnapshotDirtyRect, FillBounds);
  // kx converts plane pixels to board units: a 1200-wide board over a 600-wide drawing gives 2, so
  // a fill left edge of 10 becomes 18.
  const double kx = DrawWidth > 0 ? static_cast<double>(BoardWidth) / DrawWidth : 1;
  const double ky = DrawHeight > 0 ? static_cast<double>(BoardHeight) / DrawHeight : 1;
  TRect boardRect{static_cast<std::int32_t>(std::floor(FillBounds.left * kx)) - 2,
                  static_cast<std::int32_t>(std::floor(FillBounds.top * ky)) - 2,
                  static_cast<std::int32_t>(std::ceil(FillBounds.right * kx)) + 2,
                  static_cast<std::int32_t>(std::ceil(FillBounds.bottom * ky)) + 2};
  InvalidateBoardRect(boardRect);
  TRect window = boardRect;
  // While zoomed, the board rectangle is shifted by the view origin and scaled by image / view
  // into window pixels, with 1 added for the truncated far edge.
  if (IsZoomed() && FrontImage && ViewRect.Width() > 0 && ViewRect.Height() > 0) {
    const double zx = static_cast<double>(FrontImage->Width) / ViewRect.Width();
    const double zy = static_cast<double>(FrontImage->Height) / ViewRect.Height();
    window = {static_cast<std::int32_t>((boardRect.left - ViewRect.left) * zx),
              static_cast<std::int32_t>((boardRect.top - ViewRect.top) * zy),
              static_cast<std::int32_t>((boardRect.right - ViewRect.left) * zx) + 1,
              static_cast<std::int32_t>((boardRect.bottom - ViewRect.top) * zy) + 1};
  }
  // The second argument is true when the fill erased (ink 0).
  ReportDrawingChange(&window, ink == 0);
}

// Builds a white image of the front image's bounds and draws the board's children into it at image
// scale. It returns nullptr without a front image or a sized board.
std::unique_ptr<TImg> TTmExeDM::RenderWholeBoard() const {
  if (!FrontImage || !BoardPart || BoardPart->Width <= 0 || BoardPart->Height <= 0) return nullptr;
  auto image = std::make_unique<TImg>(FrontImage->Bounds);
  if (!image->HasPixels()) return nullptr;
  image->Fill(0xFFFFFFFFu);
  const double sx = static_cast<double>(FrontImage->Width) / BoardPart->Width;
  const double sy = static_cast<double>(FrontImage->Height) / BoardPart->Height;
  // The board's frame is centred on its middle; the image's starts at its
  // corner.
  TImg centred(TRect{-FrontImage->Width / 2, -FrontImage->Height / 2, FrontImage->Width - FrontImage->Width / 2,
                     FrontImage->Height - FrontImage->Height / 2});
  // When the centred image has no pixels, the plain white image is returned.
  if (!centred.HasPixels()) return image;
  centred.Fill(0xFFFFFFFFu);
  // Drawing happens in a frame centred on 0,0. Example: a width of 601 gives x from -300 to 301.
  BoardPart->DrawChildren(BoardPart, centred, sx, sy);
  // The centred image has the front image's width and height, so one row-major copy of Width *
  // Height pixels fills the result.
  std::copy(centred.Pixels, centred.Pixels + static_cast<std::int64_t>(centred.Width) * centred.Height,
            image->Pixels);
  return image;
}

// ---- The figure in progress ----

bool TTmExeDM::FinishFigure(double x, double y, int now, bool& endRelease) {
  // endRelease is cleared first, so each early false return leaves it false.
  endRelease = false;
  TObj* figure = FigureInProgress.Get();
  auto* data = figure ? figure->GetTypeData<TDrawObjData>() : nullptr;
  if (!data || !IsPenSlot(CurrentTool)) return false;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  // size / 2 == 3 (sizes 6 and 7) shapes a figure click by click; every other size completes it on
  // this release.
  const int size = std::clamp(PenSize[slot], 0, 7);
  const bool figurePen = SlotPenKind(slot) == TPenKind::FigurePen;
  const bool arrowOption = figurePen && (PenOptions[slot] & 2) != 0;
  const int lasted = MillisecondsBetween(now, PressTime);

  // Outside shaping mode, a short click without movement discards the figure and clears the
  // selection.
  if (size / 2 != 3) {
    if (!Moved && lasted <= kLongPress) {
      DiscardFigureInProgress();
      SelectPart(nullptr);
      return false;
    }
    data->StraightenStroke();
    data->UpdateSize();
    // With the arrow option on a two-point figure, size / 2 of 1 or 2 adds that head, and 0 links
    // the ends.
    if (arrowOption && data->Points.size() == 2) {
      if (size / 2 == 1)
        data->AddArrowHead(1);
      else if (size / 2 == 2)
        data->AddArrowHead(2);
      else
        data->LinkArrowEnds();
    }
    CompleteFigure(*figure, *data);
    endRelease = true;
    return true;
  }

  // PressState 2 ends the release without touching the points.
  if (PressState == 2) {
    endRelease = true;
    return true;
  }

  bool closed = false;
  std::vector<TFigurePoint>& points = data->Points;
  // scale averages the absolute board scales, so point distances can be compared in window pixels.
  const double scale =
      (std::abs(BoardWindowMapping().BoardScaleX()) + std::abs(BoardWindowMapping().BoardScaleY())) / 2;
  if (points.size() >= 3) {
    const TFigurePoint p = points.back(), q = points[points.size() - 2];
    const double sdx = (p.X - q.X) * scale, sdy = (p.Y - q.Y) * scale;
    // The last two points lying within 16 window pixels (256 squared), placed by a short click
    // without movement, act as a repeated click that ends the figure.
    const bool quickSecond = sdx * sdx + sdy * sdy < 256 && !Moved && lasted <= kLongPress;
    // A second-to-last arc point keeps the figure open.
    if (q.Flag == TPointFlag::Arc) {
      closed = false;
    } else if (p.Flag == TPointFlag::Move) {
      data->SetPoint(-2, TPointFlag::Delete, 0, 0);
      closed = true;
    } else if (quickSecond) {
      data->SetPoint(-2, TPointFlag::Delete, 0, 0);
      closed = true;
      // When a Move point is left at the end, up to two more points and a trailing arc are
      // removed, and the figure counts as closed only if no points remain.
      if (!points.empty() && points.back().Flag == TPointFlag::Move) {
        for (int k = 0; k < 2 && !points.empty(); ++k) data->SetPoint(-2, TPointFlag::Delete, 0, 0);
        if (!points.empty() && points.back().Flag == TPointFlag::Arc) data->SetPoint(-2, TPointFlag::Delete, 0, 0);
        closed = points.empty();
      }
    }
    if (closed && points.size() >= 3) {
      const TFigurePoint first = points.front(), last = points.back();
      const double ux = last.X - first.X, uy = last.Y - first.Y;
      const double d2 = ux * ux + uy * uy;
      // The last point snaps onto the first when it lies within 10 plane units (d2 <= 100) or
      // within 16 window pixels.
      if (d2 <= 100 || d2 * scale * scale < 256) data->SetPoint(static_cast<int>(points.size()) - 1, last.Flag, first.X, first.Y);
    }
  }

  if (!closed) {
    const int count = static_cast<int>(points.size());
    // A negative index becomes its magnitude plus 2; otherwise it is the point count. Either way
    // it is capped at the count. Example: -3 gives 5, which is capped to 4 with four points.
    FigurePointIndex = FigurePointIndex < 0 ? std::abs(FigurePointIndex) + 2 : count;
    FigurePointIndex = std::min(FigurePointIndex, count);
    return false;
  }

  data->StraightenStroke();
  data->UpdateSize();
  if (arrowOption) data->LinkArrowEnds();
  // Arrow heads hidden while shaping are not kept.
  for (TObj* child : std::vector<TObj*>(figure->Children))
    if (child->Kind == kKindFigure && child->Alpha == 0) Post(TCommandCode::DeleteFromPage, child, -1);
  // The in-progress reference is cleared before the figure is finished or deleted. Hidden arrow
  // heads (alpha 0) were queued for deletion above.
  FigureInProgress = TObjRef();
  FigurePointIndex = 0;
  // A figure left with fewer than two points is queued for deletion instead of being completed.
  if (points.size() >= 2) {
    CompleteFigure(*figure, *data);
    SelectPart(figure);
  } else {
    Post(TCommandCode::DeleteFromPage, figure, -1);
  }
  BrushTarget.clear();
  Stroke.StrokeMask.clear();
  // Part quick buttons appear only when the press was not over the drawing, no closed quick kind
  // is set and the figure was kept.
  if (!PressOverDrawing && ClosedQuickKind == TQuickKind::None && points.size() >= 2)
    ShowQuickButtons(TQuickKind::Part, x, y);
  endRelease = true;
  return true;
}

// Fits the bounds to the content rectangle when it is known and not empty, then updates
// connectors, ends shaping, and saves before notifying.
void TTmExeDM::CompleteFigure(TObj& figure, TDrawObjData& data) {
  const std::optional<TRect> content = data.ContentRect();
  if (content && !content->IsEmpty()) figure.SetBoundsRect(*content, nullptr);
  figure.UpdateConnectors(nullptr);
  FigureInProgress = TObjRef();
  FigurePointIndex = 0;
  PointerMode = TPointerMode::None;
  data.Save();
  if (CommToBLinkF) {
    CommToBLinkF->NotifyPartReplace(nullptr, &figure, -1, nullptr);
    // The alpha notification passes the current alpha as its old value.
    const TOldValue old = static_cast<std::int32_t>(figure.Alpha);
    CommToBLinkF->NotifyChange(&figure, TChangeCode::Alpha, nullptr, old, -1);
  }
}
