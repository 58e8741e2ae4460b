// Drawing a figure: the segment table of its outline through the drawing's
// transform, the fill of its inside and the stroke of its outline.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "core/Geometry.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/DrawSegment.h"
#include "parts/FigureFill.h"
#include "parts/FigureSplit.h"
#include "parts/LineImage.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ScratchLayer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// An arc whose two chords turn by no more than this is drawn straight.
constexpr double kStraightArcTurn = 0.0872664626;
constexpr int kLineStamps = 16;
constexpr int kArcSteps = 32;
// Beyond this, a pixel position is outside any image.
constexpr double kFar = 1073741824.0;

double Angle0To2Pi(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a;
}

// A drawn position as a pixel, kept far outside any image; a position that is
// not a number (the sum of two infinite products) lies at the origin.
std::int64_t PixelOf(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::clamp(v, -kFar, kFar)));
}

struct TForward {
  const TPartTransform& T;
  double X(double x, double y) const { return T.fa * x + T.fb * y + T.fc; }
  double Y(double x, double y) const { return T.fd * x + T.fe * y + T.ff; }
};

}  // namespace

std::vector<TDrawSegment> MakeSegmentTable(std::vector<TFigurePoint>& points, const TPartTransform& transform,
                                           double thickness, bool& closed) {
  const TForward forward{transform};
  const std::size_t count = points.size();
  std::vector<TDrawSegment> table(count + 2);
  for (std::size_t i = 0; i < count; ++i) {
    TFigurePoint& p = points[i];
    // An arc at either end, or right after an arc, is a line.
    if (p.Flag == TPointFlag::Arc && (i == 0 || i + 1 == count || points[i - 1].Flag == TPointFlag::Arc))
      p.Flag = TPointFlag::Line;
    TDrawSegment& e = table[i];
    e.Flag = p.Flag == TPointFlag::Move || p.Flag == TPointFlag::Arc ? p.Flag : TPointFlag::Line;
    e.SourceX = p.X, e.SourceY = p.Y;
    e.DrawnX = forward.X(p.X, p.Y), e.DrawnY = forward.Y(p.X, p.Y);
  }
  // Arcs that hardly turn are drawn as lines.
  for (std::size_t i = 1; i + 1 < count; ++i) {
    TDrawSegment& e = table[i];
    if (e.Flag != TPointFlag::Arc) continue;
    const TDrawSegment &a = table[i - 1], &b = table[i + 1];
    const double in = SafeAtan2(e.DrawnY - a.DrawnY, e.DrawnX - a.DrawnX);
    const double out = SafeAtan2(b.DrawnY - e.DrawnY, b.DrawnX - e.DrawnX);
    if (std::fabs(in - out) <= kStraightArcTurn) e.Flag = TPointFlag::Line;
  }
  std::size_t n = count;
  if (n == 1) {
    table[1] = table[0];
    n = 2;
  }
  table.resize(n);

  std::vector<TOutlinePoint> outline(n);
  for (std::size_t i = 0; i < n; ++i) outline[i] = {table[i].SourceX, table[i].SourceY};
  double total = 0;
  for (std::size_t i = 1; i < n; ++i) {
    TDrawSegment& e = table[i];
    if (e.Flag != TPointFlag::Arc || i + 1 == n) {
      const double dx = e.DrawnX - table[i - 1].DrawnX, dy = e.DrawnY - table[i - 1].DrawnY;
      e.Length = SafeSqrt(dx * dx + dy * dy);
      e.RunningLength = total;
      const double direction = e.Length == 0 ? 0 : SafeAtan2(dy, dx);
      e.Incoming = direction;
      table[i - 1].Outgoing = direction;
      total += e.Length;
      continue;
    }
    TDrawSegment &previous = table[i - 1], &next = table[i + 1];
    const double phi = std::atan2(next.DrawnY - previous.DrawnY, next.DrawnX - previous.DrawnX);
    const double h = -std::sin(phi) * (e.DrawnX - previous.DrawnX) + std::cos(phi) * (e.DrawnY - previous.DrawnY);
    e.Side = h > 0 ? 1 : -1;
    e.Orientation = e.Side == -1 ? 1 : 0;
    double cx = 0, cy = 0;
    ArcCenterAtListPoint(outline, i, cx, cy);
    const double r = std::hypot(e.SourceX - cx, e.SourceY - cy);
    const double a0 = Angle0To2Pi(std::atan2(previous.SourceY - cy, previous.SourceX - cx));
    double am = Angle0To2Pi(std::atan2(e.SourceY - cy, e.SourceX - cx));
    double a1 = Angle0To2Pi(std::atan2(next.SourceY - cy, next.SourceX - cx));
    if (a1 < a0) a1 += 2 * kPi;
    if (am < a0) am += 2 * kPi;
    if (a1 < am) a1 -= 2 * kPi;
    e.Incoming = a0;
    e.Outgoing = a1;
    e.Radius = r;
    e.CentreX = cx, e.CentreY = cy;
    const double dcx = forward.X(cx, cy), dcy = forward.Y(cx, cy);
    const double rho0 = std::atan2(previous.DrawnY - dcy, previous.DrawnX - dcx);
    const double rho1 = std::atan2(next.DrawnY - dcy, next.DrawnX - dcx);
    previous.RadiusAngle = rho0;
    next.RadiusAngle = rho1;
    const double quarter = e.Side == -1 ? kPi / 2 : -kPi / 2;
    previous.Outgoing = rho0 + quarter;
    next.Incoming = rho1 + quarter;
    // The arc's drawn length, in 32 steps through the map's linear part.
    double length = 0;
    double px = r * std::cos(a0), py = r * std::sin(a0);
    for (int k = 1; k <= kArcSteps; ++k) {
      const double theta = a0 + (a1 - a0) * k / kArcSteps;
      const double qx = r * std::cos(theta), qy = r * std::sin(theta);
      const double dx = transform.fa * (qx - px) + transform.fb * (qy - py);
      const double dy = transform.fd * (qx - px) + transform.fe * (qy - py);
      length += std::sqrt(dx * dx + dy * dy);
      px = qx, py = qy;
    }
    e.Length = length;
    e.RunningLength = total;
    total += 1.01 * length;
    ++i;  // the arc's end point has no segment of its own
  }

  const double gap = std::hypot(table[0].DrawnX - table[n - 1].DrawnX, table[0].DrawnY - table[n - 1].DrawnY);
  closed = gap < thickness / 4;
  table[0].Incoming = closed ? table[n - 1].Incoming : table[0].Outgoing;
  table[n - 1].Outgoing = table[n - 1].Incoming;
  return table;
}

