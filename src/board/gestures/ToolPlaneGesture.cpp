// The strokes into the tool plane: the magnifier, the scissors and the
// bucket. Their endings decide from the stroke's geometry whether the user
// zoomed, clicked, closed a loop or drew a line.
#include "board/gestures/ToolPlaneGesture.h"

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
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"

namespace {


// The queue takes the data and the argument first and the code last.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// Milliseconds: a bucket release that has not moved within this time of its press counts as a
// click.
constexpr int kLongPress = 750;

// The part below the board that holds part.
TObj* TopLevelPart(TObj* part, const TObj* board) {
  while (part && part->Parent && part->Parent != board) part = part->Parent;
  // Gives null when the parent chain ends without reaching the board, or when part is null.
  return part && part->Parent == board ? part : nullptr;
}

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

}  // namespace

// ---- Press, move and release ----

void TToolPlaneGesture::Press(const TPenSample&) {
  TTmExeDM& e = Engine;
  if (e.CurrentTool == ToolButtonCode::Magnifier) {
    // The brush target is made only when not zoomed, so a zoomed magnifier press (its target
    // emptied by the last release) pans in Move instead of drawing.
    if (!e.IsZoomed()) ClearBrushTarget();
    e.PointerMode = TPointerMode::Magnifier;
  } else {
    ClearBrushTarget();
    e.PointerMode = TPointerMode::Scissors;
  }
  // Every tool-plane press starts the stroke, whichever finish the release later picks.
  e.Stroke.PressToolPlane(e.HighResolutionDrawing != 0);
}

void TToolPlaneGesture::Move(const TPenSample& sample) {
  if (!Engine.BrushTarget.empty())
    Engine.Stroke.Move(sample);
  else if (Engine.PointerMode == TPointerMode::Magnifier)
    PanView(sample.X, sample.Y);
}

// The order matters: magnifier mode wins, scissors need a traced target, and the bucket is chosen
// by the pen kind alone.
void TToolPlaneGesture::Release(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  if (e.PointerMode == TPointerMode::Magnifier)
    FinishMagnifier(sample.X, sample.Y);
  else if (e.CurrentTool == ToolButtonCode::Scissors && !e.BrushTarget.empty())
    FinishScissors(sample.X, sample.Y);
  else if (e.CurrentPenKind() == TPenKind::Bucket)
    FinishBucket(sample.X, sample.Y, static_cast<int>(sample.Time));
}


bool TToolPlaneGesture::StrokeIsClosed() const {
  const TTmExeDM& e = Engine;
  const double dx = e.ReleasePoint.x - e.PressPoint.x, dy = e.ReleasePoint.y - e.PressPoint.y;
  const auto d2 = static_cast<std::int64_t>(dx * dx + dy * dy);
  const std::int64_t w = e.StrokeBounds.Width(), h = e.StrokeBounds.Height();
  // 2304 is 48 squared: the ends must lie within 48 pixels, and the gap must be under half the
  // diagonal of the stroke's bounds. A 30-pixel gap closes a 100×60 stroke (3600 < 13600) but not
  // a 40×20 one (3600 > 2000).
  return d2 < 2304 && 4 * d2 < w * w + h * h;
}

