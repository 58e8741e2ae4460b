#include "parts/LineImage.h"

#include <algorithm>
#include <cmath>

#include "core/Geometry.h"
#include "model/Obj.h"
#include "parts/ArcStepRow.h"
#include "parts/DrawSegment.h"
#include "parts/LineStepRow.h"
#include "parts/PenObjData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A thickness or width beyond this is no stroke a picture can show.
constexpr double kLargestStroke = 1e6;
// An arc step's circle farther out than this is visited row by row whole:
// its reach is not worked out in doubles.
constexpr double kReachable = 1e7;
// Distances from the bounds of a row's stretches, in pixels, taken as inside
// against rounding.
constexpr double kSpanMargin = 0.25;
// Where a distance comes from FastSqrt (below this square it is read from its
// table), it may fall short of the true one by up to a pixel.
constexpr double kExactSquares = 32768;

double Wrap(double a) {
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a + kPi, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a - kPi;
}

std::int32_t StrokeSide(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::min(std::ceil(std::fabs(v)), kLargestStroke));
}

// A direction of unit length.
struct TRay {
  double X = 1, Y = 0;
};

// The box (left, top, right, bottom) of the part of the ring between the
// radii inner and outer around (cx, cy) that runs counter-clockwise from the
// ray from to the ray to (at most half a turn apart), a pixel wider each side.
void SectorBox(double cx, double cy, double inner, double outer, const TRay& from, const TRay& to, double* box) {
  box[0] = box[1] = HUGE_VAL, box[2] = box[3] = -HUGE_VAL;
  auto add = [&](double r, const TRay& ray) {
    const double x = cx + r * ray.X, y = cy + r * ray.Y;
    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
  };
  const double near = std::max(inner, 0.0);
  add(near, from), add(outer, from), add(near, to), add(outer, to);
  // The ring's outermost points towards the four sides, where they lie
  // within the sector.
  const TRay sides[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const TRay& side : sides)
    if (from.X * side.Y - from.Y * side.X >= 0 && side.X * to.Y - side.Y * to.X >= 0) add(outer, side);
  box[0] -= 1, box[1] -= 1, box[2] += 1, box[3] += 1;
}

// Where the row y crosses the ring between the radii inner and outer around
// (cx, cy), exactly as RingSpans gives it: the left piece [lo[0], hi[0]]
// and the right one [lo[1], hi[1]]. Kept in scalars, once a row of every
// arc step: spans handed back whole went through memory.
void RingPieces(double cx, double cy, double inner, double outer, double y, double* lo, double* hi) {
  const double dy = y - cy;
  const double reach = outer * outer - dy * dy;
  if (std::isnan(reach)) {
    lo[0] = lo[1] = -HUGE_VAL, hi[0] = hi[1] = HUGE_VAL;
    return;
  }
  if (reach < 0) {
    lo[0] = lo[1] = kNoSpan.Lo, hi[0] = hi[1] = kNoSpan.Hi;
    return;
  }
  const double half = std::sqrt(reach);
  lo[0] = lo[1] = cx - half, hi[0] = hi[1] = cx + half;
  if (lo[0] > hi[0] || std::isnan(inner) || inner <= 0) return;
  const double holeReach = inner * inner - dy * dy;
  double holeLo = -HUGE_VAL, holeHi = HUGE_VAL;
  if (!std::isnan(holeReach)) {
    if (holeReach < 0) return;
    const double holeHalf = std::sqrt(holeReach);
    holeLo = cx - holeHalf, holeHi = cx + holeHalf;
    if (holeLo > holeHi || std::isnan(holeLo) || std::isnan(holeHi)) return;
  }
  hi[0] = std::min(hi[0], holeLo);
  lo[1] = std::max(lo[1], holeHi);
}

}  // namespace

TLineImage::TLineImage(TObj* pen, double sx, double sy) {
  const double s = (sx + sy) / 2;
  PenData = pen ? pen->GetTypeData<TPenObjData>() : nullptr;
  if (pen && PenData) {
    BrushWidth = StrokeSide(pen->Width * pen->ScaleX * s);
    IntThickness = StrokeSide(pen->Height * pen->ScaleY * s);
    Colour = (PenData->Color & 0xFFFFFFu) | static_cast<std::uint32_t>(std::clamp(pen->Alpha, 0, 255)) << 24;
    RoundCaps = !PenData->IsSquare();
    SquarePen = PenData->IsSquare();
    if (PenData->IsBrush()) {
      Brush = PenData->MakeBrushImage(s);
      BrushMissing = !Brush || !Brush->HasPixels();
      if (!BrushMissing && Brush->Width > 0)
        BrushColumnMagic = UINT64_MAX / static_cast<std::uint64_t>(Brush->Width) + 1;
      if (!BrushMissing) {
        const std::int64_t w = Brush->Width;
        BrushRowsUniform = true;
        for (std::int64_t y = 0; y < Brush->Height && BrushRowsUniform; ++y) {
          const std::uint32_t* row = Brush->Pixels + y * w;
          BrushRowsUniform = std::all_of(row, row + w, [&](std::uint32_t p) { return p == row[0]; });
        }
      }
    }
  }
  HalfBrushWidth = BrushWidth / 2.0;
  HalfThickness = IntThickness / 2.0;
  JoinReach = 0.8 * IntThickness;
}

