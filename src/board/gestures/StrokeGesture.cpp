// The pen and eraser stroke: its brush, its segments, the drop pen's ink and
// the stroke's ending.
#include "board/gestures/StrokeGesture.h"

#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "script/RunSelection.h"

namespace {

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when none of it
// lies inside.
bool ClipSegment(TTmExeDM::TPointD& a, TTmExeDM::TPointD& b, double left, double top, double right,
                 double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const TTmExeDM::TPointD start = a;
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

}  // namespace

// ---- Press ----

void TStrokeGesture::Press(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const ToolButtonCode tool = e.CurrentTool;
  const TPenKind kind = e.CurrentPenKind();
  const bool pen = IsPenMode(e.PointerMode);
  // The stroke starts at the sample.
  e.PressPoint = {sample.X, sample.Y};
  e.LastPoint = e.WindowToBoard(sample.X, sample.Y);
  StrokeWidthFrom = StrokeWidthTo = 0;
  if (pen) {
    BrushWidth = e.PenWidth(tool);
    BrushInk = TTmExeDM::LayerCode(e.PenColor[PenSlotIndex(tool)]);
    if (e.HideCursorWhileOperating)
      e.WindowCursor = "CURPOINT";
    else if ((kind >= TPenKind::Pen && kind <= TPenKind::HidingPen) || kind == TPenKind::Drop ||
             kind == TPenKind::SilhouettePen)
      e.WindowCursor = "CURMARKER1";
  } else {
    BrushWidth = e.PenWidth(ToolButtonCode::Eraser);
    BrushInk = 0;
    e.WindowCursor = "CURTMERA1";
  }

  const double w = BrushWidth;
  if (w < 1) {
    BrushBox = 3;
    BrushR2 = BrushInnerR2 = BrushHalfR2 = 0;
  } else {
    BrushBox = static_cast<std::int32_t>(w + 2);
    BrushR2 = w * w;
    BrushInnerR2 = (w - 1) * (w - 1);
    BrushHalfR2 = (w - 0.5) * (w - 0.5);
  }

  if (pen) {
    BrushColor = static_cast<std::uint8_t>((BrushInk & 0x3F) | 0x40);
    StrokeMask.clear();
    if (kind == TPenKind::Marker || IsStraightPen(kind) || IsHidingPen(kind)) {
      if (kind == TPenKind::StraightLine) BrushColor |= 0xC0;
      BrushInnerR2 = BrushHalfR2 = -1;
      if (e.DrawWidth > 0 && e.DrawHeight > 0)
        StrokeMask.assign(static_cast<std::size_t>(e.DrawHeight + 2) * static_cast<std::size_t>(e.DrawWidth), 0);
    }
  } else {
    BrushColor = 0;
    BrushInnerR2 = BrushHalfR2 = BrushR2;
    e.PenARGB = 0;
  }
}

void TStrokeGesture::PressToolPlane(bool highResolution) {
  StrokeWidthFrom = StrokeWidthTo = 0;
  const double w = highResolution ? 5 : 3;
  BrushWidth = w;
  BrushBox = static_cast<std::int32_t>(w + 2);
  BrushR2 = w * w;
  BrushInnerR2 = BrushHalfR2 = highResolution ? (w - 3) * (w - 3) : (w - 2) * (w - 2);
  BrushInk = 0xC0;
  BrushColor = 0x70;
}

// ---- Move ----

void TStrokeGesture::Move(const TPenSample& sample) {
  TakeWidth(sample);
  DrawSegment(sample.X, sample.Y, sample.X - Engine.PressPoint.x, sample.Y - Engine.PressPoint.y);
}

void TStrokeGesture::TakeWidth(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const ToolButtonCode tool = e.CurrentTool;
  if (!IsPenSlot(tool)) {
    StrokeWidthFrom = StrokeWidthTo = 0;
    return;
  }
  const TPenKind kind = e.CurrentPenKind();
  const double w0 = e.PenWidth(tool) * 1.5;
  bool widthSet = false;
  double w = 0;
  if (sample.Buttons != 0 && BrushWidth != -1) {
    const bool pressure = PressureSign >= 0 && sample.Pressure != -1;
    if (kind == TPenKind::Pen && pressure) {
      w = sample.Pressure * w0 / 4096;
      widthSet = true;
    } else if (kind == TPenKind::Drop) {
      if (pressure) {
        w = sample.Pressure * w0 / 4096;
      } else {
        UpdateInkDynamics(static_cast<int>(sample.X), static_cast<int>(sample.Y), sample.Time, static_cast<int>(w0));
        w = InkEnergy * w0 / 4096;
      }
      widthSet = true;
    }
  }
  if (widthSet) {
    SetBrushWidth(w);
    StrokeWidthFrom = StrokeWidthTo;
    StrokeWidthTo = w;
  } else {
    StrokeWidthFrom = StrokeWidthTo = 0;
  }
}

void TStrokeGesture::DrawSegment(double x, double y, double dx, double dy) {
  TTmExeDM& e = Engine;
  if (!e.DrawBuffer || e.DrawWidth <= 0 || e.DrawHeight <= 0 || e.BoardWidth <= 0 || e.BoardHeight <= 0) return;
  TTmExeDM::TPointD b = e.WindowToBoard(x, y);

  if (UsesAreaStamp()) {
    const bool vertical = std::abs(std::trunc(dx)) < std::abs(std::trunc(dy));
    if (vertical != (ChiselHorizontal != 0)) {
      ChiselHorizontal = vertical;
      e.RevertToDrawSnapshot();
      std::fill(StrokeMask.begin(), StrokeMask.end(), std::uint8_t{0});
      e.LastPoint = e.WindowToBoard(e.PressPoint.x, e.PressPoint.y);
      const std::int32_t px = ClampToInt(e.PressPoint.x), py = ClampToInt(e.PressPoint.y);
      e.StrokeBounds = {px, py, px, py};
    }
    if (ChiselHorizontal)
      b.x = e.LastPoint.x;
    else
      b.y = e.LastPoint.y;
  }

  e.DrawingChanged = 1;
  const TTmExeDM::TPointD p = e.BoardToPlane(b), l = e.BoardToPlane(e.LastPoint);
  // Only the part of the segment near the plane can draw: clipped there, its
  // half-pixel coordinates stay small.
  TTmExeDM::TPointD from = l, to = p;
  const double reach = std::max(BrushBox, 0) + 2.0;
  if (ClipSegment(from, to, -reach, -reach, e.DrawWidth + reach, e.DrawHeight + reach))
    DrawPenLine(static_cast<std::int32_t>(std::trunc(2 * from.x)), static_cast<std::int32_t>(std::trunc(2 * from.y)),
                static_cast<std::int32_t>(std::trunc(2 * to.x)), static_cast<std::int32_t>(std::trunc(2 * to.y)));
  const double limit = 4.0 * std::max(e.DrawWidth, e.DrawHeight) + 64;
  if (IsPenMode(e.PointerMode)) {
    auto tenth = [limit](double v) { return static_cast<std::int32_t>(std::trunc(std::clamp(10 * v, -5 * limit, 5 * limit))); };
    StrokePoints.push_back(tenth(p.x));
    StrokePoints.push_back(tenth(p.y));
  }

  // The snapshot copies what changed since the last one: the segment in plane
  // pixels with the brush around it.
  const std::int32_t box = std::max(BrushBox, 0) + 1;
  const TRect planeSegment = IntersectRects(
      {ClampToInt(std::floor(std::min(l.x, p.x))) - box, ClampToInt(std::floor(std::min(l.y, p.y))) - box,
       ClampToInt(std::ceil(std::max(l.x, p.x))) + box + 1, ClampToInt(std::ceil(std::max(l.y, p.y))) + box + 1},
      {0, 0, e.DrawWidth, e.DrawHeight});
  e.SnapshotDirtyRect = UniteRects(e.SnapshotDirtyRect, planeSegment);

  const std::int64_t growX = std::int64_t{BrushBox} * e.BoardWidth / e.DrawWidth + 2;
  const std::int64_t growY = std::int64_t{BrushBox} * e.BoardHeight / e.DrawHeight + 2;
  TRect area{ClampToInt(std::min(e.LastPoint.x, b.x) - growX), ClampToInt(std::min(e.LastPoint.y, b.y) - growY),
             ClampToInt(std::max(e.LastPoint.x, b.x) + growX), ClampToInt(std::max(e.LastPoint.y, b.y) + growY)};
  area = IntersectRects(area, {0, 0, e.BoardWidth, e.BoardHeight});
  if (!area.IsEmpty()) {
    const TRect& view = e.ViewRect;
    if (e.IsZoomed() && view.Width() > 0 && view.Height() > 0) {
      const double zx = static_cast<double>(e.FrontImage->Width) / view.Width();
      const double zy = static_cast<double>(e.FrontImage->Height) / view.Height();
      area = {ClampToInt((area.left - view.left) * zx), ClampToInt((area.top - view.top) * zy),
              ClampToInt((area.right - view.left) * zx), ClampToInt((area.bottom - view.top) * zy)};
    }
    e.InvalidateBoardRect(area);
    if (e.BrushTarget.empty()) e.CollectDrawingChange(area);
  }
  e.LastPoint = b;
}

// ---- Release ----

void TStrokeGesture::Release(const TPenSample& sample) {
  TTmExeDM& e = Engine;
  const double x = sample.X, y = sample.Y;
  const auto now = static_cast<int>(sample.Time);
  if (e.PointerMode == TPointerMode::Eraser) {
    // An eraser click on nothing offers the arrow and the pen.
    const bool click = !e.Moved && MillisecondsBetween(now, e.PressTime) < 751;
    if (!e.Moved && SelectedPart()) SelectPart(nullptr);
    if (!SelectedPart() && click && e.ClosedQuickKind == TQuickKind::None &&
        e.CurrentTool == ToolButtonCode::Eraser && !EngineHost().Dragged())
      e.ShowQuickButtons(TQuickKind::ToolTap, x, y);
    return;
  }
  if (SelectedPart()) SelectPart(nullptr);
  const double dx = x - e.PressPoint.x, dy = y - e.PressPoint.y;
  e.FinishPenStroke(x, y, now, e.ClosedQuickKind, static_cast<std::int64_t>(dx * dx + dy * dy));
}

// ---- The drop pen's ink ----

void TStrokeGesture::ResetInkDynamics(int x, int y, std::uint32_t time) {
  InkEnergy = 0;
  InkLastPos = {x, y};
  InkVelocity = {};
  InkSpeed = 0;
  InkLastTime = time;
}

void TStrokeGesture::UpdateInkDynamics(int x, int y, std::uint32_t time, int width) {
  const std::uint32_t dt = time - InkLastTime;
  const std::int64_t ddx = std::int64_t{x} - InkLastPos.x, ddy = std::int64_t{y} - InkLastPos.y;
  const std::int64_t d2 = ddx * ddx + ddy * ddy;
  if (dt < 10 || (dt < 25 && d2 < 256)) return;
  if (width < 1) width = 1;
  InkLastTime = time;
  InkEnergy = static_cast<int>(std::min<std::int64_t>(4096, InkEnergy + (std::int64_t{dt} * 50 / 1000) * 2048 / width));
  const std::int64_t idt = dt;
  InkVelocity.x = static_cast<int>((ddx * 250 / idt + InkVelocity.x) / 2);
  InkVelocity.y = static_cast<int>((ddy * 250 / idt + InkVelocity.y) / 2);
  InkLastPos = {x, y};
  if (d2 < 100) return;
  const std::int64_t dist = static_cast<std::int64_t>(std::sqrt(static_cast<double>(d2)));
  std::int64_t v = dist * 250 / idt;
  if ((v - InkSpeed) * width > dist * 10) v = InkSpeed + dist * 10 / width;
  const std::int64_t a = (InkSpeed + v) / 2;
  InkSpeed = static_cast<int>(v);
  const std::int64_t cap = std::max<std::int64_t>(0, 4096 - a * 4096 / 200);
  InkEnergy = static_cast<int>(std::min<std::int64_t>(InkEnergy, cap));
}

void TStrokeGesture::RunInkTail(double x, double y, std::uint32_t time) {
  InkLastTime = time;
  if (InkEnergy <= 0 || !IsPenSlot(Engine.CurrentTool)) return;
  // A step that refills the energy would keep the tail going: it thins out
  // over at most 16 steps.
  for (int step = 0; step < 16 && InkEnergy > 0; ++step) {
    y += InkVelocity.y / 32;
    x += InkVelocity.x / 32;
    Engine.PointerMove(TPenSample::Now(std::trunc(x), std::trunc(y), 1), nullptr);
    InkEnergy -= 256;
  }
}
