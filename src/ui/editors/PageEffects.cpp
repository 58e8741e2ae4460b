// The pixel work of the page-transition effects: the scrolls as row copies
// between shifted pictures, the wipes, shapes and dissolves as runs of each
// row copied from the new picture, and the blend.

#include "ui/editors/PageEffects.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "core/Img.h"
#include "storage/ImgRawStream.h"

namespace {

// The target's picture size and where its pixels lie in it.
struct TFrame {
  int W = 0;
  int H = 0;
  int Left = 0;  // area x of the target's first column
  int Top = 0;   // area y of the target's first row
};

TFrame FrameOf(const TImg& target) {
  return TFrame{target.Area.Width(), target.Area.Height(), target.Bounds.left - target.Area.left,
                target.Bounds.top - target.Area.top};
}

int Trunc(double value) { return static_cast<int>(std::trunc(value)); }

// The separable shapes: a pixel takes the new picture when its column's
// test and its row's test hold (both) or when either holds. Runs of columns
// are copied whole.
template <class TColumn, class TRow>
void TakeNewByLines(TImg& target, const TImg& source, TColumn column, TRow rowTest, bool both) {
  const TFrame f = FrameOf(target);
  std::vector<std::pair<int, int>> runs;  // [first, end) of the columns whose test holds
  for (int c = 0; c < target.Width; ++c) {
    if (!column(f.Left + c)) continue;
    if (!runs.empty() && runs.back().second == c)
      runs.back().second = c + 1;
    else
      runs.emplace_back(c, c + 1);
  }
  for (int r = 0; r < target.Height; ++r) {
    const bool inRow = rowTest(f.Top + r);
    if (both && !inRow) continue;
    uint32_t* to = target.Pixels + int64_t{r} * target.Width;
    const uint32_t* from = source.Pixels + int64_t{r} * source.Width;
    if (!both && inRow) {
      std::memcpy(to, from, size_t(target.Width) * 4);
      continue;
    }
    for (const auto& [a, b] : runs) std::memcpy(to + a, from + a, size_t(b - a) * 4);
  }
}

// A picture read at a shift: the pixel of area position (x, y) comes from
// the plane's (x - Dx, y - Dy), where the plane covers that point.
struct TShifted {
  const uint32_t* Pixels = nullptr;
  int Stride = 0;
  TRect Rect;  // area coordinates, inside the area
  int Dx = 0;
  int Dy = 0;
  bool IsTarget = false;  // the target's own pixels, read before overwritten
};

// The picture of image at the shift (dx, dy). Pixels outside the image's
// bounds are read from its raw stream when it has one; holder keeps what was
// read. Otherwise the plane is the image's own pixels (isTarget: those of the
// target being drawn).
TShifted ShiftedPicture(const TImg& image, int dx, int dy, bool isTarget, std::optional<TImg>& holder) {
  TShifted plane;
  plane.Dx = dx;
  plane.Dy = dy;
  const TImg* pixels = &image;
  const bool partial = image.Bounds != image.Area;
  if (partial && image.RawStream && (dx != 0 || dy != 0)) {
    const TRect wanted{image.Bounds.left - dx, image.Bounds.top - dy, image.Bounds.right - dx,
                       image.Bounds.bottom - dy};
    const TRect rect = IntersectRects(wanted, image.Area);
    if (rect.IsEmpty()) return plane;
    holder.emplace(rect);
    ReadRawArea(*holder, image.RawStream, image.Area);
    pixels = &*holder;
  } else {
    plane.IsTarget = isTarget;
  }
  if (!pixels->HasPixels()) return plane;
  const TRect inArea = IntersectRects(pixels->Bounds, image.Area);
  plane.Pixels = pixels->Pixels;
  plane.Stride = pixels->Width;
  plane.Rect = TRect{inArea.left - image.Area.left, inArea.top - image.Area.top, inArea.right - image.Area.left,
                     inArea.bottom - image.Area.top};
  // The plane's pixel (0, 0) is the holder's first pixel.
  const int skipX = inArea.left - pixels->Bounds.left;
  const int skipY = inArea.top - pixels->Bounds.top;
  if (!plane.Rect.IsEmpty()) plane.Pixels += int64_t{skipY} * plane.Stride + skipX;
  return plane;
}

// The columns [a, b) of the target row at area row y that the plane covers,
// and the plane's pixel for column a.
const uint32_t* PlaneSpan(const TShifted& p, int y, int left, int right, int& a, int& b) {
  a = b = 0;
  if (!p.Pixels) return nullptr;
  const int py = y - p.Dy;
  if (py < p.Rect.top || py >= p.Rect.bottom) return nullptr;
  a = std::max(left, p.Rect.left + p.Dx);
  b = std::min(right, p.Rect.right + p.Dx);
  if (a >= b) return nullptr;
  return p.Pixels + int64_t{py - p.Rect.top} * p.Stride + (a - p.Dx - p.Rect.left);
}

// Each target pixel takes first where it covers, else second where it
// covers, else keeps its value. A plane of the target's own pixels is read a
// row ahead of the writing: the rows go in the order that reaches each row
// it reads before the row is overwritten.
void Compose(TImg& target, const TShifted& first, const TShifted& second) {
  const TFrame f = FrameOf(target);
  const int left = f.Left;
  const int right = f.Left + target.Width;
  const TShifted* own = first.IsTarget ? &first : second.IsTarget ? &second : nullptr;
  const bool upwards = own && own->Dy > 0;
  std::vector<uint32_t> ownRow(own ? static_cast<size_t>(target.Width) : 0);
  for (int k = 0; k < target.Height; ++k) {
    const int r = upwards ? target.Height - 1 - k : k;
    const int y = f.Top + r;
    uint32_t* row = target.Pixels + int64_t{r} * target.Width;
    int fa = 0, fb = 0, sa = 0, sb = 0;
    const uint32_t* fp = PlaneSpan(first, y, left, right, fa, fb);
    const uint32_t* sp = PlaneSpan(second, y, left, right, sa, sb);
    if (own) {
      const uint32_t*& ownSpan = own == &first ? fp : sp;
      const int a = own == &first ? fa : sa, b = own == &first ? fb : sb;
      if (ownSpan) {
        std::memcpy(ownRow.data(), ownSpan, size_t(b - a) * 4);
        ownSpan = ownRow.data();
      }
    }
    auto copySecond = [&](int a, int b) {
      if (sp && a < b) std::memcpy(row + (a - left), sp + (a - sa), size_t(b - a) * 4);
    };
    if (fp) {
      copySecond(sa, std::min(sb, fa));
      copySecond(std::max(sa, fb), sb);
      std::memcpy(row + (fa - left), fp, size_t(fb - fa) * 4);
    } else {
      copySecond(sa, sb);
    }
  }
}

}  // namespace