TLineImage::~TLineImage() = default;

bool TLineImage::Usable() const { return BrushWidth > 0 && IntThickness > 0 && !BrushMissing && Target; }

void TLineImage::SetSegment(const std::vector<TDrawSegment>& table, std::size_t i, bool closed) {
  Ring.Known = false;
  const std::size_t n = table.size();
  const TDrawSegment& e = table[i];
  const bool open = !closed;
  const bool hasStart = (open ? i > 1 : i > 0) && table[i - 1].Flag != TPointFlag::Move;
  if (e.Flag != TPointFlag::Arc) {
    Upright = FigurePart ? FigurePart->ScaleX * FigurePart->ScaleY > 0 : true;
    const double theta = e.Incoming;
    Cos = std::cos(theta), Sin = std::sin(theta);
    const TDrawSegment& p = table[i - 1];
    Along = Cos * p.DrawnX + Sin * p.DrawnY;
    Across = Cos * p.DrawnY - Sin * p.DrawnX;
    Length = e.Length;
    RunStart = e.RunningLength;
    StartJoin = hasStart;
    if (StartJoin) {
      double beta = Wrap(table[i - 1].Incoming - theta) / 2 + kPi / 2;
      if (beta <= kPi / 100 || beta >= 0.99 * kPi) beta = kPi / 2;
      StartCos = std::cos(beta), StartSin = std::sin(beta);
    }
    EndJoin = false;
    if (i + 1 < n && table[i + 1].Flag != TPointFlag::Move) {
      double gamma = Wrap(e.Outgoing - theta) / 2 + kPi / 2;
      if (gamma <= kPi / 100 || gamma >= 0.98 * kPi) gamma = kPi / 2;
      EndJoin = true;
      EndCos = std::cos(gamma), EndSin = std::sin(gamma);
    } else if (i + 1 == n && closed) {
      double gamma = Wrap(table[0].Outgoing - theta) / 2 + kPi / 2;
      if (gamma <= kPi / 100 || gamma >= 0.99 * kPi) gamma = kPi / 2;
      EndJoin = true;
      EndCos = std::cos(gamma), EndSin = std::sin(gamma);
    }
    ReachLine();
    return;
  }

  Orientation = e.Orientation;
  Length = e.Length;
  RunStart = e.RunningLength;
  StartX = table[i - 1].DrawnX, StartY = table[i - 1].DrawnY;
  EndX = table[i + 1].DrawnX, EndY = table[i + 1].DrawnY;
  StartJoin = hasStart;
  if (StartJoin) {
    const double tau = table[i - 1].Outgoing;
    const double beta = tau + Wrap(table[i - 1].Incoming - tau) / 2 - kPi / 2;
    StartCos = std::cos(beta), StartSin = std::sin(beta);
  }
  EndJoin = false;
  const TDrawSegment* after = nullptr;
  if (i + 2 < n && table[i + 2].Flag != TPointFlag::Move)
    after = &table[i + 1];
  else if (i + 2 == n && closed)
    after = &table[0];
  if (after) {
    const double tau = after->Outgoing;
    const double gamma = tau - Wrap(tau - table[i + 1].Incoming) / 2 + kPi / 2;
    EndJoin = true;
    EndCos = std::cos(gamma), EndSin = std::sin(gamma);
  }
}

TLineImage::TStepCircle TLineImage::StepCircle(double sx, double sy, double mx, double my, double ex, double ey) {
  TStepCircle circle;
  CircleCenterOf3Points(sx, sy, mx, my, ex, ey, circle.X, circle.Y);
  circle.Radius = std::hypot(mx - circle.X, my - circle.Y);
  return circle;
}

void TLineImage::BandDistances(double r, double& lo, double& hi) const {
  lo = Orientation == 1 ? r + HalfThickness - IntThickness : r - HalfThickness - 1;
  hi = Orientation == 1 ? r + HalfThickness + 1 : r - HalfThickness + IntThickness;
}