void TDrawObjData::DrawFigure(TImg& image, const TPartTransform& transform, double sx, double sy, TObj* ancestor) {
  if (Points.empty() || !image.HasPixels()) return;
  TObj* pen = FindPen();
  TObj* paint = FindPaint();
  const double s = (sx + sy) / 2;
  StrokeThickness = pen ? std::fabs(PenSizeY) * s : 1.0;
  StrokeWidth = pen ? std::fabs(PenSizeX) * s : 1.0;

  bool closed = false;
  std::vector<TDrawSegment> table = MakeSegmentTable(Points, transform, StrokeThickness, closed);

  const TPaintObjData* paintData = paint ? paint->GetTypeData<TPaintObjData>() : nullptr;
  const bool fills = paint && paint->Alpha != 0 && paintData && paintData->BlendMode != TPaintObjData::kTransparentMode;
  const TPenObjData* penData = pen ? pen->GetTypeData<TPenObjData>() : nullptr;
  const bool strokes = pen && penData && pen->Alpha != 0 && penData->Mode != TPenObjData::kTransparentMode;
  if (fills && strokes)
    FillAndStroke(image, paint, transform, table, sx, sy, ancestor);
  else if (fills)
    FillPath(image, paint, transform, table, sx, sy, ancestor);
  else if (strokes)
    StrokePath(image, transform, table, sx, sy);
}

