// How the strokes into the tool plane end: the magnifier zooms into its box,
// the scissors cut or select, the bucket fills what was clicked, looped or
// lined; and the straight pens' area fill of a rectangle.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/EngineHost.h"
#include "script/CommandPosters.h"
#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"

namespace {

// Wraps PostCommand, which takes the code last; data and argument are moved in.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// Presses of up to 750 ms without movement count as clicks.
constexpr int kLongPress = 750;

// The part below the board that holds part.
TObj* TopLevelPart(TObj* part, const TObj* board) {
  while (part && part->Parent && part->Parent != board) part = part->Parent;
  // Climbs to the child of the board; returns nullptr for a null part or a chain that never
  // reaches the board.
  return part && part->Parent == board ? part : nullptr;
}

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

}  // namespace

// Release() is called first and returns the stroke's closed and straight classification. Dispatch
// then goes by magnifier mode, by scissors holding a brush target, then by the bucket pen; any
// other release only ends the tool plane.
void TTmExeDM::FinishToolPlane(const TPenSample& sample) {
  // The stroke is classified before any finisher moves or clears BrushTarget.
  const TToolPlaneStroke stroke = ToolPlane.Release(sample);
  if (Pressed.PointerMode == TPointerMode::Magnifier)
    FinishMagnifier(sample.X, sample.Y);
  else if (CurrentTool == ToolButtonCode::Scissors && !BrushTarget.empty())
    FinishScissors(sample.X, sample.Y, stroke);
  else if (CurrentPenKind() == TPenKind::Bucket)
    FinishBucket(sample.X, sample.Y, static_cast<int>(sample.Time), stroke);
}

// ---- Magnifier ----

void TTmExeDM::FinishMagnifier(double x, double y) {
  // A release over a tool button does nothing.
  if (!FrontImage || ToolButtonAt(x, y) != ToolButtonCode::None) return;
  const std::int64_t w = Pressed.StrokeBounds.Width(), h = Pressed.StrokeBounds.Height();
  BrushTarget.clear();
  const std::int64_t fw = FrontImage->Width, fh = FrontImage->Height;
  // Zooms only from the unzoomed board, and only when the box is at least 32 pixels on one side.
  if (!IsZoomed() && (w >= 32 || h >= 32) && fw > 0 && fh > 0) {
    // At most tenfold.
    const double f = std::max({static_cast<double>(w) / fw, static_cast<double>(h) / fh, 0.1});
    // f is the larger box-to-image ratio, at least 0.1. Example: a 300x100 box on a 1000x500 image
    // gives 0.3 and a 300x150 view, keeping the aspect.
    const auto vw = static_cast<std::int64_t>(fw * f), vh = static_cast<std::int64_t>(fh * f);
    const TPointD centre = WindowToBoard((Pressed.StrokeBounds.left + Pressed.StrokeBounds.right) / 2.0,
                                         (Pressed.StrokeBounds.top + Pressed.StrokeBounds.bottom) / 2.0);
    const TRect& bounds = FrontImage->Bounds;
    // The view is centred on the box, then clamped inside the bounds.
    std::int64_t left = static_cast<std::int64_t>(centre.x) - vw / 2;
    std::int64_t top = static_cast<std::int64_t>(centre.y) - vh / 2;
    // When the view is larger than the bounds, the max() pins it to the left or top edge.
    left = std::clamp<std::int64_t>(left, bounds.left, std::max<std::int64_t>(bounds.left, bounds.right - vw));
    top = std::clamp<std::int64_t>(top, bounds.top, std::max<std::int64_t>(bounds.top, bounds.bottom - vh));
    const TRect old = ViewRect;
    ViewRect = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(left + vw),
                static_cast<std::int32_t>(top + vh)};
    if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, BoardWidth, BoardHeight, nullptr, old);
    UpdateZoomState();
    PlaceToolButtons();
    InvalidateBoardRect(FrontImage->Bounds);
  }
  // A click on the whole board gives the tool back.
  if (!Pressed.Moved && !IsZoomed() && PreviousTool != ToolButtonCode::Magnifier) {
    // A click without movement on the unzoomed board hands the tool back, unless the previous tool
    // was the magnifier itself.
    SetButtonDown(ToolButtonCode::Magnifier, 0);
    SetButtonDown(PreviousTool, 1);
    SetCurrentTool(PreviousTool);
  }
}