void TLineImage::SetArcCircles(const TStepCircle* circles, int count) {
  Ring.Known = false;
  if (count <= 0) return;
  // The ring of each step as ReachArcStep makes it, and how far its centre
  // lies from the first step's: a point within a step's ring lies within
  // the first centre's ring widened by that distance.
  const double x = circles[0].X, y = circles[0].Y;
  double inner = HUGE_VAL, outer = -HUGE_VAL, widest = 0;
  for (int k = 0; k < count; ++k) {
    double lo = 0, hi = 0;
    BandDistances(circles[k].Radius, lo, hi);
    const double apart = std::hypot(circles[k].X - x, circles[k].Y - y);
    inner = std::min(inner, lo - 0.5 - apart);
    outer = std::max(outer, hi + 1.5 + apart);
    widest = std::max(widest, hi - lo + 2);
    if (!std::isfinite(inner) || !std::isfinite(outer)) return;
  }
  // Against rounding; and a ring much wider than any step's (the steps of a
  // turned or stretched arc have circles apart) would visit too much.
  constexpr double kSlack = 0.01;
  inner -= kSlack, outer += kSlack;
  if (!(std::fabs(x) < kReachable && std::fabs(y) < kReachable && outer > 0 && outer < kReachable) ||
      outer - inner > widest + 1)
    return;
  Ring.Known = true;
  Ring.X = x, Ring.Y = y, Ring.Inner = inner, Ring.Outer = outer;
  ++Ring.Arc;
  // The rows of the ring's first few thousand are kept; any others are
  // worked out when asked.
  constexpr double kMostRows = 4096;
  Ring.Top = static_cast<std::int32_t>(std::floor(y - outer)) - 1;
  Ring.Rows.resize(static_cast<std::size_t>(std::min(kMostRows, std::ceil(2 * outer) + 3)));
}

void TLineImage::RingOfRow(std::int32_t y, double* lo, double* hi) {
  if (!Ring.Known) {
    RingPieces(LocalX, LocalY, Reach.Inner, Reach.Outer, y, lo, hi);
    return;
  }
  const std::int64_t i = std::int64_t{y} - Ring.Top;
  if (i < 0 || i >= static_cast<std::int64_t>(Ring.Rows.size())) {
    RingPieces(Ring.X, Ring.Y, Ring.Inner, Ring.Outer, y, lo, hi);
    return;
  }
  TArcRing::TRow& row = Ring.Rows[static_cast<std::size_t>(i)];
  if (row.Arc != Ring.Arc) {
    RingPieces(Ring.X, Ring.Y, Ring.Inner, Ring.Outer, y, row.Lo, row.Hi);
    row.Arc = Ring.Arc;
  }
  lo[0] = row.Lo[0], lo[1] = row.Lo[1], hi[0] = row.Hi[0], hi[1] = row.Hi[1];
}

void TLineImage::SetArcStep(double sx, double sy, double mx, double my, double ex, double ey, double lengthStart,
                            double lengthEnd, const TStepCircle* circle) {
  LengthStart = lengthStart;
  LengthEnd = lengthEnd;
  const TStepCircle own = circle ? *circle : StepCircle(sx, sy, mx, my, ex, ey);
  LocalX = own.X, LocalY = own.Y, LocalRadius = own.Radius;
  const double nu = std::atan2(ey - sy, ex - sx);
  ChordCos = std::cos(nu), ChordSin = std::sin(nu);
  StartProjection = ChordCos * (sx - LocalX) + ChordSin * (sy - LocalY);
  EndProjection = ChordCos * (ex - LocalX) + ChordSin * (ey - LocalY);
  ReachArcStep();
}

void TLineImage::ReachArcStep() {
  Reach = {};
  const double r = LocalRadius;
  // The distances from the step's centre at which the band shows (as
  // PlotArcPixel reckons them), then the true distances: FastSqrt's are at
  // most a pixel short.
  double lo = 0, hi = 0;
  BandDistances(r, lo, hi);
  if (!(std::fabs(LocalX) < kReachable && std::fabs(LocalY) < kReachable && std::fabs(lo) < kReachable &&
        std::fabs(hi) < kReachable))
    return;
  Reach.Known = true;
  Reach.Inner = lo - 0.5;
  Reach.Outer = hi + 1.5;
  // -sin b (x - sx) + cos b (y - sy) >= 0.01 beyond the start,
  // -sin g (x - ex) + cos g (y - ey) >= -0.01 beyond the end.
  const double reach = JoinReach + kSpanMargin;
  if (StartJoin) StartJoinRows.Prepare(StartX, StartY, StartSin, StartCos, -0.01, reach);
  if (EndJoin) EndJoinRows.Prepare(EndX, EndY, EndSin, EndCos, 0.01, reach);

  // The length window a pixel must fall in, when it is not near a join: the
  // step's own stretch, and beyond the arc's ends as far as a cap reaches.
  const double span = EndProjection - StartProjection;
  const double k = (LengthEnd - LengthStart) / span;
  // Near the centre a pixel's place along the step is not told by its angle
  // alone (FastSqrt's error grows there).
  if (!(span != 0) || !(k > 1e-9) || !std::isfinite(k) || !(r > 0) || lo < 4) return;
  const double capReach = RoundCaps ? Thickness / 2 + 2.01 : 1.01;
  double fLo = LengthStart - 1;
  if (LengthStart <= 0 && !StartJoin) fLo = std::min(fLo, -capReach);
  double fHi = LengthEnd + 2;
  if (LengthEnd >= Length - 1) fHi = std::max(fHi, EndJoin ? Length : Length + capReach);
  fLo -= 0.05, fHi += 0.05;
  // The window as the cosine of the angle from the chord's direction; the
  // slack covers FastSqrt's shortfall relative to the distance.
  const double slack = (lo * lo >= kExactSquares ? 0 : 1 / (lo * lo) + 2e-4) + 1e-9;
  const double cLo = std::max(-1.0, (StartProjection + (fLo - LengthStart) / k) / r - slack);
  const double cHi = std::min(1.0, (StartProjection + (fHi - LengthStart) / k) / r + slack);
  if (!std::isfinite(cLo) || !std::isfinite(cHi)) return;
  if (cLo <= -1 && cHi >= 1) return;
  Reach.Wedges = true;
  Reach.WedgeCount = cLo <= cHi ? 2 : 0;
  // The rays at the angles acos(cHi) and acos(cLo) from the chord's
  // direction, on either side of it.
  const double cosA = cHi, sinA = std::sqrt(std::max(0.0, 1 - cHi * cHi));
  const double cosB = cLo, sinB = std::sqrt(std::max(0.0, 1 - cLo * cLo));
  auto ray = [&](double c, double s) { return TRay{ChordCos * c - ChordSin * s, ChordSin * c + ChordCos * s}; };
  const TRay rays[2][2] = {{ray(cosA, sinA), ray(cosB, sinB)}, {ray(cosB, -sinB), ray(cosA, -sinA)}};
  for (int w = 0; w < 2; ++w) {
    const TRay &first = rays[w][0], &second = rays[w][1];
    // Counter-clockwise of the first ray and clockwise of the second.
    Reach.Sides[w][0] = THalfPlaneRows(-first.Y, first.Y * LocalX - first.X * LocalY + kSpanMargin, first.X);
    Reach.Sides[w][1] = THalfPlaneRows(second.Y, second.X * LocalY - second.Y * LocalX + kSpanMargin, -second.X);
    SectorBox(LocalX, LocalY, Reach.Inner, Reach.Outer, first, second, Reach.Box[w]);
  }
}