namespace {

// The rectangle spanned by two pixels, grown by margin, within the image.
TRect StampRect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t margin,
                const TRect& bounds) {
  const std::int64_t left = std::max<std::int64_t>(std::min(x0, x1) - margin, bounds.left);
  const std::int64_t top = std::max<std::int64_t>(std::min(y0, y1) - margin, bounds.top);
  const std::int64_t right = std::min<std::int64_t>(std::max(x0, x1) + margin + 1, bounds.right);
  const std::int64_t bottom = std::min<std::int64_t>(std::max(y0, y1) + margin + 1, bounds.bottom);
  if (left >= right || top >= bottom) return {};
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
          static_cast<std::int32_t>(bottom)};
}

// Visits the rectangle's rows within the band, skipping what the previous
// stamp of the segment covered.
void StampLineRegion(TLineImage& line, const TRect& rect, const TRect& last, const TRowBand& band) {
  const auto top = static_cast<std::int32_t>(std::max<std::int64_t>(rect.top, band.Top));
  const auto bottom = static_cast<std::int32_t>(std::min<std::int64_t>(rect.bottom, band.Bottom));
  if (top < bottom) line.PlotLineStamp(rect, last, top, bottom);
}

void StampArcRegion(TLineImage& line, const TRect& rect, double centreX, double centreY, const TRowBand& band) {
  const double qx = line.LocalX - centreX, qy = line.LocalY - centreY;
  const double q = qx * qx + qy * qy;
  // A step whose own circle lies far from the arc's centre plots only what
  // lies beyond that distance from the centre.
  const bool far = q > 9 * line.LocalRadius * line.LocalRadius;
  const TLineImage::TNearCentre near{PixelOf(centreX), PixelOf(centreY), std::trunc(std::min(q, 9e18))};
  std::int32_t top = rect.top, bottom = rect.bottom;
  line.ArcRows(top, bottom, rect.left, rect.right);
  top = static_cast<std::int32_t>(std::max<std::int64_t>(top, band.Top));
  bottom = static_cast<std::int32_t>(std::min<std::int64_t>(bottom, band.Bottom));
  if (top < bottom) line.PlotArcRows(top, bottom, rect.left, rect.right, far ? &near : nullptr);
}

}  // namespace

namespace {

// The stamps of a stroke, segment by segment: a line's stamps along its
// length, and the steps of an arc, each with the rectangle of pixels it
// visits within bounds. A visitor that asks for them sees Line(i) or
// Arc(i, steps) (the arc's kArcSteps steps) before a segment's stamps; every
// visitor sees LineStamp(rect) or ArcStep(step, rect) for each.
struct TArcStep {
  double StartX = 0, StartY = 0, MidX = 0, MidY = 0, EndX = 0, EndY = 0;
  double LengthStart = 0, LengthEnd = 0;
  double CentreX = 0, CentreY = 0;  // the arc's centre, drawn
  TLineImage::TStepCircle Circle;   // through the step's three points
};

// Whether segment i of the table is drawn as an arc's steps.
bool ArcSegment(const std::vector<TDrawSegment>& table, std::size_t i) {
  return table[i].Flag == TPointFlag::Arc && i + 1 != table.size();
}

// The steps of every arc of the outline in drawing order, kArcSteps an arc:
// worked out once a drawing (each takes a few sines and cosines) and read by
// every pass over the stamps.
std::vector<TArcStep> ArcStepsOf(const std::vector<TDrawSegment>& table, const TPartTransform& transform) {
  const TForward forward{transform};
  std::vector<TArcStep> steps;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const TDrawSegment& e = table[i];
    if (!ArcSegment(table, i)) continue;
    const double a0 = e.Incoming, a1 = e.Outgoing, r = e.Radius;
    const double delta = (a1 - a0) / kArcSteps;
    TArcStep step;
    step.CentreX = forward.X(e.CentreX, e.CentreY), step.CentreY = forward.Y(e.CentreX, e.CentreY);
    auto drawnAt = [&](double theta, double& x, double& y) {
      const double fx = e.CentreX + r * std::cos(theta), fy = e.CentreY + r * std::sin(theta);
      x = forward.X(fx, fy), y = forward.Y(fx, fy);
    };
    drawnAt(a0, step.StartX, step.StartY);
    for (int k = 1; k <= kArcSteps; ++k) {
      const double theta = a0 + (k - 1) * delta;
      drawnAt(theta + delta / 2, step.MidX, step.MidY);
      drawnAt(theta + delta, step.EndX, step.EndY);
      step.LengthEnd = step.LengthStart + std::hypot(step.EndX - step.StartX, step.EndY - step.StartY);
      step.Circle = TLineImage::StepCircle(step.StartX, step.StartY, step.MidX, step.MidY, step.EndX, step.EndY);
      steps.push_back(step);
      step.StartX = step.EndX, step.StartY = step.EndY;
      step.LengthStart = step.LengthEnd;
    }
    ++i;
  }
  return steps;
}