bool TToolPlaneGesture::StrokeIsStraight(bool scaled) const {
  const TTmExeDM& e = Engine;
  if (e.BrushTarget.empty() || e.DrawWidth <= 0 || e.DrawHeight <= 0 || !e.FrontImage || e.FrontImage->Width <= 0) return false;
  const TPointD p = e.BoardToPlane(e.WindowToBoard(e.PressPoint.x, e.PressPoint.y));
  const TPointD r = e.BoardToPlane(e.WindowToBoard(e.ReleasePoint.x, e.ReleasePoint.y));
  const double ex = p.x - r.x, ey = p.y - r.y;
  // The angle is 0 for a stroke whose ends meet in the plane.
  const double a = std::abs(ex) <= 1e-10 && std::abs(ey) <= 1e-10 ? 0 : std::atan2(ey, ex);
  const double wx = e.ReleasePoint.x - e.PressPoint.x, wy = e.ReleasePoint.y - e.PressPoint.y;
  // The tolerance grows with the window length; a 200-pixel stroke gets trunc(40 + 8) = 48. With
  // scaled, it is multiplied by the view width over the front image width.
  double t = std::trunc(std::sqrt(std::trunc(wx * wx + wy * wy)) * 0.2 + 8);
  if (scaled) t *= static_cast<double>(e.ViewRect.Width()) / e.FrontImage->Width;
  const double s = std::sin(a), c = std::cos(a);
  const TRect area = e.WindowRectToPlane(e.StrokeBounds);
  // Every centre-line pixel (192 or more) within the stroke's bounds must lie within t of the line
  // through the press point at angle a, measured across it. A single pixel outside makes the
  // stroke not straight.
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = e.BrushTarget.data() + static_cast<std::int64_t>(y) * e.DrawWidth;
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (row[x] >= 192 && std::abs(std::trunc(-s * (x - p.x) + c * (y - p.y))) > t) return false;
  }
  return true;
}

// ---- Magnifier ----

void TToolPlaneGesture::FinishMagnifier(double x, double y) {
  TTmExeDM& e = Engine;
  // A release on a tool button neither zooms nor gives the tool back.
  if (!e.FrontImage || e.ToolButtonAt(x, y) != ToolButtonCode::None) return;
  const std::int64_t w = e.StrokeBounds.Width(), h = e.StrokeBounds.Height();
  e.BrushTarget.clear();
  const std::int64_t fw = e.FrontImage->Width, fh = e.FrontImage->Height;
  if (!e.IsZoomed() && (w >= 32 || h >= 32) && fw > 0 && fh > 0) {
    // At most tenfold.
    const double f = std::max({static_cast<double>(w) / fw, static_cast<double>(h) / fh, 0.1});
    const auto vw = static_cast<std::int64_t>(fw * f), vh = static_cast<std::int64_t>(fh * f);
    const TPointD centre = e.WindowToBoard((e.StrokeBounds.left + e.StrokeBounds.right) / 2.0,
                                         (e.StrokeBounds.top + e.StrokeBounds.bottom) / 2.0);
    const TRect& bounds = e.FrontImage->Bounds;
    std::int64_t left = static_cast<std::int64_t>(centre.x) - vw / 2;
    std::int64_t top = static_cast<std::int64_t>(centre.y) - vh / 2;
    // The view is centred on the stroke and then kept inside the image bounds; a view wider than
    // the bounds sticks to their left edge.
    left = std::clamp<std::int64_t>(left, bounds.left, std::max<std::int64_t>(bounds.left, bounds.right - vw));
    top = std::clamp<std::int64_t>(top, bounds.top, std::max<std::int64_t>(bounds.top, bounds.bottom - vh));
    const TRect old = e.ViewRect;
    e.ViewRect = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(left + vw),
                static_cast<std::int32_t>(top + vh)};
    // The link is told the new view together with the old one.
    if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(e.ViewRect, e.BoardWidth, e.BoardHeight, nullptr, old);
    e.UpdateZoomState();
    e.PlaceToolButtons();
    e.InvalidateBoardRect(e.FrontImage->Bounds);
  }
  // A click on the whole board gives the tool back.
  if (!e.Moved && !e.IsZoomed() && e.PreviousTool != ToolButtonCode::Magnifier) {
    e.SetButtonDown(ToolButtonCode::Magnifier, 0);
    e.SetButtonDown(e.PreviousTool, 1);
    e.SetCurrentTool(e.PreviousTool);
  }
}

// ---- Scissors ----

