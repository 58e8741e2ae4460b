// The pixel work of the scissors cut on small planes: how a part meets the
// cut, the piece taken out, the hole punched, and the block clusters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "board/ScanFill.h"
#include "board/cut/BlockGrid.h"
#include "board/cut/CutPixels.h"
#include "model/PartTransform.h"

namespace {

// A plane of size x size whose inside is the square [from, to) in both
// directions, in the cut's convention (outside bytes have both low bits).
std::vector<std::uint8_t> SquareMask(int size, int from, int to) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(size) * static_cast<std::size_t>(size + 2), kCutOutsideRect);
  for (int y = from; y < to; ++y)
    for (int x = from; x < to; ++x) m[static_cast<std::size_t>(y * size + x)] = kCutInsideRect;
  return m;
}

TImg Opaque(const TRect& bounds, std::uint32_t colour) { return TImg(bounds, colour); }

TPartTransform Identity() { return TPartTransform{}; }

TEST(ScissorsHitsPicture, TellsHowAPartOfTenPixelsMeetsTheCut) {
  // The part covers centred plane pixels -5..5; the mask is 40 x 40.
  const TImg part = Opaque({-5, -5, 5, 5}, 0xFF0000FF);
  struct Case {
    const char* name;
    int from, to;
    TScissorsHit hit;
  } cases[] = {
      {"the cut inside the part", 17, 23, TScissorsHit::CutInsidePart},
      {"the part inside the cut", 10, 30, TScissorsHit::PartInsideCut},
      {"the cut over one corner", 20, 30, TScissorsHit::Overlap},
      {"the cut beside the part", 27, 35, TScissorsHit::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = SquareMask(40, c.from, c.to);
    const TCutMask mask{bytes.data(), 40, 40};
    const TRect rect = IntersectRects({c.from - 20, c.from - 20, c.to - 20, c.to - 20}, part.Bounds);
    std::int64_t count = -1;
    EXPECT_EQ(ScissorsHitsPicture(mask, rect, part, Identity(), &count), c.hit);
    EXPECT_EQ(count, std::int64_t{rect.IsEmpty() ? 0 : rect.Width()} * (rect.IsEmpty() ? 0 : rect.Height()));
    // Without the count the walk may stop early, with the same answer.
    EXPECT_EQ(ScissorsHitsPicture(mask, rect, part, Identity(), nullptr), c.hit);
  }
}

TEST(ScissorsHitsPicture, ATransformThatIsNoNumberOrHugeMeetsNothing) {
  const TImg part = Opaque({-5, -5, 5, 5}, 0xFF0000FF);
  const std::vector<std::uint8_t> bytes = SquareMask(40, 10, 30);
  const TCutMask mask{bytes.data(), 40, 40};
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e30}) {
    TPartTransform t;
    t.ia = bad;
    t.fe = bad;
    EXPECT_EQ(ScissorsHitsPicture(mask, {-5, -5, 5, 5}, part, t, nullptr), TScissorsHit::None) << bad;
  }
}

// The fill of the outside of a loop reaches exactly what the plain
// scan-line fill reaches, on planes of noise, of walls with gaps and of
// widths that are no multiple of eight, from every kind of seed.
TEST(FillFreeBytes, SetsWhatThePlainScanLineFillReaches) {
  struct TCase {
    const char* What;
    int Width, Height;
    double Density;  // share of set bytes in the noise
    bool Walls;      // walls of set bytes every seventh row and column, with gaps
  };
  std::mt19937 random(11);
  for (const TCase& c : {TCase{"sparse noise", 37, 23, 0.2, false}, TCase{"dense noise", 64, 40, 0.45, false},
                         TCase{"walls with gaps", 61, 50, 0.05, true}, TCase{"one column", 1, 30, 0.2, false},
                         TCase{"one row", 45, 1, 0.1, false}, TCase{"empty", 19, 9, 0, false}}) {
    SCOPED_TRACE(c.What);
    std::bernoulli_distribution set(c.Density);
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(c.Width) * static_cast<std::size_t>(c.Height));
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const bool wall = c.Walls && (x % 7 == 3 || y % 7 == 3) && (x + y) % 11 != 0;
        plane[static_cast<std::size_t>(y * c.Width + x)] = wall || set(random) ? kCutInsideRect : 0;
      }
    for (int seed = 0; seed < 12; ++seed) {
      const int x = static_cast<int>(random() % static_cast<unsigned>(c.Width));
      const int y = static_cast<int>(random() % static_cast<unsigned>(c.Height));
      std::vector<std::uint8_t> expected = plane, got = plane;
      const auto free = [&](std::int64_t u, std::int64_t v) { return expected[static_cast<std::size_t>(v * c.Width + u)] == 0; };
      const std::int64_t count = ScanFill(
          c.Width, c.Height, x, y, free, free,
          [&](std::int64_t u, std::int64_t v) { expected[static_cast<std::size_t>(v * c.Width + u)] = kCutOutsideRect; },
          [](std::int64_t, std::int64_t, std::int64_t) {});
      EXPECT_EQ(FillFreeBytes(got.data(), c.Width, c.Height, x, y, kCutOutsideRect), count);
      EXPECT_EQ(got, expected) << "seed " << x << ", " << y;
    }
  }
}

