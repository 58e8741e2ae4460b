// The pen and eraser stroke: its brush, its segments, the drop pen's ink and
// the stroke's record of points.
#include "board/gestures/StrokeGesture.h"

#include <algorithm>
#include <cmath>

#include "board/gestures/DirtySink.h"
#include "board/gestures/DrawingLayer.h"
#include "board/gestures/StrokeTrace.h"

namespace {

// A board-sized double as an int32 without undefined conversion.
std::int32_t ClampToInt(double v) { return static_cast<std::int32_t>(std::clamp(v, -1e9, 1e9)); }

// Cuts the segment a-b to the rectangle (Liang-Barsky); false when none of it
// lies inside.
bool ClipSegment(TPointD& a, TPointD& b, double left, double top, double right, double bottom) {
  // t0 and t1 bound the kept part as fractions of the way from a to b. An edge with p < 0 is
  // entered through and raises t0; any other edge is left through and lowers t1.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // When the segment is parallel to this edge, it lies wholly outside if q is negative;
    // otherwise the edge sets no limit.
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
  const TPointD start = a;
  // For example, with a (-10,5), b (10,5) and left 0: p[0] = -20 and q[0] = -10, so t0 = 0.5 and a
  // becomes (0,5).
  a = {start.x + t0 * dx, start.y + t0 * dy};
  b = {start.x + t1 * dx, start.y + t1 * dy};
  return true;
}

}  // namespace

// ---- Press ----

void TStrokeGesture::Begin(const TPenSample& sample, const TPenSettings& pen, bool erase, bool keepsPoints,
                           TDrawingLayer& layer, TDirtySink& sink) {
  Pen = pen;
  Erase = erase;
  KeepsPoints = keepsPoints;
  Layer = &layer;
  Sink = &sink;
  // Pressure is used only when the pen's option asks for it; TakeWidth checks the sign.
  PressureSign = pen.WidthFollowsPressure() ? 1 : -1;
  PressPoint = {sample.X, sample.Y};
  LastPoint = layer.Mapping().WindowToBoard(sample.X, sample.Y);
  Points.clear();
  // Every press restarts the drop pen's ink, so no energy carries over from an earlier stroke.
  ResetInk(sample);
  Brush.SetPen(pen);
  // Zero segment widths and a cleared blend mask leave nothing of the last stroke. Press or
  // PressToolPlane then sets the shape and the ink.
  Brush.SetSegmentWidths(0, 0);
  Brush.ClearBlendMask();
}

void TStrokeGesture::Press(const TPenSample& sample, const TPenSettings& pen, bool erase, TDrawingLayer& layer,
                           TDirtySink& sink) {
  Begin(sample, pen, erase, !erase, layer, sink);
  const double w = erase ? pen.EraserWidth : pen.Width;
  const std::uint8_t ink = erase ? 0 : pen.Ink();
  // A press thinner than a pixel draws nothing until a width is taken.
  if (w < 1)
    Brush.SetShape(3, 0, 0, 0);
  else
    Brush.SetShape(static_cast<std::int32_t>(w + 2), w * w, (w - 1) * (w - 1), (w - 0.5) * (w - 0.5));
  if (erase) {
    Brush.SetInk(0, 0);
    // The eraser has no soft edge.
    Brush.SetShape(Brush.Box(), Brush.R2(), Brush.R2(), Brush.R2());
    return;
  }
  // The colour keeps the ink's low six bits and sets bit 6: ink 0x85 gives 0x45. The straight-line
  // pen also sets the top two bits.
  std::uint8_t colour = static_cast<std::uint8_t>((ink & 0x3F) | 0x40);
  const TPenKind kind = pen.Kind;
  if (kind == TPenKind::Marker || IsStraightPen(kind) || IsHidingPen(kind)) {
    if (kind == TPenKind::StraightLine) colour |= 0xC0;
    // Every pixel is blended once, all of it at the pen's weight.
    Brush.SetShape(Brush.Box(), Brush.R2(), -1, -1);
    const TLayerPlane drawing = layer.Drawing();
    if (drawing.Width > 0 && drawing.Height > 0)
      Brush.StartBlendMask(static_cast<std::size_t>(drawing.Height + 2) * static_cast<std::size_t>(drawing.Width));
  }
  Brush.SetInk(ink, colour);
}