void TToolPlaneGesture::FinishScissors(double x, double y) {
  TTmExeDM& e = Engine;
  // Both tests read BrushTarget, so they run before the trace is moved into CutMask.
  const bool closed = StrokeIsClosed();
  const bool straight = !closed && StrokeIsStraight(true);
  e.CutMask = std::move(e.BrushTarget);
  // Leaves the moved-from target in a defined empty state.
  e.BrushTarget.clear();
  e.CutMaskWidth = e.DrawWidth;
  e.CutMaskHeight = e.DrawHeight;
  e.CutRect = e.StrokeBounds;

  // A click, or a short straight line, is a tap. A tap on the selected part switches to the arrow,
  // a tap on another part selects it, and a tap on empty board goes back to the arrow; in every
  // tap case the cut mask is dropped.
  if (!e.Moved || (straight && !e.MovedFar)) {
    if (TObj* pressed = TopLevelPart(e.PressPart.Get(), e.BoardPart)) {
      if (pressed == SelectedPart()) {
        e.SetButtonDown(ToolButtonCode::Scissors, 0);
        e.SetButtonDown(ToolButtonCode::Arrow, 1);
        e.SetCurrentTool(ToolButtonCode::Arrow);
      } else {
        SelectPart(pressed);
      }
      e.SaveDrawSnapshot();
      e.ShowQuickButtons(TQuickKind::Part, x, y);
    } else {
      e.SetButtonDown(ToolButtonCode::Scissors, 0);
      e.SetCurrentTool(ToolButtonCode::Arrow);
      e.SetButtonDown(ToolButtonCode::Arrow, 1);
      if (e.FrontImage) e.InvalidateBoardRect(e.FrontImage->Bounds);
    }
    e.CutMask.clear();
    return;
  }
  // The board's animation is stopped before the cut command is queued.
  if (e.BoardPart) PartAnimation().StopPartAnimation(e.BoardPart, nullptr);
  if (closed)
    Post(PostedCode(TCommandPoster::ScissorsLoopClosed), nullptr, 0);
  else if (straight)
    Post(PostedCode(TCommandPoster::ScissorsLineStraight));
  else
    Post(PostedCode(TCommandPoster::ScissorsLineOpen));
}

// ---- Bucket into the drawing ----