// steps: ArcStepsOf the table.
template <class TVisitor>
void VisitStamps(const std::vector<TDrawSegment>& table, const std::vector<TArcStep>& steps, const TRect& bounds,
                 std::int64_t margin, std::int64_t endMargin, TVisitor& visitor) {
  const std::size_t n = table.size();
  std::size_t next = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const TDrawSegment& e = table[i];
    if (e.Flag == TPointFlag::Move) continue;
    if (!ArcSegment(table, i)) {
      if constexpr (requires { visitor.Line(i); }) visitor.Line(i);
      const std::int64_t x0 = PixelOf(table[i - 1].DrawnX), y0 = PixelOf(table[i - 1].DrawnY);
      const std::int64_t x1 = PixelOf(e.DrawnX), y1 = PixelOf(e.DrawnY);
      std::int64_t px = x0, py = y0;
      for (int k = 1; k <= kLineStamps; ++k) {
        const std::int64_t qx = (k * x1 + (kLineStamps - k) * x0) / kLineStamps;
        const std::int64_t qy = (k * y1 + (kLineStamps - k) * y0) / kLineStamps;
        const std::int64_t m = k == 1 || k == kLineStamps ? endMargin : margin;
        const TRect rect = StampRect(px, py, qx, qy, m, bounds);
        if (!rect.IsEmpty()) visitor.LineStamp(rect);
        px = qx, py = qy;
      }
      continue;
    }
    if constexpr (requires { visitor.Arc(i, &steps[next]); }) visitor.Arc(i, &steps[next]);
    for (int k = 1; k <= kArcSteps; ++k) {
      const TArcStep& step = steps[next++];
      const std::int64_t m = k == 1 || k == kArcSteps ? endMargin : margin;
      const TRect rect =
          StampRect(PixelOf(step.StartX), PixelOf(step.StartY), PixelOf(step.EndX), PixelOf(step.EndY), m, bounds);
      if (!rect.IsEmpty()) visitor.ArcStep(step, rect);
    }
    ++i;
  }
}

// The stamps' margins around the segment for a stroke of this thickness.
void StampMargins(double thickness, const TPenObjData* penData, std::int64_t& margin, std::int64_t& endMargin) {
  const double half = std::ceil(std::min(thickness, 4e6) / 2);
  margin = static_cast<std::int64_t>(half + 2);
  endMargin = penData && penData->IsSquare() ? 4 * margin : 2 * margin;
}

struct TBoxVisitor {
  TRect Box;
  void Add(const TRect& rect) {
    if (Box.IsEmpty()) {
      Box = rect;
      return;
    }
    Box.left = std::min(Box.left, rect.left), Box.top = std::min(Box.top, rect.top);
    Box.right = std::max(Box.right, rect.right), Box.bottom = std::max(Box.bottom, rect.bottom);
  }
  void LineStamp(const TRect& rect) { Add(rect); }
  void ArcStep(const TArcStep&, const TRect& rect) { Add(rect); }
};