// ---- Scissors ----

void TTmExeDM::FinishScissors(double x, double y, const TToolPlaneStroke& stroke) {
  // The classification arrives in stroke, so the mask can be moved out of BrushTarget right away.
  CutHeld.Mask = std::move(BrushTarget);
  BrushTarget.clear();
  CutHeld.Width = DrawWidth;
  CutHeld.Height = DrawHeight;
  CutHeld.Rect = Pressed.StrokeBounds;

  // A click, or a straight stroke that did not move far, selects instead of cutting.
  if (!Pressed.Moved || (stroke.Straight && !Pressed.MovedFar)) {
    // Pressing the selected part switches to the arrow tool; another top-level part becomes
    // selected. A press on empty board returns to the arrow tool.
    if (TObj* pressed = TopLevelPart(Pressed.PressPart.Get(), BoardPart)) {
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
      SetButtonDown(ToolButtonCode::Scissors, 0);
      SetCurrentTool(ToolButtonCode::Arrow);
      SetButtonDown(ToolButtonCode::Arrow, 1);
      if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
    }
    CutHeld.Mask.clear();
    return;
  }
  // Animation on the board stops before a cut command is queued.
  if (BoardPart) PartAnimation().StopPartAnimation(BoardPart, nullptr);
  // Closed loop, straight line and open stroke each post their own command; only the loop passes
  // 0.
  if (stroke.Closed)
    Post(PostedCode(TCommandPoster::ScissorsLoopClosed), nullptr, 0);
  else if (stroke.Straight)
    Post(PostedCode(TCommandPoster::ScissorsLineStraight));
  else
    Post(PostedCode(TCommandPoster::ScissorsLineOpen));
}

// ---- Bucket into the drawing ----