void TToolPlaneGesture::FinishBucket(double x, double y, int now) {
  TTmExeDM& e = Engine;
  if (!IsPenSlot(e.CurrentTool) || !e.DrawBuffer || e.DrawWidth <= 0 || e.DrawHeight <= 0) return;
  const std::size_t slot = PenSlotIndex(e.CurrentTool);
  // Pen sizes are clamped to 0..7, and the odd ones are translucent.
  const bool translucent = (std::clamp(e.PenSize[slot], 0, 7) & 1) != 0;
  const std::int32_t rgb = e.PenColor[slot] & 0xFFFFFF;
  e.Stroke.BrushInk = e.LayerCode(rgb);
  std::uint32_t penColour = static_cast<std::uint32_t>(rgb) | 0xFF000000u;
  if (translucent) {
    // Translucent ink keeps the low six bits of its layer code with 0x40 set, and its pen colour
    // has alpha 0x54.
    e.Stroke.BrushInk = (e.Stroke.BrushInk & 0x3F) | 0x40;
    penColour = static_cast<std::uint32_t>(rgb) | 0x54000000u;
  }
  const bool closed = StrokeIsClosed();
  const bool straight = !closed && StrokeIsStraight(false);
  // MillisecondsBetween takes the int time taken from the sample at release.
  const bool click = !e.Moved && MillisecondsBetween(now, e.PressTime) <= kLongPress;

  if (click) {
    e.BrushTarget.clear();
    const double cx = (e.StrokeBounds.left + e.StrokeBounds.right) / 2.0, cy = (e.StrokeBounds.top + e.StrokeBounds.bottom) / 2.0;
    // A click into a figure fills the figure.
    const TViewPoint at = BoardWindowMapping().Viewport().ClientToImage(cx, cy);
    TObj* hit = PartHitTest().HitTestVisibleParts(at.x, at.y, false);
    const TPointD c = e.BoardToPlane(e.WindowToBoard(cx, cy));
    const auto px = static_cast<std::int64_t>(std::floor(c.x)), py = static_cast<std::int64_t>(std::floor(c.y));
    const bool overInk =
        px >= 0 && py >= 0 && px < e.DrawWidth && py < e.DrawHeight && LayerAlpha(e.DrawBuffer[py * e.DrawWidth + px]) != 0;
    // A figure is filled only when it has at least three points and the plane pixel under the
    // click holds no ink; otherwise the drawing is flood-filled.
    if (auto* figure = hit && hit->Kind == kKindFigure ? hit->GetTypeData<TDrawObjData>() : nullptr;
        figure && figure->Points.size() >= 3 && !overInk) {
      figure->SetFillColor(penColour);
      return;
    }
    FillDrawingAt(x, y, penColour, translucent);
    e.ShowQuickButtons(TQuickKind::PenTap, x, y);
    return;
  }

  const TRect plane = e.WindowRectToPlane(e.StrokeBounds);
  TRect painted = e.StrokeBounds;
  if (!closed) {
    e.BrushTarget.clear();
    e.Stroke.SetBrushWidth(5);
    e.Stroke.BrushColor = static_cast<std::uint8_t>((e.Stroke.BrushInk & 0x3F) | 0x40);
    if (straight) {
      // Within five degrees of the axes the line lies exactly along them.
      const double a = std::atan2(e.ReleasePoint.y - e.PressPoint.y, e.ReleasePoint.x - e.PressPoint.x);
      // The angle is counted in 10-degree steps, offset by 36 steps to keep it positive. n % 9 ==
      // 0 means within 5 degrees of an axis. For example, 0.07 rad gives floor(36.40 + 0.5) = 36,
      // which snaps to 0; 0.1 rad gives 37, which does not snap.
      const auto n = static_cast<std::int64_t>(std::floor((a + 2 * M_PI) * 18 / M_PI + 0.5));
      const double angle = n % 9 == 0 ? static_cast<double>(n % 36) * M_PI / 18 : a;
      const double length = std::hypot(e.ReleasePoint.x - e.PressPoint.x, e.ReleasePoint.y - e.PressPoint.y);
      // The end keeps the stroke's length along the snapped angle, rounded to whole pixels.
      const double ex = std::floor(e.PressPoint.x + length * std::cos(angle) + 0.5);
      const double ey = std::floor(e.PressPoint.y + length * std::sin(angle) + 0.5);
      // The painted area grows to cover both the snapped end and the real release point.
      painted = UniteRects(painted, {static_cast<std::int32_t>(std::min(ex, e.ReleasePoint.x)),
                                     static_cast<std::int32_t>(std::min(ey, e.ReleasePoint.y)),
                                     static_cast<std::int32_t>(std::max(ex, e.ReleasePoint.x) + 1),
                                     static_cast<std::int32_t>(std::max(ey, e.ReleasePoint.y) + 1)});
      const TPointD a0 = e.BoardToPlane(e.WindowToBoard(e.PressPoint.x, e.PressPoint.y));
      const TPointD a1 = e.BoardToPlane(e.WindowToBoard(ex, ey));
      const double limit = 4.0 * std::max(e.DrawWidth, e.DrawHeight);
      // Plane points become half pixels, clamped to twice the plane's larger side each way so the
      // int32 conversion stays defined.
      auto half = [limit](double v) { return static_cast<std::int32_t>(std::clamp(2 * v, -limit, limit)); };
      e.Stroke.DrawPenLine(half(a0.x), half(a0.y), half(a1.x), half(a1.y));
    } else {
      const TPointD a0 = e.BoardToPlane(e.WindowToBoard(e.StrokeBounds.left, e.StrokeBounds.top));
      const TPointD a1 = e.BoardToPlane(e.WindowToBoard(e.StrokeBounds.right, e.StrokeBounds.bottom));
      // The stroke's bounds, mapped into the plane and clamped to it, are filled with the ink.
      const auto left = static_cast<std::int32_t>(std::clamp(a0.x, 0.0, static_cast<double>(e.DrawWidth)));
      const auto top = static_cast<std::int32_t>(std::clamp(a0.y, 0.0, static_cast<double>(e.DrawHeight)));
      const auto right = static_cast<std::int32_t>(std::clamp(a1.x, 0.0, static_cast<double>(e.DrawWidth)));
      const auto bottom = static_cast<std::int32_t>(std::clamp(a1.y, 0.0, static_cast<double>(e.DrawHeight)));
      // The trace is kept in step only when it covers the whole plane.
      const bool traced = e.Stroke.StrokeTrace.size() >= static_cast<std::size_t>(e.DrawWidth) * static_cast<std::size_t>(e.DrawHeight);
      if (traced) e.Stroke.NoteTraced({left, top, right, bottom});
      for (std::int32_t py = top; py < bottom; ++py)
        for (std::int32_t px = left; px < right; ++px) {
          const std::int64_t i = static_cast<std::int64_t>(py) * e.DrawWidth + px;
          e.DrawBuffer[i] = static_cast<std::uint8_t>(e.Stroke.BrushInk);
          e.DrawBuffer[i + e.ChangedPlaneOffset] = 1;
          if (traced) e.Stroke.StrokeTrace[static_cast<std::size_t>(i)] = 192;
        }
    }
  } else if (!plane.IsEmpty() && e.FillOutsideOfStroke(plane)) {
    // The brush's own plane cannot close the loop: each dab's soft rim
    // overwrites the line the dab before left. The traced centre line,
    // closed from the release back to the press, does.
    for (std::int32_t py = plane.top; py < plane.bottom; ++py)
      for (std::int32_t px = plane.left; px < plane.right; ++px) {
        const std::int64_t i = static_cast<std::int64_t>(py) * e.DrawWidth + px;
        // Pixels whose trace byte has either low bit set are skipped; the rest of the rectangle
        // takes the ink.
        if ((e.Stroke.StrokeTrace[static_cast<std::size_t>(i)] & 3) != 0) continue;
        e.DrawBuffer[i] = static_cast<std::uint8_t>(e.Stroke.BrushInk);
        e.DrawBuffer[i + e.ChangedPlaneOffset] = 1;
      }
  }
  // Every non-click ending clears the target, widens the snapshot's dirty area and repaints what
  // was painted.
  e.BrushTarget.clear();
  e.DrawingChanged = 1;
  e.SnapshotDirtyRect = UniteRects(e.SnapshotDirtyRect, plane);
  e.InvalidateBoardRect(WindowRectToBoard(painted));
  e.ReportDrawingChange(&painted, false);
  e.ShowQuickButtons(straight ? TQuickKind::PenTap : TQuickKind::Cut, x, y);
}

