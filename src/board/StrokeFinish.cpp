// How a pen stroke ends on release: the text pen's rectangle, the straight
// pens' area fill, the hiding pens' region, and the gestures the other pens
// offer buttons for (a loop around something, a line drawn out and back).
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "board/ToolButtonFace.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/DrawObjData.h"
#include "parts/PenObjData.h"
#include "script/CommandPosters.h"
#include "script/RunSelection.h"

namespace {

// The command goes onto the engine's queue rather than running here, with the payload and argument
// moved in first and the code last.
void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

// The product is taken in 64 bits because the fold test squares differences of stroke coordinates,
// and the square of a large int32 difference would not fit in 32 bits.
std::int64_t Squared(std::int64_t v) { return v * v; }

}  // namespace

// A corner of the plane outside the stroke, from which a fill finds what the
// stroke does not enclose.
TIntPoint TTmExeDM::OutsideCorner(const TRect& planeBounds) const {
  // Wherever the stroke touches an edge, the fill starts from the opposite side of the plane.
  // Bounds with left 0 and top 40 give (DrawWidth - 1, 0), so the fill does not start at the edge
  // the stroke reaches.
  return {planeBounds.left < 1 ? DrawWidth - 1 : 0, planeBounds.top < 1 ? DrawHeight - 1 : 0};
}

// The stroke's centre line closed by the straight segment from the press to
// the release, with everything outside it filled from a corner: bytes whose
// low two bits stay 0 are enclosed (or on the line).
bool TTmExeDM::FillOutsideOfStroke(const TRect& planeBounds) {
  // The trace must cover the whole plane at one byte a pixel. With a shorter trace or no drawing
  // this answers false, and the caller fills nothing.
  if (!DrawBuffer || StrokeTrace.size() < static_cast<std::size_t>(DrawWidth) * static_cast<std::size_t>(DrawHeight))
    return false;
  const TPointD a = BoardToPlane(WindowToBoard(Pressed.PressPoint.x, Pressed.PressPoint.y));
  const TPointD b = BoardToPlane(WindowToBoard(Pressed.ReleasePoint.x, Pressed.ReleasePoint.y));
  // Line takes doubled coordinates, each clamped to four times the larger plane side so that a
  // release far off the plane cannot overflow the int32 cast. On a 1000 by 800 plane, an x of
  // 2500.3 doubles to 5000.6 and is held at 4000.
  const double limit = 4.0 * std::max(DrawWidth, DrawHeight);
  auto half = [limit](double v) { return static_cast<std::int32_t>(std::clamp(2 * v, -limit, limit)); };
  StrokeTrace.Line(DrawWidth, DrawHeight, half(a.x), half(a.y), half(b.x), half(b.y));
  const TIntPoint corner = OutsideCorner(planeBounds);
  // The closing segment from press to release is drawn before the fill, so the fill cannot run in
  // through the gap between the stroke's ends.
  FillEnclosure({StrokeTrace.data(), StrokeTrace.size()}, corner.x, corner.y);
  StrokeTrace.NoteEverywhere();
  return true;
}

// The stroke's points are kept for the fold test and the finishing steps, then eraser strokes are
// split from pen strokes. d2 is the truncated squared window distance from press to release: a
// release 30 right and 40 down of the press gives 2500.
void TTmExeDM::EndStroke(const TPenSample& sample, TStrokeResult stroke) {
  StrokePoints = std::move(stroke.Points);
  const double x = sample.X, y = sample.Y;
  const auto now = static_cast<int>(sample.Time);
  if (Pressed.PointerMode == TPointerMode::Eraser) {
    // An eraser click on nothing offers the arrow and the pen.
    const bool click = !Pressed.Moved && MillisecondsBetween(now, Pressed.PressTime) < 751;
    // A still eraser press drops the selection before the tap test, which needs no part selected.
    // The buttons also stay away while a quick kind was just closed, while another tool is
    // current, or while the host reports a drag.
    if (!Pressed.Moved && SelectedPart()) SelectPart(nullptr);
    if (!SelectedPart() && click && Pressed.ClosedQuickKind == TQuickKind::None && CurrentTool == ToolButtonCode::Eraser &&
        !EngineHost().Dragged())
      ShowQuickButtons(TQuickKind::ToolTap, x, y);
    return;
  }
  if (SelectedPart()) SelectPart(nullptr);
  const double dx = x - Pressed.PressPoint.x, dy = y - Pressed.PressPoint.y;
  FinishPenStroke(x, y, now, Pressed.ClosedQuickKind, static_cast<std::int64_t>(dx * dx + dy * dy), stroke);
}