// The work of each row of bounds: the pixels of the stamps that cross it.
struct TRowWorkVisitor {
  explicit TRowWorkVisitor(const TRect& bounds)
      : Top(bounds.top), Work(static_cast<std::size_t>(std::max(0, bounds.bottom - bounds.top)) + 1, 0.0) {}
  void Add(const TRect& rect) {
    const double width = rect.right - rect.left;
    Work[static_cast<std::size_t>(rect.top - Top)] += width;
    Work[static_cast<std::size_t>(rect.bottom - Top)] -= width;
  }
  void LineStamp(const TRect& rect) { Add(rect); }
  void ArcStep(const TArcStep&, const TRect& rect) { Add(rect); }
  // From the changes at each row to the work of each row.
  std::vector<double> Rows() {
    Work.pop_back();
    double sum = 0;
    for (double& w : Work) w = sum += w;
    return std::move(Work);
  }
  std::int32_t Top;
  std::vector<double> Work;
};

// The blocks of each row of a stroke's picture that its stamps reach (at
// most 64 a row): a stroke drawn apart touches a small share of its box, and
// only that share is laid over the figure and cleared after. Bands mark
// their own rows only.
class TTouchedBlocks {
 public:
  explicit TTouchedBlocks(const TRect& box)
      : Box(box), Rows(static_cast<std::size_t>(std::max(0, box.bottom - box.top)), 0) {
    const std::int64_t width = std::int64_t{box.right} - box.left;
    while (((width - 1) >> Shift) >= 64) ++Shift;
  }
  // The stamp's columns on the rows top <= y < bottom (within the box).
  void Mark(const TRect& rect, std::int64_t top, std::int64_t bottom) {
    if (rect.left >= rect.right) return;
    const std::int64_t first = (std::int64_t{rect.left} - Box.left) >> Shift;
    const std::int64_t last = (std::int64_t{rect.right} - 1 - Box.left) >> Shift;
    const std::uint64_t bits = (~std::uint64_t{0} << first) & (~std::uint64_t{0} >> (63 - last));
    for (std::int64_t y = top; y < bottom; ++y) Rows[static_cast<std::size_t>(y - Box.top)] |= bits;
  }
  // Calls run(left, right) for each stretch of marked blocks of row y.
  template <class TRun>
  void Runs(std::int64_t y, TRun&& run) const {
    std::uint64_t bits = Rows[static_cast<std::size_t>(y - Box.top)];
    while (bits != 0) {
      const int first = std::countr_zero(bits);
      const std::uint64_t rest = bits | ((std::uint64_t{1} << first) - 1);
      const int end = rest == ~std::uint64_t{0} ? 64 : std::countr_one(rest);
      const std::int64_t left = Box.left + (std::int64_t{first} << Shift);
      run(left, std::min<std::int64_t>(Box.left + (std::int64_t{end} << Shift), Box.right));
      bits = end == 64 ? 0 : bits & (~std::uint64_t{0} << end);
    }
  }

 private:
  TRect Box;
  int Shift = 0;
  std::vector<std::uint64_t> Rows;
};