void TStrokeGesture::PressToolPlane(const TPenSample& sample, const TPenSettings& pen, bool highResolution,
                                    TDrawingLayer& layer, TDirtySink& sink) {
  Begin(sample, pen, false, false, layer, sink);
  // The high-resolution brush is 5 wide with inner radius squared 4; the other is 3 wide with 1.
  const double w = highResolution ? 5 : 3;
  const double inner = highResolution ? (w - 3) * (w - 3) : (w - 2) * (w - 2);
  Brush.SetShape(static_cast<std::int32_t>(w + 2), w * w, inner, inner);
  Brush.SetInk(0xC0, 0x70);
}

// ---- Move ----

bool TStrokeGesture::Move(const TPenSample& sample) {
  if (!Layer) return false;
  TakeWidth(sample);
  // The travel from the press, not from the last point, decides which way an area-stamp bar lies.
  return DrawSegment(sample.X, sample.Y, sample.X - PressPoint.x, sample.Y - PressPoint.y);
}

void TStrokeGesture::TakeWidth(const TPenSample& sample) {
  if (!Pen.IsPen()) {
    Brush.SetSegmentWidths(0, 0);
    return;
  }
  // Full pressure (4096) gives 1.5 times the pen's width. At width 4, w0 is 6, and pressure 2048
  // gives 3.
  const double w0 = Pen.Width * 1.5;
  bool widthSet = false;
  double w = 0;
  if (sample.Buttons != 0) {
    // Pressure counts only when the pen follows it and the sample reports one; -1 means none was
    // reported.
    const bool pressure = PressureSign >= 0 && sample.Pressure != -1;
    if (Pen.Kind == TPenKind::Pen && pressure) {
      w = sample.Pressure * w0 / 4096;
      widthSet = true;
    } else if (Pen.Kind == TPenKind::Drop) {
      if (pressure) {
        w = sample.Pressure * w0 / 4096;
      } else {
        // Without pressure, the drop pen's width comes from its ink energy. UpdateInk refills that
        // energy over time and caps it by speed.
        UpdateInk(static_cast<int>(sample.X), static_cast<int>(sample.Y), sample.Time, static_cast<int>(w0));
        w = Energy * w0 / 4096;
      }
      widthSet = true;
    }
  }
  if (widthSet) {
    Brush.SetWidth(w);
    Brush.ContinueWidth(w);
  } else {
    // Other pens, and samples taken with no button held, set both segment widths to 0.
    Brush.SetSegmentWidths(0, 0);
  }
}