// A tool that is not a pen slot ends nothing. Otherwise the slot's pen kind picks the branch: text
// pen, straight pens at size 7, hiding pens, or the gesture buttons. extent2 is the squared
// diagonal of the stroke's bounds, which the closed-loop tests compare against d2.
void TTmExeDM::FinishPenStroke(double x, double y, int now, TQuickKind closedQuickKind, std::int64_t d2,
                               const TStrokeResult& stroke) {
  const ToolButtonCode tool = CurrentTool;
  if (!IsPenSlot(tool)) return;
  const std::size_t slot = PenSlotIndex(tool);
  const TPenKind kind = SlotPenKind(slot);
  const int size = PenSize[slot];
  const std::int64_t w = Pressed.StrokeBounds.Width(), h = Pressed.StrokeBounds.Height();
  const std::int64_t extent2 = w * w + h * h;
  const int lasted = MillisecondsBetween(now, Pressed.PressTime);

  if (kind == TPenKind::TextPen) {
    // The text pen only marks where the text goes.
    LastStrokeRect = Pressed.StrokeBounds;
    // The fold test's answer is unused here, but a straight stroke still leaves StrokePoints and
    // Pressed.FoldedLineRect rewritten before the drawing snapshot is restored.
    IsFoldedStraightStroke();
    RestoreDrawSnapshot();
    // The colour fills the low 24 bits, the size clamped to 0..127 starts at bit 24, bit 31 is
    // always set, and 0x40000000 is added for a moved stroke taller than wide. Colour 0x123456 at
    // size 12, tall, packs to 0xCC123456.
    std::uint32_t packed = (static_cast<std::uint32_t>(PenColor[slot]) & 0xFFFFFF) |
                           (static_cast<std::uint32_t>(std::clamp(size, 0, 127)) << 24) | 0x80000000u;
    if (Pressed.Moved && h > w) packed |= 0x40000000u;
    // The press's part is the target unless the board is shown. In that case the part under the
    // centre of the stroke's bounds replaces it, possibly with null, and a tap that did not move
    // selects that part.
    TObj* target = Pressed.PressPart.Get();
    if (BoardPresenter().ShownBoard()) {
      const TViewPoint centre = BoardWindowMapping().Viewport().ClientToImage(
          (Pressed.StrokeBounds.left + Pressed.StrokeBounds.right) / 2.0, (Pressed.StrokeBounds.top + Pressed.StrokeBounds.bottom) / 2.0);
      target = PartHitTest().HitTestVisibleParts(centre.x, centre.y, true);
      if (target && !Pressed.Moved) SelectPart(target);
    }
    Post(PostedCode(TCommandPoster::TextPenStrokeEnded), static_cast<std::int32_t>(packed), target);
    return;
  }

  // Closed means the release lies within 48 window pixels of the press (2304 is 48 squared) and
  // closer than half the bounds' diagonal. For bounds of 100 by 60, extent2 is 13600, so a release
  // 40 away (d2 1600, times 4 is 6400) closes. An open stroke with some width fills its bounds
  // rectangle instead.
  if (IsStraightPen(kind) && size == 7) {
    const bool closed = d2 < 2304 && 4 * d2 < extent2;
    if (!closed) {
      if (w > 0) {
        IsFoldedStraightStroke();
        RestoreDrawSnapshot();
        FillRectWithPen(Pressed.StrokeBounds);
      }
      return;
    }
    // Straight-line pens blend at weight 3 and the other straight kind at 1.
    FillEnclosedArea(kind == TPenKind::StraightLine ? 3 : 1, stroke);
    return;
  }

  // Hiding pens end in FinishStroke, which posts the region, bar or line to hide.
  if (IsHidingPen(kind)) {
    FinishStroke(x, y, now, closedQuickKind, d2, stroke);
    return;
  }

  // A line drawn out and back ends near its start, so both gestures need the release near the
  // press, here within a third of the diagonal (9 * d2). A fold over a diagonal above 50 offers
  // the folded-line buttons. Otherwise, a hold of 750 ms or more over a diagonal above 48 offers
  // the cut buttons.
  if (Pressed.PressOverDrawing || Pressed.Moved) {
    if (d2 < 2304 && 9 * d2 < extent2) {
      if (IsFoldedStraightStroke() && extent2 > 2500)
        ShowQuickButtons(TQuickKind::FoldedLine, x, y);
      else if (lasted >= 750 && extent2 > 2304)
        ShowQuickButtons(TQuickKind::Cut, x, y);
    }
  } else if (lasted <= 750 && closedQuickKind == TQuickKind::None && Pressed.CursorAtPress != "CURTMERAA") {
    // A tap of 750 ms or less that neither moved nor started over the drawing offers the pen's
    // buttons. It does not when a quick kind was just closed or when the press showed that named
    // cursor.
    ShowQuickButtons(TQuickKind::PenTap, x, y);
  }
}