TRect TToolPlaneGesture::WindowRectToBoard(const TRect& rect) const {
  const TTmExeDM& e = Engine;
  const TPointD a = e.WindowToBoard(rect.left, rect.top), b = e.WindowToBoard(rect.right, rect.bottom);
  // A margin of 2 is added after floor and ceil. Board points (10.4, 5) to (20.2, 9.9) give (8, 3,
  // 23, 12).
  return {static_cast<std::int32_t>(std::floor(a.x)) - 2, static_cast<std::int32_t>(std::floor(a.y)) - 2,
          static_cast<std::int32_t>(std::ceil(b.x)) + 2, static_cast<std::int32_t>(std::ceil(b.y)) + 2};
}

void TToolPlaneGesture::FillDrawingAt(double x, double y, std::uint32_t penColour, bool translucent) {
  TTmExeDM& e = Engine;
  const TPointD p = e.BoardToPlane(e.WindowToBoard(x, y));
  const double fx = std::floor(p.x + 0.5), fy = std::floor(p.y + 0.5);
  const bool inside = fx >= 0 && fy >= 0 && fx < e.DrawWidth && fy < e.DrawHeight;
  // A point outside the plane reads as layer 0 at (0, 0) and is never flood-filled (count stays
  // 0).
  const auto px = static_cast<std::int32_t>(inside ? fx : 0), py = static_cast<std::int32_t>(inside ? fy : 0);
  const std::uint8_t layer = inside ? e.DrawBuffer[static_cast<std::int64_t>(py) * e.DrawWidth + px] : 0;

  // While zoomed the front image shows only the view: the fill reads the
  // whole board drawn apart.
  std::unique_ptr<TImg> board;
  // FillBoardImage points at this image only during the fill and is reset before board is
  // destroyed.
  if (e.IsZoomed()) board = RenderWholeBoard();
  e.FillBoardImage = board.get();

  std::uint32_t match = inside ? e.ComposedColorAt(px, py) : penColour;
  // Translucent ink over its own layer code matches the pen colour, so it falls into the erase
  // case below.
  if (translucent && inside && layer == static_cast<std::uint8_t>(e.Stroke.BrushInk)) match = penColour;
  if (e.ColorsClose(match, penColour)) {
    // Filling with the colour that is there erases it.
    const bool white = e.Stroke.BrushInk == 255 && inside && layer != 255;
    if (!white) e.Stroke.BrushInk = 0;
  }
  if (LayerAlpha(layer) >= 1) {
    // On ink the fill follows the drawing alone.
    if (!board) board = std::make_unique<TImg>(e.FrontImage ? e.FrontImage->Bounds : TRect{});
    board->Fill(0);
    e.FillBoardImage = board.get();
    // Each two-bit level times 85 spans 0..255: 3 gives 255 and 2 gives 170.
    match = static_cast<std::uint32_t>(LayerAlpha(layer)) * 85u << 24 | LayerLevel(layer, 0) * 85u << 16 |
            LayerLevel(layer, 1) * 85u << 8 | LayerLevel(layer, 2) * 85u;
  }
  const std::uint8_t ink = static_cast<std::uint8_t>(e.Stroke.BrushInk);
  const std::int64_t count = inside ? e.FloodFill(px, py, ink, match) : 0;
  e.FillBoardImage = nullptr;
  // A fill that takes more than half of the drawing is a mistake: nothing
  // stays painted.
  const bool tooLarge = ink != 0 && count > static_cast<std::int64_t>(e.DrawWidth) * e.DrawHeight / 2;
  if (tooLarge) e.FillMask.clear();
  // Only opaque fills get their mask widened and their edge applied.
  if (!translucent && !e.FillMask.empty()) {
    e.DilateFillMask(e.FillMask, e.DrawWidth, e.DrawHeight);
    e.ApplyFillEdge(e.FillMask, e.DrawWidth, e.DrawHeight, ink);
  }
  if (tooLarge) e.RevertToDrawSnapshot();
  if (count == 0 || e.FillBounds.IsEmpty()) return;
  e.DrawingChanged = 1;
  e.SnapshotDirtyRect = UniteRects(e.SnapshotDirtyRect, e.FillBounds);
  // Plane to board: with DrawWidth 500 and BoardWidth 1000, kx is 2, so a fill starting at plane
  // 10 repaints from board 18.
  const double kx = e.DrawWidth > 0 ? static_cast<double>(e.BoardWidth) / e.DrawWidth : 1;
  const double ky = e.DrawHeight > 0 ? static_cast<double>(e.BoardHeight) / e.DrawHeight : 1;
  TRect boardRect{static_cast<std::int32_t>(std::floor(e.FillBounds.left * kx)) - 2,
                  static_cast<std::int32_t>(std::floor(e.FillBounds.top * ky)) - 2,
                  static_cast<std::int32_t>(std::ceil(e.FillBounds.right * kx)) + 2,
                  static_cast<std::int32_t>(std::ceil(e.FillBounds.bottom * ky)) + 2};
  e.InvalidateBoardRect(boardRect);
  TRect window = boardRect;
  // When zoomed, the reported area is mapped from the board into the window through the view, with
  // 1 added on the far edges.
  if (e.IsZoomed() && e.FrontImage && e.ViewRect.Width() > 0 && e.ViewRect.Height() > 0) {
    const double zx = static_cast<double>(e.FrontImage->Width) / e.ViewRect.Width();
    const double zy = static_cast<double>(e.FrontImage->Height) / e.ViewRect.Height();
    window = {static_cast<std::int32_t>((boardRect.left - e.ViewRect.left) * zx),
              static_cast<std::int32_t>((boardRect.top - e.ViewRect.top) * zy),
              static_cast<std::int32_t>((boardRect.right - e.ViewRect.left) * zx) + 1,
              static_cast<std::int32_t>((boardRect.bottom - e.ViewRect.top) * zy) + 1};
  }
  e.ReportDrawingChange(&window, ink == 0);
}