// A ring joined to the outside only through a corner stays unreached inside.
TEST(FillFreeBytes, CornersDoNotJoinAndASeedOnASetByteFillsNothing) {
  const char* rows[] = {
      "..........",
      ".####.....",
      ".#..#.....",
      ".#..#.....",
      ".###.#....",
      "..........",
  };
  const int w = 10, h = 6;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[static_cast<std::size_t>(y * w + x)] = rows[y][x] == '#' ? 1 : 0;
  std::vector<std::uint8_t> filled = plane;
  EXPECT_EQ(FillFreeBytes(filled.data(), w, h, 1, 1, 3), 0);
  EXPECT_EQ(filled, plane);
  EXPECT_EQ(FillFreeBytes(filled.data(), w, h, 9, 5, 3), w * h - 12 - 4);
  for (const int inside : {2 * w + 2, 2 * w + 3, 3 * w + 2, 3 * w + 3}) EXPECT_EQ(filled[inside], 0);
  EXPECT_EQ(filled[4 * w + 4], 3);  // the corner gap itself is outside
}

TEST(ExtractCutPiece, TakesTheInsideOutOfTheSourceAndWidensANarrowPieceTo16) {
  TImg source = Opaque({-20, -20, 20, 20}, 0xFF00FF00);
  // A 3 x 3 inside at plane pixels 18..20: centred -2..0.
  const std::vector<std::uint8_t> bytes = SquareMask(40, 18, 21);
  const TCutMask mask{bytes.data(), 40, 40};
  std::unique_ptr<TImg> piece = ExtractCutPiece(mask, source, 1, 1, true, 0xFFFFFF, source.Bounds);
  ASSERT_NE(piece, nullptr);
  EXPECT_GE(piece->Width, 16);
  EXPECT_GE(piece->Height, 16);
  EXPECT_LE(piece->Width, 17);
  // The taken pixels left the source; the widened edge is paper, transparent.
  EXPECT_EQ(GetImagePixel(source, -1, -1), 0u);
  EXPECT_EQ(GetImagePixel(source, -3, -1), 0xFF00FF00u);
  EXPECT_EQ(GetImagePixel(*piece, -1, -1), 0xFF00FF00u);
  EXPECT_EQ(GetImagePixel(*piece, -5, -1), 0x00FFFFFFu);
  // Nothing opaque inside: no piece.
  TImg empty({-20, -20, 20, 20});
  EXPECT_EQ(ExtractCutPiece(mask, empty, 1, 1, true, 0xFFFFFF, empty.Bounds), nullptr);
}

TEST(ExtractCutPiece, AreasTakeWhatTheWholeSourceGivesAndLeaveTheRestAlone) {
  // Two bands of colour inside a cut of the whole plane, clear between.
  const std::vector<std::uint8_t> bytes = SquareMask(40, 0, 40);
  const TCutMask mask{bytes.data(), 40, 40};
  const auto source = [] {
    TImg s({-20, -20, 20, 20});
    FillImageRect(s, {-15, -18, 10, -16}, 0xFF00FF00);
    FillImageRect(s, {-5, 12, 15, 15}, 0x80FF0000);
    return s;
  };
  TImg whole = source(), banded = source();
  const std::unique_ptr<TImg> expected = ExtractCutPiece(mask, whole, 1, 1, true, 0x123456, whole.Bounds);
  const std::vector<TRect> bands{{-20, -19, 20, -15}, {-10, 11, 20, 16}};
  const std::unique_ptr<TImg> piece = ExtractCutPiece(mask, banded, 1, 1, true, 0x123456, bands);
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(piece, nullptr);
  ASSERT_EQ(piece->Bounds, expected->Bounds);
  const std::int64_t count = std::int64_t{piece->Width} * piece->Height;
  EXPECT_TRUE(std::equal(piece->Pixels, piece->Pixels + count, expected->Pixels));
  EXPECT_EQ(GetImagePixel(banded, 0, 13), 0u);
  // A visible pixel beyond the areas is neither taken nor cleared.
  TImg outside = source();
  const std::vector<TRect> first{bands[0]};
  const std::unique_ptr<TImg> top = ExtractCutPiece(mask, outside, 1, 1, true, 0x123456, first);
  ASSERT_NE(top, nullptr);
  EXPECT_LT(top->Bounds.bottom, 12);
  EXPECT_EQ(GetImagePixel(outside, 0, 13), 0x80FF0000u);
}