void TTmExeDM::FinishBucket(double x, double y, int now, const TToolPlaneStroke& stroke) {
  // Without a pen slot or a drawing buffer, the release changes nothing.
  if (!IsPenSlot(CurrentTool) || !DrawBuffer || DrawWidth <= 0 || DrawHeight <= 0) return;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  // Odd sizes 1, 3, 5 and 7 (after clamping) make the fill translucent.
  const bool translucent = (std::clamp(PenSize[slot], 0, 7) & 1) != 0;
  const std::int32_t rgb = PenColor[slot] & 0xFFFFFF;
  std::uint8_t ink = LayerInk(rgb);
  // Translucent ink keeps its low six bits with top bits 0x40, and the pen colour takes alpha 0x54
  // instead of 0xFF.
  std::uint32_t penColour = static_cast<std::uint32_t>(rgb) | 0xFF000000u;
  if (translucent) {
    ink = static_cast<std::uint8_t>((ink & 0x3F) | 0x40);
    penColour = static_cast<std::uint32_t>(rgb) | 0x54000000u;
  }
  // A click is a press without movement of at most 750 ms.
  const bool click = !Pressed.Moved && MillisecondsBetween(now, Pressed.PressTime) <= kLongPress;

  if (click) {
    BrushTarget.clear();
    const double cx = (Pressed.StrokeBounds.left + Pressed.StrokeBounds.right) / 2.0, cy = (Pressed.StrokeBounds.top + Pressed.StrokeBounds.bottom) / 2.0;
    // A click into a figure fills the figure.
    const TViewPoint at = BoardWindowMapping().Viewport().ClientToImage(cx, cy);
    TObj* hit = PartHitTest().HitTestVisibleParts(at.x, at.y, false);
    const TPointD c = BoardToPlane(WindowToBoard(cx, cy));
    const auto px = static_cast<std::int64_t>(std::floor(c.x)), py = static_cast<std::int64_t>(std::floor(c.y));
    // overInk is true when the drawing pixel under the click has alpha, so ink wins over a figure
    // below it.
    const bool overInk =
        px >= 0 && py >= 0 && px < DrawWidth && py < DrawHeight && LayerAlpha(DrawBuffer[py * DrawWidth + px]) != 0;
    // A figure with at least three points and no ink above gets its fill colour; the return skips
    // the quick buttons.
    if (auto* figure = hit && hit->Kind == kKindFigure ? hit->GetTypeData<TDrawObjData>() : nullptr;
        figure && figure->Points.size() >= 3 && !overInk) {
      figure->SetFillColor(penColour);
      return;
    }
    // Otherwise the drawing is flood-filled at the click.
    FillDrawingAt(x, y, ink, penColour, translucent);
    ShowQuickButtons(TQuickKind::PenTap, x, y);
    return;
  }

  // The plane rectangle of the stroke extends the snapshot's dirty area at the end.
  const TRect plane = WindowRectToPlane(Pressed.StrokeBounds);
  TRect painted = Pressed.StrokeBounds;
  if (!stroke.Closed) {
    BrushTarget.clear();
    // An open stroke paints with a 5-wide line brush in the chosen ink.
    Stroke.TakeLineBrush(ink, 5);
    if (stroke.Straight) {
      // Within five degrees of the axes the line lies exactly along them.
      const double a = std::atan2(Pressed.ReleasePoint.y - Pressed.PressPoint.y, Pressed.ReleasePoint.x - Pressed.PressPoint.x);
      // n counts rounded 10-degree steps; adding 2 * pi keeps it non-negative.
      const auto n = static_cast<std::int64_t>(std::floor((a + 2 * M_PI) * 18 / M_PI + 0.5));
      // Multiples of 9 steps snap to the axis. Example: 0.07 rad gives n = 36, so the angle
      // becomes 0; 0.1 rad gives 37 and keeps its angle.
      const double angle = n % 9 == 0 ? static_cast<double>(n % 36) * M_PI / 18 : a;
      const double length = std::hypot(Pressed.ReleasePoint.x - Pressed.PressPoint.x, Pressed.ReleasePoint.y - Pressed.PressPoint.y);
      // The end keeps the stroke's length along the chosen angle, rounded to whole pixels.
      const double ex = std::floor(Pressed.PressPoint.x + length * std::cos(angle) + 0.5);
      const double ey = std::floor(Pressed.PressPoint.y + length * std::sin(angle) + 0.5);
      painted = UniteRects(painted, {static_cast<std::int32_t>(std::min(ex, Pressed.ReleasePoint.x)),
                                     static_cast<std::int32_t>(std::min(ey, Pressed.ReleasePoint.y)),
                                     static_cast<std::int32_t>(std::max(ex, Pressed.ReleasePoint.x) + 1),
                                     static_cast<std::int32_t>(std::max(ey, Pressed.ReleasePoint.y) + 1)});
      // The line is stamped from the press to the snapped end in plane coordinates.
      Stroke.StampLine(BoardToPlane(WindowToBoard(Pressed.PressPoint.x, Pressed.PressPoint.y)), BoardToPlane(WindowToBoard(ex, ey)));
    } else {
      // An open stroke that is not straight inks its whole bounds, clamped to the drawing.
      const TPointD a0 = BoardToPlane(WindowToBoard(Pressed.StrokeBounds.left, Pressed.StrokeBounds.top));
      const TPointD a1 = BoardToPlane(WindowToBoard(Pressed.StrokeBounds.right, Pressed.StrokeBounds.bottom));
      const auto left = static_cast<std::int32_t>(std::clamp(a0.x, 0.0, static_cast<double>(DrawWidth)));
      const auto top = static_cast<std::int32_t>(std::clamp(a0.y, 0.0, static_cast<double>(DrawHeight)));
      const auto right = static_cast<std::int32_t>(std::clamp(a1.x, 0.0, static_cast<double>(DrawWidth)));
      const auto bottom = static_cast<std::int32_t>(std::clamp(a1.y, 0.0, static_cast<double>(DrawHeight)));
      // The trace is touched only when its buffer covers the whole drawing.
      const bool traced = StrokeTrace.size() >= static_cast<std::size_t>(DrawWidth) * static_cast<std::size_t>(DrawHeight);
      // The rectangle is noted on the trace before its pixels are set to 192.
      if (traced) StrokeTrace.Note({left, top, right, bottom}, DrawWidth, DrawHeight);
      for (std::int32_t py = top; py < bottom; ++py)
        for (std::int32_t px = left; px < right; ++px) {
          const std::int64_t i = static_cast<std::int64_t>(py) * DrawWidth + px;
          DrawBuffer[i] = ink;
          // The byte at ChangedPlaneOffset flags the pixel as changed.
          DrawBuffer[i + ChangedPlaneOffset] = 1;
          if (traced) StrokeTrace[static_cast<std::size_t>(i)] = 192;
        }
    }
  } else if (!plane.IsEmpty() && FillOutsideOfStroke(plane)) {
    // The brush's own plane cannot close the loop: each dab's soft rim
    // overwrites the line the dab before left. The traced centre line,
    // closed from the release back to the press, does.
    for (std::int32_t py = plane.top; py < plane.bottom; ++py)
      for (std::int32_t px = plane.left; px < plane.right; ++px) {
        // The loop fill runs only when the plane rectangle is not empty and
        // FillOutsideOfStroke(plane) returns true.
        const std::int64_t i = static_cast<std::int64_t>(py) * DrawWidth + px;
        // Pixels with either low trace bit set are left as they are.
        if ((StrokeTrace[static_cast<std::size_t>(i)] & 3) != 0) continue;
        DrawBuffer[i] = ink;
        DrawBuffer[i + ChangedPlaneOffset] = 1;
      }
  }
  // Every painting branch ends here with the brush target freed and the drawing marked changed.
  BrushTarget.clear();
  DrawingChanged = 1;
  // The dirty area grows by the stroke's plane rectangle.
  SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, plane);
  // The painted window area is widened in board units and then brought back to window pixels when
  // zoomed.
  InvalidateBoardRect(BucketBoardRectToWindow(BucketWindowRectToBoard(painted)));
  ReportDrawingChange(&painted, false);
  // A straight line offers the pen-tap quick buttons; other strokes offer the cut ones.
  ShowQuickButtons(stroke.Straight ? TQuickKind::PenTap : TQuickKind::Cut, x, y);
}