void TLineImage::TJoinRows::Prepare(double x, double y, double sin, double cos, double bias, double reach) {
  if (x == X && y == Y && sin == Sin && cos == Cos && bias == Bias && reach == Reach) return;
  X = x, Y = y, Sin = sin, Cos = cos, Bias = bias, Reach = reach;
  Side = THalfPlaneRows(-sin, sin * x - cos * y + bias + kSpanMargin, cos);
  // Rows beyond the reach (by more than a pixel, against rounding) cross
  // none; a join far out or not a number is asked row by row.
  constexpr double kMostRows = 4096;
  Kept = std::fabs(y) < kReachable && std::fabs(x) < kReachable && reach >= 0 && 2 * reach + 4 < kMostRows;
  if (!Kept) return;
  Top = static_cast<std::int32_t>(std::floor(y - reach)) - 1;
  const auto bottom = static_cast<std::int32_t>(std::ceil(y + reach)) + 2;
  Rows.resize(static_cast<std::size_t>(bottom - Top));
  for (std::int32_t row = Top; row < bottom; ++row) Rows[static_cast<std::size_t>(row - Top)] = Compute(row);
}

TRowSpan TLineImage::TJoinRows::Compute(double row) const {
  return IntersectSpans(DiscSpan(X, Y, Reach, row), Side.At(row));
}

TRowSpan TLineImage::TJoinRows::At(std::int32_t row) const {
  if (!Kept) return Compute(row);
  const std::int64_t i = std::int64_t{row} - Top;
  return i >= 0 && i < static_cast<std::int64_t>(Rows.size()) ? Rows[static_cast<std::size_t>(i)] : kNoSpan;
}

void TLineImage::ReachLine() {
  // Across: the band's edges, as PlotLinePixel reckons h from a.
  const double aLo = Upright ? -1 - HalfThickness : HalfThickness - IntThickness;
  const double aHi = Upright ? IntThickness - HalfThickness : HalfThickness + 1;
  // a = -Sin x + Cos y - Across, t = Cos x + Sin y - Along.
  LineSideCount = 0;
  LineSides[LineSideCount++] = THalfPlaneRows(-Sin, -Across - aLo + kSpanMargin, Cos);
  LineSides[LineSideCount++] = THalfPlaneRows(Sin, Across + aHi + kSpanMargin, -Cos);
  // Along: a round cap reaches its radius (FastSqrt's shortfall of up to a
  // pixel included) beyond each end, an unjoined square end a pixel; a join
  // cuts at its bisector.
  const double capReach = RoundCaps ? Thickness / 2 + 2.01 : 1.01;
  if (RoundCaps || !StartJoin) LineSides[LineSideCount++] = THalfPlaneRows(Cos, capReach - Along + kSpanMargin, Sin);
  if (RoundCaps || !EndJoin)
    LineSides[LineSideCount++] = THalfPlaneRows(-Cos, Along + Length + capReach + kSpanMargin, -Sin);
  // -sin b t + cos b a <= 0.01 at the start, -sin g (t - L) + cos g a >= -0.01
  // at the end.
  if (StartJoin) {
    const double ax = StartSin * Cos + StartCos * Sin, ay = StartSin * Sin - StartCos * Cos;
    LineSides[LineSideCount++] = THalfPlaneRows(ax, 0.01 - StartSin * Along + StartCos * Across + kSpanMargin, ay);
  }
  if (EndJoin) {
    const double ax = -EndSin * Cos - EndCos * Sin, ay = -EndSin * Sin + EndCos * Cos;
    LineSides[LineSideCount++] =
        THalfPlaneRows(ax, 0.01 + EndSin * (Along + Length) - EndCos * Across + kSpanMargin, ay);
  }
}