// The straight pens of the area size fill what a closed stroke encloses,
// blending the pen's colour (weight m) into the drawing below.
void TTmExeDM::FillEnclosedArea(int m, const TStrokeResult& stroke) {
  // The window bounds are mapped to plane pixels, and an empty rectangle or a failed fill leaves
  // the drawing untouched.
  const TRect plane = WindowRectToPlane(Pressed.StrokeBounds);
  if (plane.IsEmpty() || !FillOutsideOfStroke(plane)) return;
  const std::uint8_t ink = stroke.Colour;
  const std::vector<std::uint8_t>& blended = stroke.Blended;
  for (std::int32_t y = plane.top; y < plane.bottom; ++y) {
    const std::int64_t row = static_cast<std::int64_t>(y) * DrawWidth;
    for (std::int32_t x = plane.left; x < plane.right; ++x) {
      const std::int64_t i = row + x;
      // Bytes the fill reached (low bits set) lie outside. Bytes the stroke already blended are
      // also skipped, so the loop adds no second coat.
      if ((StrokeTrace[static_cast<std::size_t>(i)] & 3) != 0) continue;
      if (!blended.empty() && blended[static_cast<std::size_t>(i)] != 0) continue;
      // Each drawing byte holds a weight in its top two bits and three 2-bit channels below. The
      // new weight is the larger of the old weight and m, and each channel is the rounded weighted
      // mean of old and ink. With a = 1, channel 0, ink 3 and m = 3, the channel is (2 + 0 + 9) /
      // 4 = 2 at weight 3. As passed above m is 1 or 3, so a + m is never 0.
      const int old = DrawBuffer[i];
      const int a = old >> 6;
      int out = std::max(a, m) << 6;
      for (int shift = 0; shift < 6; shift += 2) {
        const int c = (old >> shift) & 3, f = (ink >> shift) & 3;
        out |= (((a + m) / 2 + a * c + m * f) / (a + m)) << shift;
      }
      // Only bytes that change are written, and each one gets its mark in the changed plane,
      // ChangedPlaneOffset bytes further on.
      if (out != old) {
        DrawBuffer[i] = static_cast<std::uint8_t>(out);
        DrawBuffer[i + ChangedPlaneOffset] = 1;
      }
    }
  }
  // The flags, the snapshot dirty area, the repaint and the change report are done once for the
  // whole fill, not per byte.
  DrawingChanged = 1;
  SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, plane);
  InvalidateBoardRect(Pressed.StrokeBounds);
  ReportDrawingChange(&Pressed.StrokeBounds, false);
}

