#include "parts/LineImage.h"

#include <algorithm>
#include <cmath>

#include "core/Geometry.h"
#include "model/Obj.h"
#include "parts/DrawSegment.h"
#include "parts/PenObjData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A thickness or width beyond this is no stroke a picture can show.
constexpr double kLargestStroke = 1e6;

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
    }
  }
  HalfBrushWidth = BrushWidth / 2.0;
  HalfThickness = IntThickness / 2.0;
  JoinReach = 0.8 * IntThickness;
}

TLineImage::~TLineImage() = default;

bool TLineImage::Usable() const { return BrushWidth > 0 && IntThickness > 0 && !BrushMissing && Target; }

void TLineImage::SetSegment(const std::vector<TDrawSegment>& table, std::size_t i, bool closed) {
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

void TLineImage::SetArcStep(double sx, double sy, double mx, double my, double ex, double ey, double lengthStart,
                            double lengthEnd) {
  LengthStart = lengthStart;
  LengthEnd = lengthEnd;
  CircleCenterOf3Points(sx, sy, mx, my, ex, ey, LocalX, LocalY);
  LocalRadius = std::hypot(mx - LocalX, my - LocalY);
  const double nu = std::atan2(ey - sy, ex - sx);
  ChordCos = std::cos(nu), ChordSin = std::sin(nu);
  StartProjection = ChordCos * (sx - LocalX) + ChordSin * (sy - LocalY);
  EndProjection = ChordCos * (ex - LocalX) + ChordSin * (ey - LocalY);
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

void TLineImage::Write(std::int32_t x, std::int32_t y, int coverage, double along, std::int32_t row) {
  std::uint32_t colour = Colour & 0xFFFFFFu;
  std::uint32_t alpha = 0;
  if (Brush) {
    const std::int64_t w = Brush->Width;
    if (w <= 0) return;
    const double position = std::clamp(std::trunc(along + RunStart), -9e15, 9e15);
    std::int64_t column = static_cast<std::int64_t>(position) % w;
    if (column < 0) column += w;
    const std::int64_t line = std::clamp<std::int64_t>(row, 0, Brush->Height - 1);
    const std::uint32_t p = Brush->Pixels[line * w + column];
    alpha = static_cast<std::uint32_t>(coverage) * (p >> 24) / 255;
    colour = p & 0xFFFFFFu;
  } else {
    alpha = static_cast<std::uint32_t>(coverage) * (Colour >> 24) / 255;
  }
  const TRect& b = Target->Bounds;
  std::uint32_t& pixel = Target->Pixels[std::int64_t{y - b.top} * Target->Width + (x - b.left)];
  if ((pixel >> 24) < alpha) pixel = alpha << 24 | colour;
}

bool TLineImage::Opaque(std::int32_t x, std::int32_t y) const {
  const TRect& b = Target->Bounds;
  return Target->Pixels[std::int64_t{y - b.top} * Target->Width + (x - b.left)] >> 24 == 255;
}

void TLineImage::PlotLinePixel(std::int32_t x, std::int32_t y) {
  if (Opaque(x, y)) return;
  const double a = -x * Sin + y * Cos - Across;
  const double t = x * Cos + y * Sin - Along;
  const double h = Upright ? a + HalfThickness : HalfThickness - a;
  if (h <= -1 || h >= IntThickness) return;
  if (StartJoin && -StartSin * t + StartCos * a > 0.01) return;
  if (EndJoin && -EndSin * (t - Length) + EndCos * a < -0.01) return;
  int coverage = 0;
  std::int32_t row = 0;
  if (!Coverage(t, a, h, coverage, row)) return;
  Write(x, y, coverage, t, row);
}

void TLineImage::PlotArcPixel(std::int32_t x, std::int32_t y) {
  if (Opaque(x, y)) return;
  const double dx = x - LocalX, dy = y - LocalY;
  const double rho = FastSqrt(dx * dx + dy * dy);
  const double d = Orientation == 1 ? LocalRadius - rho : rho - LocalRadius;
  const double e = d + HalfThickness;
  if (e < -1 || e > IntThickness) return;
  double f = (LengthStart + LengthEnd) / 2;
  if (rho != 0 && EndProjection != StartProjection) {
    const double p = LocalRadius / rho * (ChordCos * dx + ChordSin * dy);
    f = LengthStart + (p - StartProjection) * (LengthEnd - LengthStart) / (EndProjection - StartProjection);
  }
  if (StartJoin && f < 0) {
    if (-StartSin * (x - StartX) + StartCos * (y - StartY) < 0.01) return;
    if (std::hypot(x - StartX, y - StartY) > JoinReach) return;
  } else if (EndJoin && f > Length) {
    if (-EndSin * (x - EndX) + EndCos * (y - EndY) < -0.01) return;
    if (std::hypot(x - EndX, y - EndY) > JoinReach) return;
  } else if (!((LengthStart <= 0 && f <= LengthEnd + 1) || (LengthEnd >= Length - 1 && f >= LengthStart - 1) ||
               (f >= LengthStart - 1 && f <= LengthEnd + 2))) {
    return;
  }
  int coverage = 0;
  std::int32_t row = 0;
  if (!Coverage(f, d, e, coverage, row)) return;
  Write(x, y, coverage, f, row);
}

void TLineImage::PlotLineRow(std::int32_t y, std::int32_t x0, std::int32_t x1) {
  for (std::int32_t x = x0; x < x1; ++x) PlotLinePixel(x, y);
}

void TLineImage::PlotArcRow(std::int32_t y, std::int32_t x0, std::int32_t x1, const TNearCentre* near) {
  for (std::int32_t x = x0; x < x1; ++x) {
    if (near) {
      const double dx = static_cast<double>(x - near->X), dy = static_cast<double>(y - near->Y);
      if (dx * dx + dy * dy < near->Least) continue;
    }
    PlotArcPixel(x, y);
  }
}