void TLineImage::ArcRows(std::int32_t& top, std::int32_t& bottom, std::int32_t x0, std::int32_t x1) const {
  if (!Reach.Known || !Reach.Wedges || top >= bottom) return;
  // A wedge whose box lies beside the columns, or a join whose reach does
  // (by a pixel more than ArcRowStretches widens it), gives no row a
  // stretch: the step's mirrored wedge lies across its circle, and most
  // steps lie far from the arc's ends.
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (int w = 0; w < Reach.WedgeCount; ++w) {
    const double* box = Reach.Box[w];
    if (box[0] > x1 || box[2] < x0) continue;
    lo = std::min(lo, box[1]), hi = std::max(hi, box[3]);
  }
  const double join = JoinReach + 1;
  auto beside = [&](double x) { return x + join + 1 < x0 || x - join - 1 > x1; };
  if (StartJoin && !beside(StartX)) lo = std::min(lo, StartY - join), hi = std::max(hi, StartY + join);
  if (EndJoin && !beside(EndX)) lo = std::min(lo, EndY - join), hi = std::max(hi, EndY + join);
  // Not a number: the rows stay as they are.
  if (std::isnan(lo) || std::isnan(hi)) return;
  if (lo > hi) {
    bottom = top;
    return;
  }
  const auto first = static_cast<std::int32_t>(std::clamp<double>(std::floor(lo), top, bottom));
  const auto end = static_cast<std::int32_t>(std::clamp<double>(std::ceil(hi) + 1, top, bottom));
  top = first, bottom = std::max(first, end);
}

int TLineImage::ArcRowStretches(std::int32_t y, std::int32_t x0, std::int32_t x1, std::int32_t (*stretches)[2]) {
  if (!Reach.Known) {
    stretches[0][0] = x0, stretches[0][1] = x1;
    return x0 < x1 ? 1 : 0;
  }
  const double row = y;
  // Each wedge and each join's reach, where the ring of the band crosses
  // them: the pixel routine drops whatever lies off the band. The joins'
  // reach: the pixel routine keeps a pixel beyond the arc's end only this
  // near its end and on the outer side of the join's bisector.
  TRowSpan cuts[4];
  int cutCount = 0;
  if (Reach.Wedges) {
    for (int w = 0; w < Reach.WedgeCount; ++w) {
      const double* box = Reach.Box[w];
      if (row < box[1] || row > box[3] || box[0] > x1 || box[2] < x0) continue;
      const TRowSpan wedge = IntersectSpans(TRowSpan{box[0], box[2]},
                                            IntersectSpans(Reach.Sides[w][0].At(row), Reach.Sides[w][1].At(row)));
      if (!wedge.Empty()) cuts[cutCount++] = wedge;
    }
    if (StartJoin) {
      const TRowSpan join = StartJoinRows.At(y);
      if (!join.Empty()) cuts[cutCount++] = join;
    }
    if (EndJoin) {
      const TRowSpan join = EndJoinRows.At(y);
      if (!join.Empty()) cuts[cutCount++] = join;
    }
    // Most rows of a step's box between its wedges and its joins hold none.
    if (cutCount == 0) return 0;
  } else {
    cuts[cutCount++] = TRowSpan{};
  }
  // The stretch from the first cut to the last: what lies between two cuts
  // the pixel routine drops, and visiting it costs less than sorting the
  // cuts' pieces apart.
  TRowSpan hull = cuts[0];
  for (int c = 1; c < cutCount; ++c)
    hull = {std::min(LowBound(hull.Lo), LowBound(cuts[c].Lo)), std::max(HighBound(hull.Hi), HighBound(cuts[c].Hi))};
  double lo[2], hi[2];
  RingOfRow(y, lo, hi);
  // A row beyond the inner circle crosses the ring in one piece; otherwise
  // the left piece comes first.
  const int pieces = lo[0] == lo[1] && hi[0] == hi[1] ? 1 : 2;
  int n = 0;
  for (int r = 0; r < pieces; ++r) {
    std::int32_t from = 0, to = 0;
    PixelsOfSpan(IntersectSpans(hull, TRowSpan{lo[r], hi[r]}), x0, x1, from, to);
    if (from >= to) continue;
    // Whole pixels of the two pieces may meet.
    if (n > 0 && from <= stretches[n - 1][1]) {
      stretches[n - 1][1] = std::max(stretches[n - 1][1], to);
      continue;
    }
    stretches[n][0] = from, stretches[n][1] = to;
    ++n;
  }
  return n;
}