bool TStrokeGesture::DrawSegment(double x, double y, double dx, double dy) {
  const TLayerMapping map = Layer->Mapping();
  const TLayerPlane drawing = Layer->Drawing();
  // With an empty plane or board there is nothing to map onto, so nothing is drawn and no restart
  // is reported.
  if (drawing.IsEmpty() || map.BoardWidth <= 0 || map.BoardHeight <= 0) return false;
  TPointD b = map.WindowToBoard(x, y);

  bool restarted = false;
  if (Pen.UsesAreaStamp()) {
    // Only whole pixels of travel count. Because the test is strict, equal travel on both axes
    // counts as horizontal.
    const bool vertical = std::abs(std::trunc(dx)) < std::abs(std::trunc(dy));
    // The bar lies across the travel: vertical travel keeps a horizontal bar. A mismatch means the
    // travel changed axis.
    if (vertical != Brush.ChiselHorizontal()) {
      // The bar turned: the stroke so far goes, and it starts again at the
      // press with the bar across the way it now goes.
      Brush.SetChisel(vertical);
      Layer->RevertToSnapshot();
      Brush.ZeroBlendMask();
      LastPoint = map.WindowToBoard(PressPoint.x, PressPoint.y);
      restarted = true;
    }
    // A horizontal bar moves only vertically, so x is pinned to the last point; a vertical bar
    // pins y instead.
    if (Brush.ChiselHorizontal())
      b.x = LastPoint.x;
    else
      b.y = LastPoint.y;
  }

  const TPointD p = map.BoardToPlane(b), l = map.BoardToPlane(LastPoint);
  const std::int32_t box = Brush.Box();
  // Only the part of the segment near the plane can draw: clipped there, its
  // half-pixel coordinates stay small.
  TPointD from = l, to = p;
  // Anything further than the brush box plus two pixels outside the plane cannot touch it.
  const double reach = std::max(box, 0) + 2.0;
  const TLayerPlane target = Layer->BrushPlane();
  // DrawLine takes half-pixel coordinates, so a plane x of 10.3 becomes 20.
  if (ClipSegment(from, to, -reach, -reach, drawing.Width + reach, drawing.Height + reach))
    Brush.DrawLine(target, &Layer->Trace(), static_cast<std::int32_t>(std::trunc(2 * from.x)),
                   static_cast<std::int32_t>(std::trunc(2 * from.y)), static_cast<std::int32_t>(std::trunc(2 * to.x)),
                   static_cast<std::int32_t>(std::trunc(2 * to.y)));
  if (KeepsPoints) {
    // Points are tenths of plane pixels, clamped so they fit an int32. A plane of 1000 gives a
    // limit of 4064 and tenths within ±20320.
    const double limit = 4.0 * std::max(drawing.Width, drawing.Height) + 64;
    auto tenth = [limit](double v) { return static_cast<std::int32_t>(std::trunc(std::clamp(10 * v, -5 * limit, 5 * limit))); };
    Points.push_back(tenth(p.x));
    Points.push_back(tenth(p.y));
  }

  // The snapshot copies what changed since the last one: the segment in plane
  // pixels with the brush around it.
  const std::int32_t margin = std::max(box, 0) + 1;
  // For example, l (10.2,5) and p (20.7,8) with box 3 give margin 4 and the rectangle 6,1 to 26,13
  // before the clip.
  Sink->PlaneWritten(IntersectRects(
      {ClampToInt(std::floor(std::min(l.x, p.x))) - margin, ClampToInt(std::floor(std::min(l.y, p.y))) - margin,
       ClampToInt(std::ceil(std::max(l.x, p.x))) + margin + 1, ClampToInt(std::ceil(std::max(l.y, p.y))) + margin + 1},
      {0, 0, drawing.Width, drawing.Height}));

  // This is the brush box in board units plus 2: box 3 on a board of 2000 over a plane of 1000
  // gives 8.
  const std::int64_t growX = std::int64_t{box} * map.BoardWidth / drawing.Width + 2;
  const std::int64_t growY = std::int64_t{box} * map.BoardHeight / drawing.Height + 2;
  TRect area{ClampToInt(std::min(LastPoint.x, b.x) - growX), ClampToInt(std::min(LastPoint.y, b.y) - growY),
             ClampToInt(std::max(LastPoint.x, b.x) + growX), ClampToInt(std::max(LastPoint.y, b.y) + growY)};
  area = IntersectRects(area, {0, 0, map.BoardWidth, map.BoardHeight});
  if (!area.IsEmpty()) {
    const TRect& view = map.View;
    // Zoomed, the board area is shifted by View's origin and scaled to image pixels. Unzoomed,
    // board units already are window pixels.
    if (map.IsZoomed() && view.Width() > 0 && view.Height() > 0) {
      const double zx = static_cast<double>(map.ImageWidth) / view.Width();
      const double zy = static_cast<double>(map.ImageHeight) / view.Height();
      area = {ClampToInt((area.left - view.left) * zx), ClampToInt((area.top - view.top) * zy),
              ClampToInt((area.right - view.left) * zx), ClampToInt((area.bottom - view.top) * zy)};
    }
    Sink->Repaint(area);
    // Tool-plane strokes are repainted but never reported as a change to the drawing.
    if (!target.ToolPlane) Sink->DrawingChanged(area);
  }
  // After a restart, LastPoint is set to the new end, so the next segment continues from there.
  LastPoint = b;
  return restarted;
}

void TStrokeGesture::ContinueFrom(double x, double y) {
  if (Layer) LastPoint = Layer->Mapping().WindowToBoard(x, y);
}

void TStrokeGesture::PlaneChanged(std::size_t bytes) {
  // Only strokes that blend each pixel once have a mask to restart; the others ignore the size.
  if (Brush.HasBlendMask()) Brush.StartBlendMask(bytes);
}

void TStrokeGesture::TakeLineBrush(std::uint8_t ink, double width) {
  // This is the same colour rule as a pen's press: the ink's low six bits with bit 6 set.
  Brush.SetInk(ink, static_cast<std::uint8_t>((ink & 0x3F) | 0x40));
  Brush.SetWidth(width);
}

void TStrokeGesture::StampLine(const TPointD& from, const TPointD& to) {
  if (!Layer) return;
  const TLayerPlane drawing = Layer->Drawing();
  // Half-pixel coordinates are clamped to four times the plane's larger side, so they fit the
  // brush's int32 arguments.
  const double limit = 4.0 * std::max(drawing.Width, drawing.Height);
  auto half = [limit](double v) { return static_cast<std::int32_t>(std::clamp(2 * v, -limit, limit)); };
  Brush.DrawLine(Layer->BrushPlane(), &Layer->Trace(), half(from.x), half(from.y), half(to.x), half(to.y));
}