// Plots the stamps' pixels within a band of rows. A segment is prepared only
// once one of its stamps reaches the band.
struct TPlotVisitor {
  TLineImage& Stroke;
  const std::vector<TDrawSegment>& Table;
  bool Closed;
  TRowBand Band;
  TRect Last;
  TTouchedBlocks* Touched = nullptr;
  std::size_t Segment = 0;
  bool Prepared = true;
  const TArcStep* Steps = nullptr;  // the current arc's, or none
  void Line(std::size_t i) {
    Segment = i, Prepared = false, Steps = nullptr;
    Last = {};
  }
  void Arc(std::size_t i, const TArcStep* steps) { Segment = i, Prepared = false, Steps = steps; }
  bool Reaches(const TRect& rect) {
    if (rect.bottom <= Band.Top || rect.top >= Band.Bottom) return false;
    if (!Prepared) {
      Stroke.SetSegment(Table, Segment, Closed);
      if (Steps) {
        TLineImage::TStepCircle circles[kArcSteps];
        for (int k = 0; k < kArcSteps; ++k) circles[k] = Steps[k].Circle;
        Stroke.SetArcCircles(circles, kArcSteps);
      }
    }
    Prepared = true;
    if (Touched)
      Touched->Mark(rect, std::max<std::int64_t>(rect.top, Band.Top), std::min<std::int64_t>(rect.bottom, Band.Bottom));
    return true;
  }
  void LineStamp(const TRect& rect) {
    // The stamp is skipped by the next one whether or not it reaches the
    // band.
    if (Reaches(rect)) StampLineRegion(Stroke, rect, Last, Band);
    Last = rect;
  }
  void ArcStep(const TArcStep& s, const TRect& rect) {
    if (!Reaches(rect)) return;
    Stroke.SetArcStep(s.StartX, s.StartY, s.MidX, s.MidY, s.EndX, s.EndY, s.LengthStart, s.LengthEnd, &s.Circle);
    StampArcRegion(Stroke, rect, s.CentreX, s.CentreY, Band);
  }
};

}  // namespace

namespace {

// The box of a figure's stamps within bounds.
TRect StampBox(const TDrawObjData& figure, const TRect& bounds, const std::vector<TDrawSegment>& table,
               const std::vector<TArcStep>& steps) {
  TObj* pen = figure.Pen.Get();
  std::int64_t margin = 0, endMargin = 0;
  StampMargins(figure.StrokeThickness, pen ? pen->GetTypeData<TPenObjData>() : nullptr, margin, endMargin);
  TBoxVisitor box;
  VisitStamps(table, steps, bounds, margin, endMargin, box);
  return box.Box;
}

}  // namespace

TRect TDrawObjData::StrokeBox(const TRect& bounds, const TPartTransform& transform,
                              const std::vector<TDrawSegment>& table) const {
  return StampBox(*this, bounds, table, ArcStepsOf(table, transform));
}

namespace {

// The stroke of a figure's outline made ready to draw band by band into
// image: each band plots the pixels of its rows, in the order the whole
// stroke would. Bands of different rows can be drawn side by side.
class TStrokeBands {
 public:
  // steps: ArcStepsOf the table.
  TStrokeBands(TDrawObjData& figure, TImg& image, const std::vector<TDrawSegment>& table,
               const std::vector<TArcStep>& steps, double sx, double sy)
      : Line(figure.Pen.Get(), sx, sy), Table(table), Steps(steps), Bounds(image.Bounds) {
    TObj* pen = figure.Pen.Get();
    StampMargins(figure.StrokeThickness, pen ? pen->GetTypeData<TPenObjData>() : nullptr, Margin, EndMargin);
    Line.FigurePart = figure.Part;
    Line.Target = &image;
    Line.Thickness = figure.StrokeThickness;
    Line.Width = figure.StrokeWidth;
    Closed = std::hypot(table.front().DrawnX - table.back().DrawnX, table.front().DrawnY - table.back().DrawnY) <
             figure.StrokeThickness / 4;
    // The pixel routines read the square root table from every band.
    InitFastSqrtTable();
  }

  bool Usable() const { return Line.Usable(); }

  // About the work of each row of the image (none when the drawing is not
  // split).
  std::vector<double> RowWork() const {
    TRowWorkVisitor work(Bounds);
    if (FigureSplit().MostBands > 1) VisitStamps(Table, Steps, Bounds, Margin, EndMargin, work);
    return work.Rows();
  }

  // touched, when given, learns where the band's stamps reach.
  void DrawBand(const TRowBand& band, TTouchedBlocks* touched = nullptr) const {
    TLineImage own(Line);
    TPlotVisitor plot{own, Table, Closed, band, {}, touched};
    VisitStamps(Table, Steps, Bounds, Margin, EndMargin, plot);
  }

 private:
  TLineImage Line;
  const std::vector<TDrawSegment>& Table;
  const std::vector<TArcStep>& Steps;
  TRect Bounds;
  std::int64_t Margin = 0, EndMargin = 0;
  bool Closed = false;
};

}  // namespace