bool TLineImage::Coverage(double t, double a, double h, int& coverage, std::int32_t& row) const {
  coverage = 255;
  row = static_cast<std::int32_t>(h);
  if (h < 0) {
    coverage = static_cast<int>((h + 1) * 255);
    row = 0;
  } else if (h > IntThickness - 1) {
    coverage = static_cast<int>((IntThickness - h) * 255);
    row = IntThickness - 1;
  }
  const double radius = Thickness / 2;
  // Beyond either end: a round cap, or a square end one pixel soft.
  auto cap = [&](double beyond, bool joined) {
    if (RoundCaps) {
      const double rho = FastSqrt(beyond * beyond + a * a);
      if (rho > radius + 1) return false;
      if (rho > radius) coverage = static_cast<int>(coverage * (1 - (rho - radius)));
    } else if (!joined) {
      if (beyond > 1) return false;
      coverage = static_cast<int>(coverage * (1 - beyond));
    }
    return true;
  };
  if (t < 0 && !cap(-t, StartJoin)) return false;
  if (t > Length && !cap(t - Length, EndJoin)) return false;
  return coverage > 0;
}

// What the stroke writes with, held in locals by the loops over pixels: the
// pen's colour, or the brush picture laid along the stroke.
struct TStrokeInk {
  std::uint32_t Colour = 0;
  bool HasBrush = false;  // false: the pen's colour
  const std::uint32_t* Brush = nullptr;
  std::int64_t BrushWidth = 0, BrushHeight = 0;
  std::uint64_t ColumnMagic = 0;
  bool RowsUniform = false;  // each brush row one value
  double RunStart = 0;

  // A pixel already at least as opaque keeps its value.
  void Put(std::uint32_t& pixel, int coverage, double along, std::int32_t row) const {
    std::uint32_t colour = Colour & 0xFFFFFFu;
    std::uint32_t alpha = 0;
    if (HasBrush) {
      const std::int64_t w = BrushWidth;
      if (w <= 0) return;
      const std::int64_t line = std::clamp<std::int64_t>(row, 0, BrushHeight - 1);
      std::int64_t column = 0;
      if (!RowsUniform) {
        const double position = std::clamp(std::trunc(along + RunStart), -9e15, 9e15);
        if (position >= 0 && position < 4294967296.0) {
          // The remainder by multiplication: exact for any 32-bit position
          // and width, and far cheaper than a division in a loop over pixels.
          const std::uint64_t low = ColumnMagic * static_cast<std::uint32_t>(position);
          column =
              static_cast<std::int64_t>((static_cast<unsigned __int128>(low) * static_cast<std::uint64_t>(w)) >> 64);
        } else {
          column = static_cast<std::int64_t>(position) % w;
          if (column < 0) column += w;
        }
      }
      const std::uint32_t p = Brush[line * w + column];
      alpha = static_cast<std::uint32_t>(coverage) * (p >> 24) / 255;
      colour = p & 0xFFFFFFu;
    } else {
      alpha = static_cast<std::uint32_t>(coverage) * (Colour >> 24) / 255;
    }
    // Written back either way, without a branch: most pixels a stroke
    // visits again keep their value.
    pixel = (pixel >> 24) < alpha ? alpha << 24 | colour : pixel;
  }
};

TStrokeInk TLineImage::Ink() const {
  TStrokeInk ink;
  ink.Colour = Colour;
  ink.RunStart = RunStart;
  if (Brush) {
    ink.HasBrush = true;
    ink.Brush = Brush->Pixels;
    ink.BrushWidth = Brush->Width, ink.BrushHeight = Brush->Height;
    ink.ColumnMagic = BrushColumnMagic;
    ink.RowsUniform = BrushRowsUniform;
  }
  return ink;
}

void TLineImage::Write(std::uint32_t& pixel, int coverage, double along, std::int32_t row) const {
  Ink().Put(pixel, coverage, along, row);
}

std::uint32_t& TLineImage::PixelAt(std::int32_t x, std::int32_t y) const {
  const TRect& b = Target->Bounds;
  return Target->Pixels[std::int64_t{y - b.top} * Target->Width + (x - b.left)];
}

void TLineImage::PlotLinePixel(std::int32_t x, std::int32_t y) {
  std::uint32_t& pixel = PixelAt(x, y);
  if (pixel >> 24 == 255) return;
  const double a = -x * Sin + y * Cos - Across;
  const double t = x * Cos + y * Sin - Along;
  const double h = Upright ? a + HalfThickness : HalfThickness - a;
  PlotLinePlace(pixel, a, t, h);
}

void TLineImage::PlotLinePlace(std::uint32_t& pixel, double a, double t, double h) {
  if (h <= -1 || h >= IntThickness) return;
  if (StartJoin && -StartSin * t + StartCos * a > 0.01) return;
  if (EndJoin && -EndSin * (t - Length) + EndCos * a < -0.01) return;
  int coverage = 0;
  std::int32_t row = 0;
  if (!Coverage(t, a, h, coverage, row)) return;
  Write(pixel, coverage, t, row);
}