TEST(CutStepsStayOnPlane, TellsWhetherEveryPixelMapsOntoThePlane) {
  const std::vector<std::uint8_t> bytes = SquareMask(40, 10, 30);
  const TCutMask mask{bytes.data(), 40, 40};
  struct TCase {
    TRect bounds;
    double step;
    bool onPlane;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const TCase& c : {TCase{{-20, -20, 20, 20}, 1, true}, TCase{{-21, -20, 20, 20}, 1, false},
                         TCase{{-20, -20, 20, 21}, 1, false}, TCase{{-40, -40, 40, 40}, 0.5, true},
                         TCase{{-40, -40, 42, 40}, 0.5, false}, TCase{{0, 0, 0, 0}, 1, true},
                         TCase{{-5, -5, 5, 5}, nan, false}})
    EXPECT_EQ(CutStepsStayOnPlane(mask, c.bounds, c.step, c.step), c.onPlane)
        << c.bounds.left << "," << c.bounds.top << "," << c.bounds.right << "," << c.bounds.bottom << " x" << c.step;
}

TEST(EraseCutFromImage, LeavesARimTwoPixelsWideInsideTheCut) {
  // Board and plane 40 x 40; the image covers the whole board.
  const std::vector<std::uint8_t> bytes = SquareMask(40, 10, 30);
  const TCutMask mask{bytes.data(), 40, 40};
  TPartTransform record;
  record.fa = 1, record.fe = 1;
  auto image = std::make_unique<TImg>(Opaque({-20, -20, 20, 20}, 0xFFFF0000));
  image = EraseCutFromImage(mask, std::move(image), {10, 10, 30, 30}, record, 40, 40, false);
  ASSERT_NE(image, nullptr);
  for (int x = -20; x < 20; ++x) {
    // Plane column x + 20: the hole is columns 12..27 on row 20.
    const bool hole = x + 20 >= 12 && x + 20 < 28;
    EXPECT_EQ(GetImagePixel(*image, x, 0) >> 24, hole ? 0u : 0xFFu) << x;
    EXPECT_EQ(GetImagePixel(*image, x, 0) & 0xFFFFFF, 0xFF0000u);
  }
}

TEST(EraseCutFromImage, APartFarOffTheBoardOrStronglyScaledStaysWhole) {
  const std::vector<std::uint8_t> bytes = SquareMask(40, 0, 40);
  const TCutMask mask{bytes.data(), 40, 40};
  struct Case {
    const char* name;
    double scale, offset;
  } cases[] = {
      {"three million units to the right", 1, 3.0e6},
      {"scaled up a million times, half a million units off", 1.0e6, 5.0e5},
      {"three million units to the left", 1, -3.0e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPartTransform record;
    record.fa = c.scale, record.fe = c.scale, record.fc = c.offset, record.ff = c.offset;
    auto image = std::make_unique<TImg>(Opaque({-1000, -1000, 1000, 1000}, 0xFFFF0000));
    image = EraseCutFromImage(mask, std::move(image), {0, 0, 40, 40}, record, 40, 40, false);
    EXPECT_TRUE(GetOpaqueBounds(*image) == image->Bounds);
    for (int y = -1000; y < 1000; y += 97)
      for (int x = -1000; x < 1000; x += 89) ASSERT_EQ(GetImagePixel(*image, x, y) >> 24, 0xFFu) << x << "," << y;
  }
}

TEST(BlockGrid, AClusterWindingThroughAWholeUltraHighDefinitionPlaneIsTakenWhole) {
  // Columns of blocks joined alternately at the top and the bottom: one
  // cluster of about half a million blocks in single-block spans.
  TBlockGrid grid(3840, 2160);
  const int w = grid.Width() - 2, h = grid.Height() - 2;
  for (int gx = 2; gx < w; ++gx) {
    if (gx % 2 == 0) {
      for (int gy = 2; gy < h; ++gy) grid.Mark(gx, gy);
    } else {
      grid.Mark(gx, gx % 4 == 1 ? 2 : h - 1);
    }
  }
  const TRect blocks = grid.FillCluster(2, 2);
  EXPECT_EQ(blocks, (TRect{2, 2, w, h}));
  int left = 0;
  for (int gy = 0; gy < grid.Height(); ++gy)
    for (int gx = 0; gx < grid.Width(); ++gx) left += grid.At(gx, gy) == TBlockGrid::kNear ? 1 : 0;
  EXPECT_EQ(left, 0);
}

}  // namespace