// Floors the top-left corner, ceils the bottom-right and widens by 2: x from 10.4 to 20.1 becomes
// 8..23.
TRect TTmExeDM::BucketWindowRectToBoard(const TRect& rect) const {
  const TPointD a = WindowToBoard(rect.left, rect.top), b = WindowToBoard(rect.right, rect.bottom);
  return {static_cast<std::int32_t>(std::floor(a.x)) - 2, static_cast<std::int32_t>(std::floor(a.y)) - 2,
          static_cast<std::int32_t>(std::ceil(b.x)) + 2, static_cast<std::int32_t>(std::ceil(b.y)) + 2};
}

// The window shows the board image's view scaled up while zoomed: a
// repaint names the window's pixels, not the board's.
TRect TTmExeDM::BucketBoardRectToWindow(const TRect& rect) const {
  // Unzoomed, or with an empty view, the rectangle is returned unchanged.
  if (!IsZoomed() || !FrontImage || ViewRect.Width() <= 0 || ViewRect.Height() <= 0) return rect;
  // Example: a 100-wide view on an 800-wide image gives zx = 8.
  const double zx = static_cast<double>(FrontImage->Width) / ViewRect.Width();
  const double zy = static_cast<double>(FrontImage->Height) / ViewRect.Height();
  // With a view starting at 200, a board left of 210 becomes window x 80; 1 is added to the far
  // edges to cover truncation.
  return {static_cast<std::int32_t>((rect.left - ViewRect.left) * zx),
          static_cast<std::int32_t>((rect.top - ViewRect.top) * zy),
          static_cast<std::int32_t>((rect.right - ViewRect.left) * zx) + 1,
          static_cast<std::int32_t>((rect.bottom - ViewRect.top) * zy) + 1};
}