void ApplyPush(TImg& target, const TImg& source, int variant, double d) {
  const TFrame f = FrameOf(target);
  const int sx = Trunc(d * f.W), sy = Trunc(d * f.H);
  int ox = 0, oy = 0, nx = 0, ny = 0;
  switch (variant) {
    case 0: ox = -sx; nx = Trunc(f.W - d * f.W); break;
    case 1: ox = sx; nx = Trunc(d * f.W - f.W); break;
    case 2: oy = -sy; ny = Trunc(f.H - d * f.H); break;
    case 3: oy = sy; ny = Trunc(d * f.H - f.H); break;
    default: return;
  }
  std::optional<TImg> oldHolder, newHolder;
  const TShifted old = ShiftedPicture(target, ox, oy, true, oldHolder);
  const TShifted fresh = ShiftedPicture(source, nx, ny, false, newHolder);
  Compose(target, fresh, old);
}

void ApplySlideAway(TImg& target, const TImg& source, int variant, double d) {
  const TFrame f = FrameOf(target);
  const int sx = Trunc(d * f.W), sy = Trunc(d * f.H);
  // Per variant: the old picture's direction in x and y.
  static constexpr int kDirections[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  if (variant < 0 || variant > 7) return;
  const int dx = kDirections[variant][0] * sx, dy = kDirections[variant][1] * sy;
  std::optional<TImg> oldHolder, newHolder;
  const TShifted old = ShiftedPicture(target, dx, dy, true, oldHolder);
  const TShifted still = ShiftedPicture(source, 0, 0, false, newHolder);
  Compose(target, old, still);
}

void ApplyWipe(TImg& target, const TImg& source, TWipe variant, double d) {
  const TFrame f = FrameOf(target);
  const int W = f.W, H = f.H, fx = Trunc(W * d), fy = Trunc(H * d);
  auto none = [](int) { return false; };
  switch (variant) {
    case TWipe::FromRight: TakeNewByLines(target, source, [&](int x) { return x > W - fx; }, none, false); break;
    case TWipe::FromLeft: TakeNewByLines(target, source, [&](int x) { return x < fx; }, none, false); break;
    case TWipe::FromBottom: TakeNewByLines(target, source, none, [&](int y) { return y > H - fy; }, false); break;
    case TWipe::FromTop: TakeNewByLines(target, source, none, [&](int y) { return y < fy; }, false); break;
    case TWipe::CentreToSides:
      TakeNewByLines(target, source, [&](int x) { return std::abs(x - W / 2) < fx / 2; }, none, false);
      break;
    case TWipe::SidesToCentre:
      TakeNewByLines(target, source, [&](int x) { return std::abs(x - W / 2) >= (W - fx) / 2; }, none, false);
      break;
    case TWipe::MiddleToEdges:
      TakeNewByLines(target, source, none, [&](int y) { return std::abs(y - H / 2) < fy / 2; }, false);
      break;
    case TWipe::EdgesToMiddle:
      TakeNewByLines(target, source, none, [&](int y) { return std::abs(y - H / 2) >= (H - fy) / 2; }, false);
      break;
  }
}

namespace {

// The clock hand at progress e, from 12 o'clock turning clockwise.
struct TClockHand {
  int Degrees = 0;
  int Slope = 0;

  explicit TClockHand(double e) {
    // Beyond this the hand is upright; the bound keeps the slope an int.
    constexpr double kUpright = 1410065407.0;
    const double a = std::numbers::pi / 2 - 2 * std::numbers::pi * e;
    Degrees = Trunc(360 * e);
    const double s = std::sin(a), c = std::cos(a);
    const double slope = std::abs(c) > 0.00001 ? std::trunc(100000 * s / c) : std::copysign(kUpright, s);
    Slope = static_cast<int>(std::clamp(slope, -kUpright, kUpright));
  }

  // rise is -cy * 100000 in 32-bit arithmetic.
  bool Swept(int cx, int cy, int32_t rise) const {
    if (cx == 0) return cy > 0 ? Degrees > 180 : Degrees > 0;
    const auto q = static_cast<int32_t>(static_cast<uint32_t>(int64_t{rise} / cx));
    if (cx > 0) return Degrees >= 180 || q >= Slope;
    return Degrees > 180 && q >= Slope;
  }
};

int32_t Rise(int cy) { return static_cast<int32_t>(static_cast<uint32_t>(int64_t{-cy} * 100000)); }

// Copies the source's pixels of row r into the target for the columns
// [a, b).
void CopySpan(TImg& target, const TImg& source, int r, int a, int b) {
  if (a < b)
    std::memcpy(target.Pixels + int64_t{r} * target.Width + a, source.Pixels + int64_t{r} * source.Width + a,
                size_t(b - a) * 4);
}

// Over the columns [lo, hi) a test that changes its answer at most once:
// the columns where it holds, copied as one run.
template <class TTest>
void CopyWhereMonotone(TImg& target, const TImg& source, int r, int lo, int hi, TTest test) {
  if (lo >= hi) return;
  const bool first = test(lo);
  if (first == test(hi - 1)) {
    if (first) CopySpan(target, source, r, lo, hi);
    return;
  }
  // The first column whose answer differs from the first column's.
  int a = lo + 1, b = hi - 1;
  while (a < b) {
    const int m = a + (b - a) / 2;
    if (test(m) == first)
      a = m + 1;
    else
      b = m;
  }
  if (first)
    CopySpan(target, source, r, lo, a);
  else
    CopySpan(target, source, r, a, hi);
}

void ApplyClock(TImg& target, const TImg& source, double e, bool sweptTakesNew) {
  const TFrame f = FrameOf(target);
  const TClockHand hand(e);
  const int hx = f.W / 2, hy = f.H / 2;
  // Columns left of the hand's axis, the axis and right of it: on each side
  // rise / cx moves one way only, so the test changes at most once there.
  const int axis = std::clamp(hx - f.Left, 0, target.Width);
  const int axisEnd = std::clamp(hx + 1 - f.Left, 0, target.Width);
  for (int r = 0; r < target.Height; ++r) {
    const int cy = f.Top + r - hy;
    const int32_t rise = Rise(cy);
    const auto take = [&](int c) { return hand.Swept(f.Left + c - hx, cy, rise) == sweptTakesNew; };
    if (rise == INT32_MIN) {
      // rise / -1 wraps: no single change along the left side.
      for (int c = 0; c < target.Width; ++c)
        if (take(c)) CopySpan(target, source, r, c, c + 1);
      continue;
    }
    CopyWhereMonotone(target, source, r, 0, axis, take);
    CopyWhereMonotone(target, source, r, axis, axisEnd, take);
    CopyWhereMonotone(target, source, r, axisEnd, target.Width, take);
  }
}

// The circles' scaled distance from the centre: -1000 … 1000 across the
// picture, one value per column or row.
std::vector<int64_t> CircleScale(int first, int count, int size) {
  std::vector<int64_t> squares(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const int64_t n = (int64_t{first + i} - size / 2) * 2000 / size;
    squares[static_cast<size_t>(i)] = n * n;
  }
  return squares;
}

void ApplyCircle(TImg& target, const TImg& source, double d, bool fromInside) {
  const TFrame f = FrameOf(target);
  if (f.W <= 0 || f.H <= 0) return;
  const std::vector<int64_t> xs = CircleScale(f.Left, target.Width, f.W);
  const std::vector<int64_t> ys = CircleScale(f.Top, target.Height, f.H);
  constexpr double kCorner = 1999396;  // 1414², the corner's distance squared
  const double bound = fromInside ? kCorner * d * d : (1 - d) * (1 - d) * kCorner;
  // The column nearest the centre: the distances fall up to it and grow
  // after it, so each side changes its answer at most once.
  const int middle = static_cast<int>(std::min_element(xs.begin(), xs.end()) - xs.begin());
  for (int r = 0; r < target.Height; ++r) {
    const int64_t y2 = ys[static_cast<size_t>(r)];
    const auto take = [&](int c) {
      const auto sum = static_cast<double>(xs[static_cast<size_t>(c)] + y2);
      return fromInside ? bound > sum : sum > bound;
    };
    CopyWhereMonotone(target, source, r, 0, middle, take);
    CopyWhereMonotone(target, source, r, middle, target.Width, take);
  }
}

}  // namespace

void ApplyShapeWipe(TImg& target, const TImg& source, TShapeWipe variant, double d) {
  const TFrame f = FrameOf(target);
  const int W = f.W, H = f.H, fx = Trunc(W * d), fy = Trunc(H * d);
  auto outsideX = [&](int x) { return std::abs(x - W / 2) > (W - fx) / 2; };
  auto outsideY = [&](int y) { return std::abs(y - H / 2) > (H - fy) / 2; };
  auto insideX = [&](int x) { return std::abs(x - W / 2) < fx / 2; };
  auto insideY = [&](int y) { return std::abs(y - H / 2) < fy / 2; };
  switch (variant) {
    case TShapeWipe::SquareFromOutside: TakeNewByLines(target, source, outsideX, outsideY, false); break;
    case TShapeWipe::SquareFromInside: TakeNewByLines(target, source, insideX, insideY, true); break;
    case TShapeWipe::CircleFromOutside: ApplyCircle(target, source, d, false); break;
    case TShapeWipe::CircleFromInside: ApplyCircle(target, source, d, true); break;
    case TShapeWipe::CrossFromOutside: TakeNewByLines(target, source, outsideX, outsideY, true); break;
    case TShapeWipe::CrossFromInside: TakeNewByLines(target, source, insideX, insideY, false); break;
    case TShapeWipe::Clockwise: ApplyClock(target, source, d, true); break;
    case TShapeWipe::Anticlockwise: ApplyClock(target, source, 1 - d, false); break;
  }
}

uint32_t DissolveHashX(uint32_t a) {
  const uint32_t v = 9u * a * a * a + 5u * a * a + 15u * a;
  return static_cast<uint32_t>(static_cast<int32_t>(v) >> 12);
}

uint32_t DissolveHashY(uint32_t a) {
  const uint32_t v = 11u * a * a * a + 7u * a * a + 17u * a;
  return static_cast<uint32_t>(static_cast<int32_t>(v) >> 12);
}

namespace {

// Both opaque: the weights share the factor 255, the division is by 256.
// Red and blue go through one multiply each way: a channel's sum stays below
// 65536, so the two never meet.
inline uint32_t BlendOpaque(uint32_t old, uint32_t fresh, uint32_t o) {
  const uint32_t redBlue = (((old & 0xFF00FF) * (256 - o) + (fresh & 0xFF00FF) * o) >> 8) & 0xFF00FF;
  const uint32_t green = (((old & 0xFF00) * (256 - o) + (fresh & 0xFF00) * o) >> 8) & 0xFF00;
  return 0xFF000000 | redBlue | green;
}

uint32_t BlendAny(uint32_t old, uint32_t fresh, uint32_t o) {
  if ((old & fresh) >> 24 == 0xFF) return BlendOpaque(old, fresh, o);
  const uint32_t F = o * (fresh >> 24), G = (256 - o) * (old >> 24), S = F + G;
  uint32_t result = (S / 256) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (old >> shift) & 0xFF, b = (fresh >> shift) & 0xFF;
    const uint32_t channel = S > 0 ? (G * a + F * b) / S : (o * b + (256 - o) * a) / 256;
    result |= channel << shift;
  }
  return result;
}

void ApplyBlend(TImg& target, const TImg& source, double d) {
  const uint32_t o = static_cast<uint32_t>(std::clamp(Trunc(256 * d), 0, 256));
  const int width = target.Width;
  for (int r = 0; r < target.Height; ++r) {
    uint32_t* to = target.Pixels + int64_t{r} * width;
    const uint32_t* from = source.Pixels + int64_t{r} * source.Width;
    // A row of opaque pixels on both sides (the usual page) goes through the
    // short form without a test per pixel.
    uint32_t alpha = 0xFF000000;
    for (int c = 0; c < width; ++c) alpha &= to[c] & from[c];
    if (alpha == 0xFF000000) {
      for (int c = 0; c < width; ++c) to[c] = BlendOpaque(to[c], from[c], o);
    } else {
      for (int c = 0; c < width; ++c) to[c] = BlendAny(to[c], from[c], o);
    }
  }
}

// The dissolve's marked blocks of one grid, drawn in the fixed order of the
// hash: a later frame with more marks goes on from where the last one
// stopped, a frame with fewer draws again from the start.
struct TDissolveMarks {
  uint32_t Columns = 0;
  uint32_t Rows = 0;
  int64_t Drawn = 0;
  uint32_t Next = 12345;
  std::vector<uint8_t> Marked;

  void DrawUpTo(uint32_t columns, uint32_t rows, int64_t marks) {
    if (columns != Columns || rows != Rows || marks < Drawn) {
      Columns = columns;
      Rows = rows;
      Drawn = 0;
      Next = 12345;
      Marked.assign(size_t{columns} * rows, 0);
    }
    auto draw = [this](uint32_t& X, uint32_t& Y) {
      X = DissolveHashX(Next) % Columns;
      Y = DissolveHashY(Next + 1) % Rows;
      Next += 2;
    };
    for (; Drawn < marks; ++Drawn) {
      uint32_t X = 0, Y = 0;
      draw(X, Y);
      for (int retry = 0; retry < 10 && Marked[size_t{Y} * Columns + X]; ++retry) draw(X, Y);
      Marked[size_t{Y} * Columns + X] = 1;
    }
  }
};

void ApplyDissolve(TImg& target, const TImg& source, int block, double d) {
  const TFrame f = FrameOf(target);
  if (f.W <= 0 || f.H <= 0) return;
  const uint32_t columns = static_cast<uint32_t>(f.W / block + 1), rows = static_cast<uint32_t>(f.H / block + 1);
  // One per thread: exports draw frames on their own threads.
  thread_local TDissolveMarks marks;
  marks.DrawUpTo(columns, rows, static_cast<int64_t>(std::trunc(d * columns * rows)));
  // The target's columns in runs of one block each: [first, end) and block.
  struct TBlockRun {
    int First, End;
    uint32_t X;
  };
  std::vector<TBlockRun> blockRuns;
  for (int c = 0; c < target.Width; ++c) {
    const int x = f.Left + c;
    if (x < 0) continue;
    const uint32_t X = static_cast<uint32_t>(x / block);
    if (X >= columns) break;
    if (!blockRuns.empty() && blockRuns.back().X == X)
      blockRuns.back().End = c + 1;
    else
      blockRuns.push_back({c, c + 1, X});
  }
  std::vector<std::pair<int, int>> copies;
  uint32_t copiesFor = UINT32_MAX;
  for (int r = 0; r < target.Height; ++r) {
    const int y = f.Top + r;
    if (y < 0 || static_cast<uint32_t>(y / block) >= rows) continue;
    const uint32_t Y = static_cast<uint32_t>(y / block);
    if (Y != copiesFor) {
      // The marked blocks of this block row, neighbours joined.
      copies.clear();
      const uint8_t* line = marks.Marked.data() + size_t{Y} * columns;
      for (const TBlockRun& run : blockRuns) {
        if (!line[run.X]) continue;
        if (!copies.empty() && copies.back().second == run.First)
          copies.back().second = run.End;
        else
          copies.emplace_back(run.First, run.End);
      }
      copiesFor = Y;
    }
    for (const auto& [a, b] : copies) CopySpan(target, source, r, a, b);
  }
}

}  // namespace

void ApplyBlendOrDissolve(TImg& target, const TImg& source, TBlendDissolve variant, double d) {
  switch (variant) {
    case TBlendDissolve::Blend: ApplyBlend(target, source, d); break;
    case TBlendDissolve::SmallBlocks: ApplyDissolve(target, source, 4, d); break;
    case TBlendDissolve::MediumBlocks: ApplyDissolve(target, source, 8, d); break;
    case TBlendDissolve::LargeBlocks: ApplyDissolve(target, source, 16, d); break;
  }
}