// A still press only restores the snapshot; as a tap under 751 ms with no quick kind just closed,
// it also saves the snapshot again and offers the pen's buttons. A moved stroke posts a bar, a
// closed loop or an open line to hide, each with argument 3.
void TTmExeDM::FinishStroke(double x, double y, int now, TQuickKind closedQuickKind, std::int64_t d2,
                            const TStrokeResult& stroke) {
  const ToolButtonCode tool = CurrentTool;
  if (!IsPenSlot(tool)) return;
  const std::size_t slot = PenSlotIndex(tool);
  if (!Pressed.Moved) {
    IsFoldedStraightStroke();
    RestoreDrawSnapshot();
    if (MillisecondsBetween(now, Pressed.PressTime) < 751 && closedQuickKind == TQuickKind::None) {
      SaveDrawSnapshot();
      ShowQuickButtons(TQuickKind::PenTap, x, y);
    }
    return;
  }

  // The pen width across the bar in board pixels.
  double width = PenWidth(tool);
  // When zoomed, the width grows by the zoom: a width of 4 with an 800-pixel front image over a
  // 400-pixel view becomes 8. wx and wy then carry it from plane to board pixels, and are 0 when
  // the plane has no size.
  if (IsZoomed() && ViewRect.Width() > 0) width = width * FrontImage->Width / ViewRect.Width();
  const std::int32_t wx = DrawWidth > 0 ? static_cast<std::int32_t>(BoardWidth * width / DrawWidth) : 0;
  const std::int32_t wy = DrawHeight > 0 ? static_cast<std::int32_t>(BoardHeight * width / DrawHeight) : 0;
  const std::int64_t w = Pressed.StrokeBounds.Width(), h = Pressed.StrokeBounds.Height();

  // A pen whose second options byte is set hides a bar through the press point. The bar is a strip
  // 2 * wx wide across the stroke's height when the stroke ran chisel-horizontal, and otherwise 2
  // * wy tall across its width.
  if ((PenOptions[slot] >> 8) & 0xFF) {
    TRect bar = Pressed.StrokeBounds;
    const auto px = static_cast<std::int32_t>(Pressed.PressPoint.x), py = static_cast<std::int32_t>(Pressed.PressPoint.y);
    if (stroke.ChiselHorizontal)
      bar = {px - wx, bar.top, px + wx, bar.bottom};
    else
      bar = {bar.left, py - wy, bar.right, py + wy};
    IsFoldedStraightStroke();
    RestoreDrawSnapshot();
    CutHeld.Rect = bar;
    Post(PostedCode(TCommandPoster::HidingPenLoopClosed), nullptr, 3);
    return;
  }
  // This is the same closed test as the straight pens use. The mask is kept only when the fill
  // worked, while the rectangle is always the bounds widened by the pen on each side.
  if (d2 < 2304 && 4 * d2 < w * w + h * h) {
    const TRect plane = WindowRectToPlane(Pressed.StrokeBounds);
    if (FillOutsideOfStroke(plane)) {
      // The region to hide: enclosed bytes get bit 7; the trace's own marks
      // keep only their low bits where the fill reached.
      CutHeld.Mask.assign(StrokeTrace.data(), StrokeTrace.data() + StrokeTrace.size());
      // Worked bytes: 0 becomes 0x80; 0x11 is outside and above 15, so it becomes 0x10; 2 stays 2.
      for (std::uint8_t& byte : CutHeld.Mask) {
        std::uint8_t v = byte;
        if ((v & 3) == 0) v |= 0x80;
        if (v > 15) v &= static_cast<std::uint8_t>(~3);
        byte = v;
      }
      CutHeld.Width = DrawWidth;
      CutHeld.Height = DrawHeight;
    }
    IsFoldedStraightStroke();
    RestoreDrawSnapshot();
    CutHeld.Rect = {Pressed.StrokeBounds.left - wx, Pressed.StrokeBounds.top - wy, Pressed.StrokeBounds.right + wx, Pressed.StrokeBounds.bottom + wy};
    Post(PostedCode(TCommandPoster::HidingPenLoopClosed), nullptr, 3);
    return;
  }
  IsFoldedStraightStroke();
  RestoreDrawSnapshot();
  CutHeld.Rect = Pressed.StrokeBounds;
  Post(PostedCode(TCommandPoster::HidingPenLineOpen), nullptr, 3);
}

// StrokePoints is a flat x, y list. The point farthest from the first fixes the line, and every
// point must lie within a tenth of that length of it, measured as truncated perpendicular
// distance, so a stroke reaching 200 pixels may stray 20. Fewer than two points, or no point away
// from the start, answers false. On success StrokePoints holds the start, the far end and a
// trailing 0, and Pressed.FoldedLineRect holds the two points.
bool TTmExeDM::IsFoldedStraightStroke() {
  const std::size_t count = StrokePoints.size();
  if (count < 4) return false;
  const std::int64_t sx = StrokePoints[0], sy = StrokePoints[1];
  std::int64_t best = 0, fx = sx, fy = sy;
  for (std::size_t i = 2; i + 1 < count; i += 2) {
    const std::int64_t d = Squared(StrokePoints[i] - sx) + Squared(StrokePoints[i + 1] - sy);
    if (d > best) {
      best = d;
      fx = StrokePoints[i];
      fy = StrokePoints[i + 1];
    }
  }
  if (best == 0) return false;
  const double length = std::sqrt(static_cast<double>(best));
  for (std::size_t i = 2; i + 1 < count; i += 2) {
    const double cross = static_cast<double>((StrokePoints[i] - sx) * -(fy - sy) + (StrokePoints[i + 1] - sy) * (fx - sx));
    if (std::abs(std::trunc(cross / length)) > 10 * length * 0.01) return false;
  }
  StrokePoints = {static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), static_cast<std::int32_t>(fx),
                  static_cast<std::int32_t>(fy), 0};
  Pressed.FoldedLineRect = {static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy), static_cast<std::int32_t>(fx),
                    static_cast<std::int32_t>(fy)};
  return true;
}