std::unique_ptr<TImg> TToolPlaneGesture::RenderWholeBoard() const {
  const TTmExeDM& e = Engine;
  // Gives null when there is no image or board to draw; an empty centred image leaves the result
  // plain white.
  if (!e.FrontImage || !e.BoardPart || e.BoardPart->Width <= 0 || e.BoardPart->Height <= 0) return nullptr;
  auto image = std::make_unique<TImg>(e.FrontImage->Bounds);
  if (!image->HasPixels()) return nullptr;
  image->Fill(0xFFFFFFFFu);
  const double sx = static_cast<double>(e.FrontImage->Width) / e.BoardPart->Width;
  const double sy = static_cast<double>(e.FrontImage->Height) / e.BoardPart->Height;
  // The board's frame is centred on its middle; the image's starts at its
  // corner.
  TImg centred(TRect{-e.FrontImage->Width / 2, -e.FrontImage->Height / 2, e.FrontImage->Width - e.FrontImage->Width / 2,
                     e.FrontImage->Height - e.FrontImage->Height / 2});
  if (!centred.HasPixels()) return image;
  centred.Fill(0xFFFFFFFFu);
  // The children are drawn at the front image's scale over the board's size, then copied over as
  // one block of Width × Height pixels.
  e.BoardPart->DrawChildren(e.BoardPart, centred, sx, sy);
  std::copy(centred.Pixels, centred.Pixels + static_cast<std::int64_t>(centred.Width) * centred.Height,
            image->Pixels);
  return image;
}