void TLineImage::PlotArcPixel(std::int32_t x, std::int32_t y) {
  std::uint32_t& pixel = PixelAt(x, y);
  if (pixel >> 24 == 255) return;
  const double dx = x - LocalX, dy = y - LocalY;
  const double rho = FastSqrt(dx * dx + dy * dy);
  const double d = Orientation == 1 ? LocalRadius - rho : rho - LocalRadius;
  const double e = d + HalfThickness;
  double f = (LengthStart + LengthEnd) / 2;
  if (rho != 0 && EndProjection != StartProjection) {
    const double p = LocalRadius / rho * (ChordCos * dx + ChordSin * dy);
    f = LengthStart + (p - StartProjection) * (LengthEnd - LengthStart) / (EndProjection - StartProjection);
  }
  PlotArcPlace(pixel, x, y, d, e, f);
}

void TLineImage::PlotArcPlace(std::uint32_t& pixel, std::int32_t x, std::int32_t y, double d, double e, double f) {
  if (e < -1 || e > IntThickness) return;
  if (StartJoin && f < 0) {
    if (-StartSin * (x - StartX) + StartCos * (y - StartY) < 0.01) return;
    if (FartherThan(x - StartX, y - StartY, JoinReach)) return;
  } else if (EndJoin && f > Length) {
    if (-EndSin * (x - EndX) + EndCos * (y - EndY) < -0.01) return;
    if (FartherThan(x - EndX, y - EndY, JoinReach)) return;
  } else if (!((LengthStart <= 0 && f <= LengthEnd + 1) || (LengthEnd >= Length - 1 && f >= LengthStart - 1) ||
               (f >= LengthStart - 1 && f <= LengthEnd + 2))) {
    return;
  }
  int coverage = 0;
  std::int32_t row = 0;
  if (!Coverage(f, d, e, coverage, row)) return;
  Write(pixel, coverage, f, row);
}

template <class TEdge>
void TLineImage::LayPlaced(const std::int32_t* xs, const std::int32_t* ys, int n, const double* band,
                           const double* along, const TArcPixelFate* fate, TEdge&& edge) {
  // The pixels sorted by fate, then each kind in a loop of its own: the
  // pixels are apart, so the order among them changes nothing.
  int inside[kArcStepChunk + kUnsettledSpare], edges[kArcStepChunk + kUnsettledSpare];
  int edgeCount = 0;
  const int insideCount = ArcPixelsByFate(fate, n, inside, edges, edgeCount);
  const TRect& b = Target->Bounds;
  auto pixelOf = [&](int i) -> std::uint32_t& {
    return Target->Pixels[std::int64_t{ys[i] - b.top} * Target->Width + (xs[i] - b.left)];
  };
  const TStrokeInk ink = Ink();
  for (int k = 0; k < insideCount; ++k) {
    const int i = inside[k];
    ink.Put(pixelOf(i), 255, along[i], static_cast<std::int32_t>(band[i]));
  }
  for (int k = 0; k < edgeCount; ++k) edge(pixelOf(edges[k]), edges[k]);
}

template <class TStretches, class TPlace>
void TLineImage::GatherOpen(std::int32_t top, std::int32_t bottom, TStretches&& stretchesOf, const TNearCentre* near,
                            std::int32_t* xs, std::int32_t* ys, int& n, TPlace&& place) {
  const TRect& b = Target->Bounds;
  auto rowOf = [&](std::int32_t y) { return Target->Pixels + std::int64_t{y - b.top} * Target->Width - b.left; };
  // The rows' stretches are worked out a block of rows ahead of the pixels'
  // reading, each stretch's memory asked for as soon as it is known: the
  // rows lie a picture's row apart, and the first reading of each would
  // otherwise wait for it alone.
  constexpr std::int32_t kRowsAhead = 32;
  std::int32_t stretches[kRowsAhead][kMostArcStretches][2];
  int counts[kRowsAhead];
  // Pixels from <= x < to of row y, a chunk at a time.
  auto gather = [&](const std::uint32_t* row, std::int32_t y, std::int32_t from, std::int32_t to) {
    for (std::int32_t x = from; x < to;) {
      const std::int32_t end = std::min(to, x + (kArcStepChunk - n));
      n = ArcStepUnsettled(row, y, x, end, xs, ys, n);
      if (n == kArcStepChunk) place();
      x = end;
    }
  };
  for (std::int32_t first = top; first < bottom; first += kRowsAhead) {
    const std::int32_t stop = std::min(bottom, first + kRowsAhead);
    for (std::int32_t y = first; y < stop; ++y) {
      const int count = counts[y - first] = stretchesOf(y, stretches[y - first]);
      const std::uint32_t* row = rowOf(y);
      for (int s = 0; s < count; ++s) {
        const std::int32_t* stretch = stretches[y - first][s];
        if (stretch[0] < stretch[1]) __builtin_prefetch(row + stretch[0], 1), __builtin_prefetch(row + stretch[1] - 1, 1);
      }
    }
    for (std::int32_t y = first; y < stop; ++y) {
      const std::uint32_t* row = rowOf(y);
      for (int s = 0; s < counts[y - first]; ++s) {
        const std::int32_t from = stretches[y - first][s][0], to = stretches[y - first][s][1];
        if (!near) {
          gather(row, y, from, to);
          continue;
        }
        for (std::int32_t x = from; x < to; ++x) {
          const double nx = static_cast<double>(x - near->X), ny = static_cast<double>(y - near->Y);
          if (nx * nx + ny * ny >= near->Least) gather(row, y, x, x + 1);
        }
      }
    }
  }
  if (n > 0) place();
}