// A figure is made from LinePoints on the board's current page, with a hidden pen child giving its
// stroke. The width doubles when the plane is no wider than the board, and the pen's scale is
// width / 32, so a width of 4 doubled to 8 gives 0.25.
void TTmExeDM::FoldedLineToFigure() {
  if (LinePoints.size() <= 2 || !BoardPart || !IsPenSlot(CurrentTool)) return;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  double w = PenWidth(CurrentTool);
  if (DrawWidth <= BoardWidth) w *= 2;

  TObj* figure = new TObj(BoardPart, "Draw", kKindFigure, BoardPart->CurPage);
  figure->RunFlags |= kRunShown;
  figure->MouseFlags = static_cast<std::uint8_t>((figure->MouseFlags & 0xF0) | 4);
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  pen->ScaleX = pen->ScaleY = w * 0.03125;
  if (SlotPenKind(slot) == TPenKind::Marker) pen->Alpha = 128;
  // Its state on the figure's page holds its width: a turn of the figure
  // away and back takes it from there.
  TakePlacement(*pen->GetPageState(0), pen);
  if (auto* data = pen->GetTypeData<TPenObjData>()) {
    // The colour keeps the slot's RGB with the top byte forced to 0xFF.
    data->Color = (static_cast<std::uint32_t>(PenColor[slot]) & 0xFFFFFF) | 0xFF000000u;
    data->Style = 0;
    data->Save();
  }
  // The pen gives the figure its stroke; it is not shown itself.
  pen->RunFlags = static_cast<std::uint8_t>(pen->RunFlags & ~kRunShown);

  auto* data = figure->GetTypeData<TDrawObjData>();
  std::vector<std::int32_t> line = LinePoints;
  std::int32_t type = 0;
  // An odd count carries a type at its end, as the fold test leaves a 0 there. An arrow is built
  // only from exactly two points.
  if (line.size() % 2 == 1) {
    type = line.back();
    line.pop_back();
  }
  if (data && line.size() == 4) data->BuildPartArrow({line[0], line[1], line[2], line[3]}, DrawWidth, DrawHeight, type);
  if (data) data->Save();
  figure->SetChangeFlags(figure->ChangeFlags | kChangedAll);
  // The figure is reported with nothing standing before it.
  if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, figure, -1, nullptr);
}

// A part holds more than drawing when it sits below another part, or when its current page has an
// unlocked figure or any child kind other than pen, paint or figure. Null, parentless, or no
// states answer false, and so do locked figures, pens and paints alone.
bool TTmExeDM::HasNonDrawingContent(TObj* part) {
  if (!part || !part->Parent) return false;
  if (part->Parent != part->Root) return true;
  const TStateList* states = part->StatesOf(part->CurPage);
  if (!states || states->empty()) return false;
  for (const auto& state : *states) {
    const TObj* child = state->Child;
    if (!child) continue;
    if (child->Kind == kKindFigure && !child->Lock) return true;
    if (child->Kind != kKindPen && child->Kind != kKindPaint && child->Kind != kKindFigure) return true;
  }
  return false;
}

void TTmExeDM::SetUndoRedoState(bool undo, bool redo) {
  // Nothing is redrawn when neither state changes.
  if (undo == ToolBarShown.UndoAvailable && redo == ToolBarShown.RedoAvailable) return;
  ToolBarShown.UndoAvailable = undo;
  ToolBarShown.RedoAvailable = redo;
  // The faces show the two states: they are drawn again, and only they (the
  // first change of a stroke makes undo possible; drawing the whole bar then
  // would hold up that move of the pen).
  if (!BoardPart || !WindowState().EditorMode() || WindowState().PlayOnly() || !RenderUndoRedoFaces(*this))
    RenderToolButtons();
  // Both buttons are invalidated whichever way the faces were drawn.
  InvalidateToolButton(ToolButtonCode::Undo);
  InvalidateToolButton(ToolButtonCode::Redo);
}