// ---- Release ----

TStrokeResult TStrokeGesture::Release() {
  TStrokeResult result;
  // The moved-from vector is cleared, so the gesture starts its next stroke with no points.
  result.Points = std::move(Points);
  Points.clear();
  result.Blended = Brush.TakeBlendMask();
  result.Colour = Brush.Colour();
  result.ChiselHorizontal = Brush.ChiselHorizontal();
  // A pen's stroke ends with the pen's own width, whatever the pressure
  // last made of it.
  if (!Erase && Pen.IsPen()) Brush.SetWidth(Pen.Width);
  return result;
}

// ---- The drop pen's ink ----

void TStrokeGesture::ResetInk(const TPenSample& sample) {
  Energy = 0;
  InkLastPos = {static_cast<int>(sample.X), static_cast<int>(sample.Y)};
  InkVelocity = {};
  InkSpeed = 0;
  InkLastTime = sample.Time;
}

void TStrokeGesture::UpdateInk(int x, int y, std::uint32_t time, int width) {
  // The unsigned subtraction keeps dt right even when the time counter wraps.
  const std::uint32_t dt = time - InkLastTime;
  const std::int64_t ddx = std::int64_t{x} - InkLastPos.x, ddy = std::int64_t{y} - InkLastPos.y;
  const std::int64_t d2 = ddx * ddx + ddy * ddy;
  // Samples under 10 ms apart, or under 25 ms apart and under 16 pixels away, are ignored. Their
  // time and position are not taken.
  if (dt < 10 || (dt < 25 && d2 < 256)) return;
  if (width < 1) width = 1;
  InkLastTime = time;
  // Energy refills with time and thinner pens fill faster: 100 ms at width 10 adds 5*2048/10 =
  // 1024, up to 4096.
  Energy = static_cast<int>(std::min<std::int64_t>(4096, Energy + (std::int64_t{dt} * 50 / 1000) * 2048 / width));
  const std::int64_t idt = dt;
  // Velocity is in pixels per 250 ms and is averaged with the previous value.
  InkVelocity.x = static_cast<int>((ddx * 250 / idt + InkVelocity.x) / 2);
  InkVelocity.y = static_cast<int>((ddy * 250 / idt + InkVelocity.y) / 2);
  InkLastPos = {x, y};
  // Moves under 10 pixels update the velocity but neither the speed nor the energy cap.
  if (d2 < 100) return;
  const std::int64_t dist = static_cast<std::int64_t>(std::sqrt(static_cast<double>(d2)));
  std::int64_t v = dist * 250 / idt;
  // Speed may rise by at most dist*10/width per step: with dist 20 and width 10, speed rises by at
  // most 20.
  if ((v - InkSpeed) * width > dist * 10) v = InkSpeed + dist * 10 / width;
  const std::int64_t a = (InkSpeed + v) / 2;
  InkSpeed = static_cast<int>(v);
  // The energy cap falls as the average speed rises and reaches 0 at 200: an average of 100 caps
  // energy at 2048.
  const std::int64_t cap = std::max<std::int64_t>(0, 4096 - a * 4096 / 200);
  Energy = static_cast<int>(std::min<std::int64_t>(Energy, cap));
}

void TStrokeGesture::BeginInkTail(const TPenSample& release) {
  InkLastTime = release.Time;
  TailX = release.X;
  TailY = release.Y;
  TailSteps = 0;
  TailRunning = true;
}

std::optional<TPenSample> TStrokeGesture::NextInkTailPoint() {
  if (!TailRunning) return std::nullopt;
  // Each point's move came before the ink it costs is taken: a step that
  // refills the energy would keep the tail going, so it thins out over at
  // most 16 steps.
  if (TailSteps > 0) Energy -= 256;
  // For example, energy 300 gives two points. The second call leaves 44, and the third reaches
  // -212 and ends the tail.
  if (TailSteps >= 16 || Energy <= 0) {
    TailRunning = false;
    return std::nullopt;
  }
  ++TailSteps;
  // Integer division moves a 32nd of the velocity per step: 320 moves 10 pixels, and anything
  // under 32 moves none.
  TailY += InkVelocity.y / 32;
  TailX += InkVelocity.x / 32;
  return TPenSample::Now(std::trunc(TailX), std::trunc(TailY), 1);
}