void TLineImage::PlotLineStamp(const TRect& rect, const TRect& last, std::int32_t top, std::int32_t bottom) {
  TLineStepFrame frame;
  frame.Sin = Sin, frame.Cos = Cos, frame.Along = Along, frame.Across = Across;
  frame.HalfThickness = HalfThickness, frame.Thickness = IntThickness, frame.Length = Length;
  frame.Upright = Upright;
  frame.StartJoin = StartJoin, frame.EndJoin = EndJoin;
  frame.StartCos = StartCos, frame.StartSin = StartSin, frame.EndCos = EndCos, frame.EndSin = EndSin;
  // The stamp's pixels not yet opaque, gathered over its rows, then their
  // places many at a time. The stamp visits each pixel once, so what it
  // writes never changes which of its pixels are opaque.
  std::int32_t xs[kArcStepChunk + kUnsettledSpare], ys[kArcStepChunk + kUnsettledSpare];
  double a[kArcStepChunk], t[kArcStepChunk], h[kArcStepChunk];
  TArcPixelFate fate[kArcStepChunk];
  int n = 0;
  auto place = [&] {
    LineStepPlaces(frame, xs, ys, n, a, t, h, fate);
    LayPlaced(xs, ys, n, h, t, fate, [&](std::uint32_t& pixel, int i) { PlotLinePlace(pixel, a[i], t[i], h[i]); });
    n = 0;
  };
  // A stamp mostly adds a few pixels to a row beside the one before it:
  // working out the reach of so few costs more than it saves.
  constexpr std::int32_t kWorthReaching = 12;
  auto stretchesOf = [&](std::int32_t y, std::int32_t (*ranges)[2]) {
    if (y < last.top || y >= last.bottom || last.right <= rect.left || last.left >= rect.right) {
      ranges[0][0] = rect.left, ranges[0][1] = rect.right;
      ranges[1][0] = ranges[1][1] = rect.right;
    } else {
      ranges[0][0] = rect.left, ranges[0][1] = std::max(rect.left, last.left);
      ranges[1][0] = std::min(rect.right, last.right), ranges[1][1] = rect.right;
    }
    for (int r = 0; r < 2; ++r) {
      std::int32_t* range = ranges[r];
      if (range[1] - range[0] < kWorthReaching) continue;
      TRowSpan span;
      for (int i = 0; i < LineSideCount; ++i) span = IntersectSpans(span, LineSides[i].At(y));
      PixelsOfSpan(span, range[0], range[1], range[0], range[1]);
    }
    return 2;
  };
  GatherOpen(top, bottom, stretchesOf, nullptr, xs, ys, n, place);
}

void TLineImage::PlotArcRows(std::int32_t top, std::int32_t bottom, std::int32_t x0, std::int32_t x1,
                             const TNearCentre* near) {
  TArcStepFrame frame;
  frame.LocalX = LocalX, frame.LocalY = LocalY, frame.LocalRadius = LocalRadius;
  frame.HalfThickness = HalfThickness, frame.Inner = Orientation == 1;
  frame.ChordCos = ChordCos, frame.ChordSin = ChordSin;
  frame.LengthStart = LengthStart, frame.LengthEnd = LengthEnd;
  frame.StartProjection = StartProjection, frame.EndProjection = EndProjection;
  frame.Thickness = IntThickness, frame.Length = Length;
  frame.StartJoin = StartJoin, frame.EndJoin = EndJoin;
  // The pixels of the step not yet opaque, gathered over its rows, then
  // their places many at a time. The step visits each pixel once, so what
  // it writes never changes which of its pixels are opaque.
  std::int32_t xs[kArcStepChunk + kUnsettledSpare], ys[kArcStepChunk + kUnsettledSpare];
  double d[kArcStepChunk], e[kArcStepChunk], f[kArcStepChunk];
  TArcPixelFate fate[kArcStepChunk];
  int n = 0;
  auto place = [&] {
    ArcStepPlaces(frame, xs, ys, n, d, e, f, fate);
    LayPlaced(xs, ys, n, e, f, fate,
              [&](std::uint32_t& pixel, int i) { PlotArcPlace(pixel, xs[i], ys[i], d[i], e[i], f[i]); });
    n = 0;
  };
  GatherOpen(
      top, bottom, [&](std::int32_t y, std::int32_t (*stretches)[2]) { return ArcRowStretches(y, x0, x1, stretches); },
      near, xs, ys, n, place);
}