// ---- The pan of a zoomed view, the plane and the rectangle fill ----

void TToolPlaneGesture::PanView(double x, double y) {
  TTmExeDM& e = Engine;
  if (!e.IsZoomed() || e.BoardWidth <= 0 || e.BoardHeight <= 0) return;
  const double rx = static_cast<double>(e.ViewRect.Width()) / e.BoardWidth;
  const double ry = static_cast<double>(e.ViewRect.Height()) / e.BoardHeight;
  // The view moves against the drag, scaled by view size over board size, and always from the view
  // at the press. For example, with a board 1000 wide and a view 400 wide (rx 0.4), a leftward
  // drag of 300 moves the view 120 to the right.
  std::int64_t dx = static_cast<std::int64_t>(std::trunc(std::trunc(e.PressPoint.x - x) * rx));
  std::int64_t dy = static_cast<std::int64_t>(std::trunc(std::trunc(e.PressPoint.y - y) * ry));
  const TRect& v = e.ViewRectAtPress;
  // Keeps the view inside the board: a view from 200 to 600 on a board 1000 wide can move between
  // -200 and 400.
  dx = std::clamp<std::int64_t>(dx, -v.left, e.BoardWidth - std::int64_t{v.right});
  dy = std::clamp<std::int64_t>(dy, -v.top, e.BoardHeight - std::int64_t{v.bottom});
  const TRect moved{static_cast<std::int32_t>(v.left + dx), static_cast<std::int32_t>(v.top + dy),
                    static_cast<std::int32_t>(v.right + dx), static_cast<std::int32_t>(v.bottom + dy)};
  if (moved != e.ViewRect) {
    // The new view is only marked pending here; nothing applies it in this method.
    e.PendingViewRect = moved;
    e.ViewMovePending = true;
    e.InvalidateBoardRect(e.FrontImage->Bounds);
  }
}