// The ink arrives from the caller and may be turned into 0 here to erase.
void TTmExeDM::FillDrawingAt(double x, double y, std::uint8_t ink, std::uint32_t penColour, bool translucent) {
  const TPointD p = BoardToPlane(WindowToBoard(x, y));
  // Rounds to the nearest plane pixel; outside the drawing, pixel 0,0 and layer 0 are used and
  // nothing is filled.
  const double fx = std::floor(p.x + 0.5), fy = std::floor(p.y + 0.5);
  const bool inside = fx >= 0 && fy >= 0 && fx < DrawWidth && fy < DrawHeight;
  const auto px = static_cast<std::int32_t>(inside ? fx : 0), py = static_cast<std::int32_t>(inside ? fy : 0);
  const std::uint8_t layer = inside ? DrawBuffer[static_cast<std::int64_t>(py) * DrawWidth + px] : 0;

  // While zoomed the front image shows only the view: the fill reads the
  // whole board drawn apart.
  std::unique_ptr<TImg> board;
  // While zoomed, FillBoardImage points at the whole-board render for the duration of the fill.
  if (IsZoomed()) board = RenderWholeBoard();
  FillBoardImage = board.get();

  // The fill matches the composed colour under the pixel; outside the drawing, the pen colour.
  std::uint32_t match = inside ? ComposedColorAt(px, py) : penColour;
  // Translucent ink equal to the layer already there matches the pen colour, which leads to an
  // erase below.
  if (translucent && inside && layer == ink) match = penColour;
  // A close match erases (ink 0), except white ink 255 over a layer that is not 255.
  if (ColorsClose(match, penColour)) {
    // Filling with the colour that is there erases it.
    const bool white = ink == 255 && inside && layer != 255;
    if (!white) ink = 0;
  }
  // On ink, the board image is blanked so that only the drawing decides where the fill spreads.
  if (LayerAlpha(layer) >= 1) {
    // On ink the fill follows the drawing alone.
    if (!board) board = std::make_unique<TImg>(FrontImage ? FrontImage->Bounds : TRect{});
    board->Fill(0);
    FillBoardImage = board.get();
    // Each 2-bit level times 85 spans 0..255.
    match = static_cast<std::uint32_t>(LayerAlpha(layer)) * 85u << 24 | LayerLevel(layer, 0) * 85u << 16 |
            LayerLevel(layer, 1) * 85u << 8 | LayerLevel(layer, 2) * 85u;
  }
  // FloodFill returns the number of pixels taken.
  const std::int64_t count = inside ? FloodFill(px, py, ink, match) : 0;
  FillBoardImage = nullptr;
  // A fill that takes more than half of the drawing is a mistake: nothing
  // stays painted.
  const bool tooLarge = ink != 0 && count > static_cast<std::int64_t>(DrawWidth) * DrawHeight / 2;
  // A fill of more than half the drawing loses its mask, is reverted after the edge step, and
  // still reports its bounds if any remain.
  if (tooLarge) FillMask.clear();
  // Only opaque fills grow the mask and get the edge treatment.
  if (!translucent && !FillMask.empty()) {
    DilateFillMask(FillMask, DrawWidth, DrawHeight);
    ApplyFillEdge(FillMask, DrawWidth, DrawHeight, ink);
  }
  // The revert comes after the edge work, so nothing of the oversized fill stays painted.
  if (tooLarge) RevertToDrawSnapshot();
  // Nothing filled means nothing is marked or reported.
  if (count == 0 || FillBounds.IsEmpty()) return;
  DrawingChanged = 1;
  SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, FillBounds);
  // kx converts plane to board units: a 1200-wide board over a 600-wide drawing gives 2.
  const double kx = DrawWidth > 0 ? static_cast<double>(BoardWidth) / DrawWidth : 1;
  const double ky = DrawHeight > 0 ? static_cast<double>(BoardHeight) / DrawHeight : 1;
  TRect boardRect{static_cast<std::int32_t>(std::floor(FillBounds.left * kx)) - 2,
                  static_cast<std::int32_t>(std::floor(FillBounds.top * ky)) - 2,
                  static_cast<std::int32_t>(std::ceil(FillBounds.right * kx)) + 2,
                  static_cast<std::int32_t>(std::ceil(FillBounds.bottom * ky)) + 2};
  // The repaint and the report both use window pixels, mapped through the view while zoomed.
  const TRect window = BucketBoardRectToWindow(boardRect);
  InvalidateBoardRect(window);
  // The flag is true for an erase.
  ReportDrawingChange(&window, ink == 0);
}