void TDrawObjData::StrokePath(TImg& image, const TPartTransform& transform, std::vector<TDrawSegment>& table,
                              double sx, double sy) {
  const std::vector<TArcStep> steps = ArcStepsOf(table, transform);
  const TStrokeBands stroke(*this, image, table, steps, sx, sy);
  if (!stroke.Usable()) return;
  DrawBands(SplitRowsByWork(image.Bounds.top, image.Bounds.bottom, stroke.RowWork()),
            [&](const TRowBand& band) { stroke.DrawBand(band); });
}

void TDrawObjData::FillAndStroke(TImg& image, TObj* paint, const TPartTransform& transform,
                                 std::vector<TDrawSegment>& table, double sx, double sy, TObj* ancestor) {
  TFigureFill fill(*this, image, paint, transform, table, sx, sy, ancestor);
  // The stroke is drawn apart, so that its antialiased edge blends with the
  // fill instead of keeping the more opaque of the two. The layer covers
  // only what the stroke can reach.
  const std::vector<TArcStep> steps = ArcStepsOf(table, transform);
  const TRect box = StampBox(*this, image.Bounds, table, steps);
  std::optional<TScratchLayer::TLoan> loan;
  if (!box.IsEmpty()) loan.emplace(TScratchLayer::ForThread(), box);
  std::optional<TStrokeBands> stroke;
  if (loan && loan->Image().HasPixels()) stroke.emplace(*this, loan->Image(), table, steps, sx, sy);
  if (stroke && !stroke->Usable()) stroke.reset();
  std::optional<TTouchedBlocks> touched;
  if (stroke) touched.emplace(box);

  // A band fills its rows, strokes them in the layer and lays the layer's
  // rows over the fill.
  const TRect& b = image.Bounds;
  std::vector<double> work(static_cast<std::size_t>(b.bottom - b.top), 0.0);
  const TRowBand filled = fill.Rows();
  for (std::int64_t y = filled.Top; y < filled.Bottom; ++y) work[static_cast<std::size_t>(y - b.top)] = fill.RowWork();
  if (stroke) {
    const std::vector<double> rows = stroke->RowWork();
    for (std::size_t i = 0; i < rows.size(); ++i) work[static_cast<std::size_t>(box.top - b.top) + i] += rows[i];
  }
  DrawBands(SplitRowsByWork(b.top, b.bottom, work), [&](const TRowBand& band) {
    const std::int64_t top = std::max<std::int64_t>(band.Top, box.top);
    const std::int64_t bottom = std::min<std::int64_t>(band.Bottom, box.bottom);
    const bool strokes = stroke && top < bottom;
    // The fill and the stroke write apart (the picture and the layer), so
    // the stroke goes first and the fill follows a slice of rows at a time,
    // each slice's stroke laid over it while its rows are still at hand.
    if (strokes) stroke->DrawBand({top, bottom}, &*touched);
    TImg* layer = strokes ? &loan->Image() : nullptr;
    constexpr std::int64_t kSliceRows = 32;
    for (std::int64_t first = band.Top; first < band.Bottom; first += kSliceRows) {
      const std::int64_t stop = std::min(band.Bottom, first + kSliceRows);
      fill.DrawBand({first, stop});
      if (!layer) continue;
      // The stroke's pixels over the fill, and the layer left transparent
      // behind them for its next loan.
      for (std::int64_t y = std::max(first, top); y < std::min(stop, bottom); ++y)
        touched->Runs(y, [&](std::int64_t left, std::int64_t right) {
          const std::int64_t start = (y - box.top) * layer->Width + (left - box.left);
          const auto row = static_cast<std::int32_t>(y);
          layer->DrawPartTo(
              image, TRect{static_cast<std::int32_t>(left), row, static_cast<std::int32_t>(right), row + 1}, 255,
              start);
          std::fill(layer->Pixels + start, layer->Pixels + start + (right - left), 0u);
        });
    }
  });
  if (stroke) loan->LeftClear();
  fill.Finish();
}