void TToolPlaneGesture::ClearBrushTarget() {
  TTmExeDM& e = Engine;
  if (e.DrawWidth <= 0 || e.DrawHeight <= 0) {
    e.BrushTarget.clear();
    return;
  }
  // Zeroed and sized from the plane; an absent plane leaves the target empty.
  e.BrushTarget.assign(2 * static_cast<std::size_t>(e.DrawHeight + 2) * static_cast<std::size_t>(e.DrawWidth) + 4, 0);
}

void TToolPlaneGesture::FillRectWithPen(const TRect& rect) {
  TTmExeDM& e = Engine;
  if (!e.DrawBuffer || !e.FrontImage || !IsPenSlot(e.CurrentTool) || e.BoardWidth <= 0 || e.BoardHeight <= 0)
    return;
  e.StrokeBounds = rect;
  e.Stroke.BrushWidth = e.PenWidth(e.CurrentTool);
  // The snapshot is taken before any pixel is painted.
  e.SaveDrawSnapshot();
  const TPointD a = e.BoardToPlane(e.WindowToBoard(rect.left, rect.top));
  const TPointD b = e.BoardToPlane(e.WindowToBoard(rect.right, rect.bottom));
  // Each side covers at least one pixel. Left and top are not below 0; right and bottom are capped
  // at DrawWidth - 1 and DrawHeight - 1.
  std::int32_t left = std::max(0, ClampToInt(a.x)), top = ClampToInt(a.y);
  std::int32_t right = ClampToInt(b.x), bottom = ClampToInt(b.y);
  if (right <= left) right = left + 1;
  if (bottom <= top) bottom = top + 1;
  top = std::max(top, 0);
  if (bottom >= e.DrawHeight) bottom = e.DrawHeight - 1;
  if (right >= e.DrawWidth) right = e.DrawWidth - 1;

  const std::size_t slot = PenSlotIndex(e.CurrentTool);
  // A straight-line pen weighs 3 against the pixel's own weight, any other pen weighs 1; u is
  // never 0, so u + w never divides by zero.
  const int u = e.SlotPenKind(slot) == TPenKind::StraightLine ? 3 : 1;
  const std::uint8_t ink = e.LayerCode(e.PenColor[slot]);
  for (std::int32_t y = top; y < bottom; ++y) {
    std::uint8_t* row = e.DrawBuffer + static_cast<std::int64_t>(y) * e.DrawWidth;
    for (std::int32_t x = left; x < right; ++x) {
      const int old = row[x];
      // Each byte holds a weight in its top two bits and three two-bit levels below. Every level
      // becomes the rounded weighted average. For example, an old level 3 of weight 1 and an ink
      // level 1 of weight 1 give (3 + 1 + 1) / 2 = 2.
      const int w = old >> 6;
      int out = std::max(u, w) << 6;
      for (int shift = 0; shift < 6; shift += 2) {
        const int o = (old >> shift) & 3, n = (ink >> shift) & 3;
        out |= ((w * o + u * n + (u + w) / 2) / (u + w)) << shift;
      }
      row[x] = static_cast<std::uint8_t>(out);
      // Each painted pixel is flagged in the changed plane that follows the drawing.
      row[x + e.ChangedPlaneOffset] = 1;
    }
  }
  e.DrawingChanged = 1;
  if (right > left && bottom > top) e.SnapshotDirtyRect = UniteRects(e.SnapshotDirtyRect, {left, top, right, bottom});
  e.InvalidateBoardRect(e.StrokeBounds);
  e.ReportDrawingChange(&e.StrokeBounds, true);
}