// Draws the board's children into a white, centred frame at image scale and copies the pixels into
// an image with the front image's bounds. Returns nullptr without an image or a sized board.
std::unique_ptr<TImg> TTmExeDM::RenderWholeBoard() const {
  if (!FrontImage || !BoardPart || BoardPart->Width <= 0 || BoardPart->Height <= 0) return nullptr;
  // An image without pixels gives nullptr.
  auto image = std::make_unique<TImg>(FrontImage->Bounds);
  if (!image->HasPixels()) return nullptr;
  image->Fill(0xFFFFFFFFu);
  // Example: a 1000-wide image over a 500-wide board gives sx = 2.
  const double sx = static_cast<double>(FrontImage->Width) / BoardPart->Width;
  const double sy = static_cast<double>(FrontImage->Height) / BoardPart->Height;
  // The board's frame is centred on its middle; the image's starts at its
  // corner.
  TImg centred(TRect{-FrontImage->Width / 2, -FrontImage->Height / 2, FrontImage->Width - FrontImage->Width / 2,
                     FrontImage->Height - FrontImage->Height / 2});
  // When the centred image has no pixels, the plain white image is returned.
  if (!centred.HasPixels()) return image;
  centred.Fill(0xFFFFFFFFu);
  // Children are drawn around 0,0. Example: a width of 601 spans -300..301.
  BoardPart->DrawChildren(BoardPart, centred, sx, sy);
  // Both images share width and height, so one row-major copy fills the result.
  std::copy(centred.Pixels, centred.Pixels + static_cast<std::int64_t>(centred.Width) * centred.Height, image->Pixels);
  return image;
}

// ---- The straight pens' rectangle ----

void TTmExeDM::FillRectWithPen(const TRect& rect) {
  // Blends the pen's ink into a rectangle of the drawing. It needs a pen slot, a drawing buffer
  // and a sized board, and saves a snapshot first.
  if (!DrawBuffer || !FrontImage || !IsPenSlot(CurrentTool) || BoardWidth <= 0 || BoardHeight <= 0) return;
  // The window rectangle becomes the stroke bounds so that the repaint and the report below use
  // it.
  Pressed.StrokeBounds = rect;
  SaveDrawSnapshot();
  const TPointD a = BoardToPlane(WindowToBoard(rect.left, rect.top));
  const TPointD b = BoardToPlane(WindowToBoard(rect.right, rect.bottom));
  // ClampToInt keeps the conversion defined, and left never drops below 0.
  std::int32_t left = std::max(0, ClampToInt(a.x)), top = ClampToInt(a.y);
  std::int32_t right = ClampToInt(b.x), bottom = ClampToInt(b.y);
  // An empty or inverted rectangle becomes one pixel wide or high.
  if (right <= left) right = left + 1;
  if (bottom <= top) bottom = top + 1;
  // top is clamped to 0 only after the one-pixel fix, so bottom keeps its place.
  top = std::max(top, 0);
  // The far edges are capped one short of the drawing size.
  if (bottom >= DrawHeight) bottom = DrawHeight - 1;
  if (right >= DrawWidth) right = DrawWidth - 1;

  const std::size_t slot = PenSlotIndex(CurrentTool);
  // The straight-line pen weighs its ink 3; other pens weigh it 1.
  const int u = SlotPenKind(slot) == TPenKind::StraightLine ? 3 : 1;
  // The ink code comes from the pen's full colour value.
  const std::uint8_t ink = LayerCode(PenColor[slot]);
  for (std::int32_t y = top; y < bottom; ++y) {
    std::uint8_t* row = DrawBuffer + static_cast<std::int64_t>(y) * DrawWidth;
    for (std::int32_t x = left; x < right; ++x) {
      const int old = row[x];
      // The top two bits of the old pixel act as its weight.
      const int w = old >> 6;
      // The result's weight is the larger of the pen's and the old pixel's weight.
      int out = std::max(u, w) << 6;
      for (int shift = 0; shift < 6; shift += 2) {
        const int o = (old >> shift) & 3, n = (ink >> shift) & 3;
        // Each 2-bit channel is the weighted average of the old and new levels, rounded half up.
        // Example: old weight 1 at level 0, pen weight 3 at level 3 gives (0 + 9 + 2) / 4 = 2. An
        // empty old pixel (weight 0) takes the pen's level.
        out |= ((w * o + u * n + (u + w) / 2) / (u + w)) << shift;
      }
      row[x] = static_cast<std::uint8_t>(out);
      // Marks the pixel in the changed plane.
      row[x + ChangedPlaneOffset] = 1;
    }
  }
  // The drawing is marked changed even when the rectangle ended up empty.
  DrawingChanged = 1;
  // Only a non-empty rectangle grows the snapshot's dirty area.
  if (right > left && bottom > top) SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, {left, top, right, bottom});
  InvalidateBoardRect(Pressed.StrokeBounds);
  // The repaint and the report use the window rectangle stored in the stroke bounds.
  ReportDrawingChange(&Pressed.StrokeBounds, true);
}
