// The stroke rasteriser visits only the stretches of a row that a line or an
// arc step can reach: whatever it leaves out, the pixel routine would have
// dropped.

#include "parts/LineImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Img.h"
#include "model/PartTransform.h"
#include "parts/ArcStepRow.h"
#include "parts/DrawSegment.h"
#include "parts/LineStepRow.h"

namespace {

// How many pixels of two pictures of one size differ; inked: how many of
// the second's are not 0.
std::int64_t Differing(const TImg& rows, const TImg& pixels, std::int64_t& inked) {
  std::int64_t differing = 0;
  inked = 0;
  for (std::int64_t p = 0; p < std::int64_t{pixels.Width} * pixels.Height; ++p) {
    differing += rows.Pixels[p] != pixels.Pixels[p];
    inked += pixels.Pixels[p] != 0;
  }
  return differing;
}

// Works out count pixels' three places and fates with every kernel this
// processor has (places(kernel, ...) false where it has none) and holds each
// to the plain kernel's, bit for bit; answers how many kernels it compared.
template <class TPlaces>
int HoldKernelsToPlain(int count, int caseNumber, TPlaces&& places) {
  double plain[3][kArcStepChunk];
  TArcPixelFate plainFate[kArcStepChunk];
  EXPECT_TRUE(places(TRowKernel::Plain, plain[0], plain[1], plain[2], plainFate));
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(count);
  int compared = 0;
  for (TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
    double place[3][kArcStepChunk];
    TArcPixelFate fate[kArcStepChunk];
    if (!places(kernel, place[0], place[1], place[2], fate)) continue;
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(std::memcmp(place[j], plain[j], bytes), 0)
          << "case " << caseNumber << ", kernel " << static_cast<int>(kernel) << ", place " << j;
    EXPECT_EQ(std::memcmp(fate, plainFate, static_cast<std::size_t>(count)), 0) << "case " << caseNumber;
    ++compared;
  }
  return compared;
}

// The current arc step plotted row by row over the box in tiles of columns,
// as the drawing's stamp rectangles cut a picture (23 wide: no multiple of
// a vector, and the last one narrower): a tile beside the step's wedges or
// joins leaves their rows out.
void PlotArcRowsInTiles(TLineImage& line, const TRect& box) {
  constexpr std::int32_t kTile = 23;
  for (std::int32_t x0 = box.left; x0 < box.right; x0 += kTile) {
    const std::int32_t x1 = std::min(box.right, x0 + kTile);
    std::int32_t top = box.top, bottom = box.bottom;
    line.ArcRows(top, bottom, x0, x1);
    line.PlotArcRows(top, bottom, x0, x1, nullptr);
  }
}

// A stroke without a pen of the given thickness drawing into target.
TLineImage PenlessLine(TImg& target, int thickness, bool roundCaps) {
  TLineImage line(nullptr, 1, 1);
  line.Target = &target;
  line.Thickness = thickness;
  line.IntThickness = thickness;
  line.HalfThickness = thickness / 2.0;
  line.JoinReach = 0.8 * thickness;
  line.RoundCaps = roundCaps;
  return line;
}

struct TStep {
  double CentreX, CentreY, Radius, Angle, Turn;
  int Thickness;
  bool RoundCaps;
  std::uint8_t Orientation;
  // The step's place in its arc: first, middle or last.
  enum { First, Middle, Last } Place;
  bool StartJoin, EndJoin;
  double StartNormal, EndNormal;
};

// Plots one arc step over the whole box, once row by row (visiting only the
// stretches the step can reach) and once pixel by pixel.
void PlotBothWays(const TStep& s, TImg& rows, TImg& pixels) {
  auto plot = [&](TImg& target, bool byRow) {
    TLineImage line = PenlessLine(target, s.Thickness, s.RoundCaps);
    line.Orientation = s.Orientation;
    auto at = [&](double a, double& x, double& y) {
      x = s.CentreX + s.Radius * std::cos(a), y = s.CentreY + s.Radius * std::sin(a);
    };
    double sx, sy, mx, my, ex, ey;
    at(s.Angle, sx, sy);
    at(s.Angle + s.Turn / 2, mx, my);
    at(s.Angle + s.Turn, ex, ey);
    const double step = std::hypot(ex - sx, ey - sy);
    const double before = s.Place == TStep::First ? 0 : 5 * step;
    line.Length = before + step + (s.Place == TStep::Last ? 0 : 5 * step);
    line.StartX = sx - 3 * step, line.StartY = sy + 2 * step;
    line.EndX = ex + 2 * step, line.EndY = ey - 3 * step;
    line.StartJoin = s.StartJoin, line.EndJoin = s.EndJoin;
    line.StartCos = std::cos(s.StartNormal), line.StartSin = std::sin(s.StartNormal);
    line.EndCos = std::cos(s.EndNormal), line.EndSin = std::sin(s.EndNormal);
    line.SetArcStep(sx, sy, mx, my, ex, ey, before, before + step);
    const TRect& b = target.Bounds;
    if (byRow) {
      PlotArcRowsInTiles(line, b);
      return;
    }
    for (std::int32_t y = b.top; y < b.bottom; ++y)
      for (std::int32_t x = b.left; x < b.right; ++x) line.PlotArcPixel(x, y);
  };
  plot(rows, true);
  plot(pixels, false);
}

TEST(LineImage, ArcRowsLeaveOutOnlyPixelsThePixelRoutineDrops) {
  InitFastSqrtTable();
  std::mt19937 random(20261213);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto chance = [&] { return (random() & 1) != 0; };
  int drawn = 0;
  for (int i = 0; i < 400; ++i) {
    TStep s{};
    // Radii from below the stroke's half thickness (the band covers the
    // centre) to far beyond the box (the step is nearly straight).
    const double radii[] = {uniform(1, 12), uniform(12, 60), uniform(60, 400), uniform(400, 5000)};
    s.Radius = radii[i % 4];
    s.Thickness = 1 + static_cast<int>(random() % 24);
    s.Angle = uniform(-M_PI, M_PI);
    s.Turn = (chance() ? 1 : -1) * std::min(uniform(2, 12) / s.Radius, 1.5);
    // The step lies near the middle of a 96 x 96 box.
    s.CentreX = -s.Radius * std::cos(s.Angle) + uniform(-6, 6);
    s.CentreY = -s.Radius * std::sin(s.Angle) + uniform(-6, 6);
    s.RoundCaps = chance();
    s.Orientation = chance() ? 1 : 0;
    s.Place = static_cast<decltype(s.Place)>(random() % 3);
    s.StartJoin = chance(), s.EndJoin = chance();
    s.StartNormal = uniform(-M_PI, M_PI), s.EndNormal = uniform(-M_PI, M_PI);
    TImg rows(TRect{-48, -48, 48, 48}), pixels(TRect{-48, -48, 48, 48});
    PlotBothWays(s, rows, pixels);
    std::int64_t inked = 0;
    const std::int64_t differing = Differing(rows, pixels, inked);
    drawn += inked > 0;
    ASSERT_EQ(differing, 0) << "step " << i << ": radius " << s.Radius << ", thickness " << s.Thickness << ", turn "
                            << s.Turn << ", place " << s.Place << ", orientation " << int{s.Orientation};
  }
  // The steps drew: the comparison was not between empty pictures.
  EXPECT_GT(drawn, 300);
}

// Whole arcs, plain, turned and stretched (where the steps' circles lie
// apart), step after step: the rows visited with the ring every step of the
// arc shares leave out only pixels the pixel routine drops.
TEST(LineImage, ArcRowsWithTheArcsRingLeaveOutOnlyPixelsThePixelRoutineDrops) {
  InitFastSqrtTable();
  std::mt19937 random(1214);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  constexpr int kSteps = 32;
  int drawn = 0;
  for (int i = 0; i < 60; ++i) {
    // Line, arc through a middle point, line: the arc's ends are joined.
    std::vector<TFigurePoint> points = {{TPointFlag::Line, -40, uniform(-10, 10)},
                                        {TPointFlag::Line, -25, uniform(-20, 20)},
                                        {TPointFlag::Arc, uniform(-5, 5), uniform(-30, 30)},
                                        {TPointFlag::Line, 25, uniform(-20, 20)},
                                        {TPointFlag::Line, 40, uniform(-10, 10)}};
    TPartTransform transform;
    if (i % 3 != 0) {
      const double angle = uniform(-M_PI, M_PI), sx = uniform(0.5, 1.5), sy = i % 3 == 1 ? sx : uniform(0.5, 1.5);
      transform.fa = sx * std::cos(angle), transform.fb = -sy * std::sin(angle);
      transform.fd = sx * std::sin(angle), transform.fe = sy * std::cos(angle);
    }
    const int thickness = 1 + static_cast<int>(random() % 20);
    bool closed = false;
    const std::vector<TDrawSegment> table = MakeSegmentTable(points, transform, thickness, closed);
    if (table[2].Flag != TPointFlag::Arc) continue;
    const TDrawSegment& e = table[2];
    // The steps as the drawing makes them.
    auto drawnAt = [&](double theta, double& x, double& y) {
      const double fx = e.CentreX + e.Radius * std::cos(theta), fy = e.CentreY + e.Radius * std::sin(theta);
      x = transform.fa * fx + transform.fb * fy + transform.fc, y = transform.fd * fx + transform.fe * fy + transform.ff;
    };
    struct TPlace {
      double Sx, Sy, Mx, My, Ex, Ey, L0, L1;
    };
    std::vector<TPlace> steps;
    std::vector<TLineImage::TStepCircle> circles;
    const double delta = (e.Outgoing - e.Incoming) / kSteps;
    double sx = 0, sy = 0, length = 0;
    drawnAt(e.Incoming, sx, sy);
    for (int k = 0; k < kSteps; ++k) {
      TPlace p{sx, sy, 0, 0, 0, 0, length, 0};
      drawnAt(e.Incoming + k * delta + delta / 2, p.Mx, p.My);
      drawnAt(e.Incoming + (k + 1) * delta, p.Ex, p.Ey);
      p.L1 = length += std::hypot(p.Ex - p.Sx, p.Ey - p.Sy);
      steps.push_back(p);
      circles.push_back(TLineImage::StepCircle(p.Sx, p.Sy, p.Mx, p.My, p.Ex, p.Ey));
      sx = p.Ex, sy = p.Ey;
    }
    TImg rows(TRect{-64, -64, 64, 64}), pixels(TRect{-64, -64, 64, 64});
    const bool roundCaps = random() % 2;
    for (TImg* target : {&rows, &pixels}) {
      TLineImage line = PenlessLine(*target, thickness, roundCaps);
      line.SetSegment(table, 2, closed);
      if (target == &rows) line.SetArcCircles(circles.data(), kSteps);
      const TRect& b = target->Bounds;
      for (int k = 0; k < kSteps; ++k) {
        const TPlace& p = steps[static_cast<std::size_t>(k)];
        line.SetArcStep(p.Sx, p.Sy, p.Mx, p.My, p.Ex, p.Ey, p.L0, p.L1, &circles[static_cast<std::size_t>(k)]);
        if (target == &rows) {
          PlotArcRowsInTiles(line, b);
          continue;
        }
        for (std::int32_t y = b.top; y < b.bottom; ++y)
          for (std::int32_t x = b.left; x < b.right; ++x) line.PlotArcPixel(x, y);
      }
    }
    std::int64_t inked = 0;
    const std::int64_t differing = Differing(rows, pixels, inked);
    drawn += inked > 0;
    ASSERT_EQ(differing, 0) << "arc " << i << ": thickness " << thickness << (roundCaps ? ", round" : ", square");
  }
  EXPECT_GT(drawn, 30);
}

// Open and closed polylines with sharp and shallow corners, square or round
// pens: each segment plotted row by row and pixel by pixel.
TEST(LineImage, LineRowsLeaveOutOnlyPixelsThePixelRoutineDrops) {
  InitFastSqrtTable();
  std::mt19937 random(1213);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int drawn = 0;
  for (int i = 0; i < 150; ++i) {
    std::vector<TFigurePoint> points;
    const int count = 2 + static_cast<int>(random() % 5);
    for (int p = 0; p < count; ++p) points.push_back({TPointFlag::Line, uniform(-40, 40), uniform(-40, 40)});
    const int thickness = 1 + static_cast<int>(random() % 20);
    if (random() % 2) points.push_back({TPointFlag::Line, points[0].X + uniform(-1, 1), points[0].Y});
    bool closed = false;
    const std::vector<TDrawSegment> table = MakeSegmentTable(points, TPartTransform{}, thickness, closed);
    TImg rows(TRect{-48, -48, 48, 48}), pixels(TRect{-48, -48, 48, 48});
    const bool roundCaps = random() % 2;
    for (TImg* target : {&rows, &pixels}) {
      TLineImage line = PenlessLine(*target, thickness, roundCaps);
      for (std::size_t e = 1; e < table.size(); ++e) {
        line.SetSegment(table, e, closed);
        const TRect& b = target->Bounds;
        if (target == &rows) {
          line.PlotLineStamp(b, TRect{}, b.top, b.bottom);
          continue;
        }
        for (std::int32_t y = b.top; y < b.bottom; ++y)
          for (std::int32_t x = b.left; x < b.right; ++x) line.PlotLinePixel(x, y);
      }
    }
    std::int64_t inked = 0;
    const std::int64_t differing = Differing(rows, pixels, inked);
    drawn += inked > 0;
    ASSERT_EQ(differing, 0) << "outline " << i << ": " << count << " points, thickness " << thickness
                            << (closed ? ", closed" : ", open") << (roundCaps ? ", round" : ", square");
  }
  EXPECT_EQ(drawn, 150);
}

// The vector kernels that work out a row's places on an arc step give the
// plain kernel's values to the last bit: near the centre (the square root
// table, the centre pixel itself), far out, on both sides of the circle and
// for a step whose chord has no length.
TEST(LineImage, ArcStepKernelsAgreeBitForBit) {
  std::mt19937 random(4242);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    TArcStepFrame frame;
    frame.LocalX = uniform(-300, 300);
    frame.LocalRadius = i % 3 == 0 ? uniform(0, 20) : uniform(20, 3000);
    frame.HalfThickness = uniform(0.5, 12);
    frame.Inner = i % 2 == 0;
    const double nu = uniform(-M_PI, M_PI);
    frame.ChordCos = std::cos(nu), frame.ChordSin = std::sin(nu);
    frame.LengthStart = uniform(0, 100);
    frame.LengthEnd = frame.LengthStart + uniform(0, 5);
    frame.StartProjection = uniform(-50, 50);
    frame.EndProjection = i % 10 == 0 ? frame.StartProjection : frame.StartProjection + uniform(-5, 5);
    frame.Thickness = 2 * frame.HalfThickness;
    frame.Length = frame.LengthEnd + uniform(0, 200);
    frame.StartJoin = i % 4 == 0, frame.EndJoin = i % 3 == 0;
    frame.LocalY = uniform(-300, 300);
    // Pixels of a few rows in order with gaps (those already opaque are
    // left out); every fifth set starts left of the centre on its row and
    // passes through the centre itself.
    if (i % 5 == 0) frame.LocalX = std::trunc(frame.LocalX), frame.LocalY = std::trunc(frame.LocalY);
    const int count = 1 + static_cast<int>(random() % kArcStepChunk);
    std::int32_t xs[kArcStepChunk], ys[kArcStepChunk];
    xs[0] = static_cast<std::int32_t>(i % 5 == 0 ? frame.LocalX - 30 : uniform(-400, 400));
    ys[0] = static_cast<std::int32_t>(i % 5 == 0 ? frame.LocalY : uniform(-400, 400));
    for (int k = 1; k < count; ++k) {
      const bool nextRow = random() % 40 == 0;
      xs[k] = nextRow ? xs[0] : xs[k - 1] + 1 + static_cast<std::int32_t>(random() % 3 == 0);
      ys[k] = ys[k - 1] + nextRow;
    }
    compared += HoldKernelsToPlain(count, i, [&](TRowKernel kernel, double* d, double* e, double* f, TArcPixelFate* fate) {
      return ArcStepPlacesWith(kernel, frame, xs, ys, count, d, e, f, fate);
    });
  }
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

// The vector kernels work out the square root table's entries instead of
// reading them: every square the table holds (whole ones, those just below
// and above a whole one, those at its last entry and just beyond it) gives
// each kernel the table's root, in runs of every length so that the tails
// of a vector are held too. With a circle of no radius the distance across
// is the root itself.
TEST(LineImage, ArcStepKernelsGiveTheRootTablesRoots) {
  InitFastSqrtTable();
  TArcStepFrame frame;
  frame.HalfThickness = 0.5, frame.Thickness = 1, frame.Length = 10, frame.LengthEnd = 1;
  frame.EndProjection = 1;
  std::mt19937 random(4848);
  int compared = 0, cases = 0;
  // Centres on a pixel (whole squares), a hair off one and halfway between.
  for (const double offset : {0.0, 1e-7, 0.5, 0.999999}) {
    frame.LocalX = offset, frame.LocalY = offset / 2;
    std::int32_t xs[kArcStepChunk], ys[kArcStepChunk];
    int count = 0;
    // The columns right of the centre over rows reaching past the table's
    // last square (181 squared is 32761, 182 squared 33124).
    auto flush = [&] {
      compared += HoldKernelsToPlain(count, cases++, [&](TRowKernel kernel, double* d, double* e, double* f,
                                                         TArcPixelFate* fate) {
        return ArcStepPlacesWith(kernel, frame, xs, ys, count, d, e, f, fate);
      });
      double d[kArcStepChunk], e[kArcStepChunk], f[kArcStepChunk];
      TArcPixelFate fate[kArcStepChunk];
      ASSERT_TRUE(ArcStepPlacesWith(TRowKernel::Plain, frame, xs, ys, count, d, e, f, fate));
      for (int k = 0; k < count; ++k) {
        const double dx = xs[k] - frame.LocalX, dy = ys[k] - frame.LocalY;
        ASSERT_EQ(d[k], FastSqrt(dx * dx + dy * dy)) << "pixel " << xs[k] << ", " << ys[k];
      }
      count = 0;
    };
    int run = 1 + static_cast<int>(random() % kArcStepChunk);
    for (std::int32_t y = 0; y <= 184; y += 1 + (y > 8 && y < 176) * 3)
      for (std::int32_t x = 0; x <= 184; ++x) {
        xs[count] = x, ys[count] = y;
        if (++count == run) flush(), run = 1 + static_cast<int>(random() % kArcStepChunk);
      }
    if (count > 0) flush();
  }
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

// The vector kernels that work out a line's places give the plain kernel's
// values to the last bit, and the fates the pixel routine's tests give:
// upright and mirrored, joined and open ends, pixels on the band's edges,
// beyond the line's ends and far off it.
TEST(LineImage, LineStepKernelsAgreeBitForBit) {
  std::mt19937 random(4343);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    TLineStepFrame frame;
    const double theta = uniform(-M_PI, M_PI);
    frame.Cos = std::cos(theta), frame.Sin = std::sin(theta);
    frame.Along = uniform(-200, 200), frame.Across = uniform(-200, 200);
    frame.Thickness = 1 + static_cast<int>(random() % 24);
    frame.HalfThickness = frame.Thickness / 2.0;
    frame.Length = uniform(0, 120);
    frame.Upright = i % 2 == 0;
    frame.StartJoin = i % 3 == 0, frame.EndJoin = i % 4 < 2;
    const double beta = uniform(0.05, 3.1), gamma = uniform(0.05, 3.1);
    frame.StartCos = std::cos(beta), frame.StartSin = std::sin(beta);
    frame.EndCos = std::cos(gamma), frame.EndSin = std::sin(gamma);
    // Pixels around the line: from its start to beyond its end, across the
    // band and a little beyond.
    const int count = 1 + static_cast<int>(random() % kArcStepChunk);
    std::int32_t xs[kArcStepChunk], ys[kArcStepChunk];
    for (int k = 0; k < count; ++k) {
      const double t = uniform(-30, frame.Length + 30), a = uniform(-frame.Thickness - 4.0, frame.Thickness + 4.0);
      xs[k] = static_cast<std::int32_t>(std::lround(frame.Along * frame.Cos - frame.Across * frame.Sin +
                                                    t * frame.Cos - a * frame.Sin));
      ys[k] = static_cast<std::int32_t>(std::lround(frame.Along * frame.Sin + frame.Across * frame.Cos +
                                                    t * frame.Sin + a * frame.Cos));
    }
    compared += HoldKernelsToPlain(count, i, [&](TRowKernel kernel, double* a, double* t, double* h, TArcPixelFate* fate) {
      return LineStepPlacesWith(kernel, frame, xs, ys, count, a, t, h, fate);
    });
  }
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

// Pixels sorted by fate: every kernel lists the inside and edge pixels, each
// in order and none dropped, for runs of every length (the tails of a
// vector included) and fates alone, in runs or mixed.
TEST(LineImage, PixelsByFateKernelsAgree) {
  std::mt19937 random(4747);
  int compared = 0;
  for (int i = 0; i < 200; ++i) {
    const int count = 1 + static_cast<int>(random() % kArcStepChunk);
    const int kinds = 1 + i % 3;
    TArcPixelFate fate[kArcStepChunk];
    for (int k = 0; k < count; ++k) fate[k] = static_cast<TArcPixelFate>(random() % kinds);
    std::vector<int> insideExpected, edgeExpected;
    for (int k = 0; k < count; ++k) {
      if (fate[k] == TArcPixelFate::Inside) insideExpected.push_back(k);
      if (fate[k] == TArcPixelFate::Edge) edgeExpected.push_back(k);
    }
    for (TRowKernel kernel : {TRowKernel::Plain, TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      int inside[kArcStepChunk + kUnsettledSpare], edge[kArcStepChunk + kUnsettledSpare];
      int edgeCount = -1;
      const int insideCount = ArcPixelsByFateWith(kernel, fate, count, inside, edge, edgeCount);
      if (insideCount < 0) continue;
      EXPECT_EQ(std::vector<int>(inside, inside + insideCount), insideExpected) << "case " << i;
      ASSERT_GE(edgeCount, 0);
      EXPECT_EQ(std::vector<int>(edge, edge + edgeCount), edgeExpected) << "case " << i;
      ++compared;
    }
  }
  EXPECT_GE(compared, 200);
}

// Every kernel that picks a row's pixels not yet opaque picks the plain
// kernel's, in order: stretches of every length (the tails of a vector
// included), starting anywhere, after places already gathered.
TEST(LineImage, UnsettledPixelKernelsAgree) {
  std::mt19937 random(4646);
  std::uint32_t row[300];
  int compared = 0;
  for (int i = 0; i < 200; ++i) {
    // Opaque pixels alone, in runs, or mixed with every other level.
    for (std::uint32_t& pixel : row) {
      const int pick = static_cast<int>(random() % 4);
      pixel = (pick == 0 ? 0u : pick == 1 ? static_cast<std::uint32_t>(random() % 255) : 255u) << 24 | 0x123456u;
    }
    const int from = static_cast<int>(random() % 60), to = from + static_cast<int>(random() % 200);
    const int start = static_cast<int>(random() % 40);
    std::int32_t xs0[kArcStepChunk + kUnsettledSpare] = {}, ys0[kArcStepChunk + kUnsettledSpare] = {};
    const int n0 = ArcStepUnsettledWith(TRowKernel::Plain, row, 7 - i, from, to, xs0, ys0, start);
    ASSERT_GE(n0, start);
    int expected = start;
    for (int x = from; x < to; ++x) expected += row[x] >> 24 != 255;
    ASSERT_EQ(n0, expected) << "case " << i;
    for (TRowKernel kernel : {TRowKernel::Sse2, TRowKernel::Avx2, TRowKernel::Avx512}) {
      std::int32_t xs[kArcStepChunk + kUnsettledSpare] = {}, ys[kArcStepChunk + kUnsettledSpare] = {};
      const int n = ArcStepUnsettledWith(kernel, row, 7 - i, from, to, xs, ys, start);
      if (n < 0) continue;
      ASSERT_EQ(n, n0) << "case " << i << ", kernel " << static_cast<int>(kernel);
      for (int k = start; k < n; ++k) {
        EXPECT_EQ(xs[k], xs0[k]) << "case " << i << " at " << k;
        EXPECT_EQ(ys[k], ys0[k]) << "case " << i << " at " << k;
      }
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "this processor has no vector kernel to compare";
}

}  // namespace
