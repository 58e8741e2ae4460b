// The pending area of a paint kept as a few rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "core/DirtyPieces.h"

namespace {

// Copies the pieces and orders them by left, top, right, bottom, so the expectations need not
// follow the order in which TDirtyPieces keeps its pieces.
std::vector<TRect> Sorted(std::span<const TRect> pieces) {
  std::vector<TRect> sorted(pieces.begin(), pieces.end());
  std::sort(sorted.begin(), sorted.end(), [](const TRect& a, const TRect& b) {
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
  });
  return sorted;
}

// Each case adds its rectangles in order, then expects exactly the listed pieces and, as the
// bounds, the union of the non-empty rectangles added. Two 10 x 10 squares at 0 and 20 become one
// 30 x 30 piece, while rectangles hundreds of pixels apart stay separate.
TEST(DirtyPieces, RectanglesAreJoinedOnlyWhereOnePaintCostsLessThanTwo) {
  struct TCase {
    const char* Name;
    std::vector<TRect> Added;
    std::vector<TRect> Pieces;
  };
  const TCase cases[] = {
      {"nothing", {}, {}},
      {"an empty rectangle adds nothing", {{5, 5, 5, 9}, {1, 1, 3, 3}}, {{1, 1, 3, 3}}},
      {"a stroke's end and a button far away", {{1000, 600, 1012, 612}, {760, 1025, 860, 1080}},
       {{760, 1025, 860, 1080}, {1000, 600, 1012, 612}}},
      {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
      {"side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
      {"close enough to be worth one paint", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 30, 30}}},
      {"a third joining two", {{0, 0, 10, 10}, {1000, 0, 1010, 10}, {5, 0, 1005, 10}}, {{0, 0, 1010, 10}}},
      {"the fifth joins the closest pair",
       {{0, 0, 10, 10}, {1000, 0, 1010, 10}, {0, 1000, 10, 1010}, {1000, 1000, 1010, 1010}, {300, 300, 310, 310}},
       {{0, 0, 310, 310}, {0, 1000, 10, 1010}, {1000, 0, 1010, 10}, {1000, 1000, 1010, 1010}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDirtyPieces pieces;
    TRect box;
    for (const TRect& r : c.Added) {
      pieces.Add(r);
      // Empty rectangles stay out of the expected box, as in the case where {5, 5, 5, 9} adds
      // nothing.
      if (!r.IsEmpty()) box = UniteRects(box, r);
    }
    EXPECT_EQ(Sorted(pieces.Pieces()), c.Pieces);
    EXPECT_EQ(pieces.Bounds(), box);
  }
}

TEST(DirtyPieces, EveryAddedPixelIsInExactlyOnePieceAndTheBoxIsKept) {
  constexpr int kSide = 96;
  // A fixed seed makes every round, and so any failure, repeat exactly.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> at(0, kSide - 1), size(0, 12);
  for (int round = 0; round < 300; ++round) {
    TDirtyPieces pieces;
    std::vector<bool> added(kSide * kSide, false);
    TRect box;
    // Rounds cycle through 1 to 9 additions, so every count from one rectangle up to well past the
    // piece limit is exercised.
    const int count = 1 + round % 9;
    for (int i = 0; i < count; ++i) {
      const int x = at(random), y = at(random);
      // A size of 0 gives an empty rectangle, and the right and bottom edges are cut at kSide so
      // every pixel index stays inside the grid.
      const TRect r{x, y, std::min(kSide, x + size(random)), std::min(kSide, y + size(random))};
      pieces.Add(r);
      if (!r.IsEmpty()) box = UniteRects(box, r);
      for (int py = r.top; py < r.bottom; ++py)
        for (int px = r.left; px < r.right; ++px) added[py * kSide + px] = true;
      ASSERT_LE(pieces.Pieces().size(), std::size_t{TDirtyPieces::kMaxPieces});
    }
    EXPECT_EQ(pieces.Bounds(), box) << "round " << round;
    for (int py = 0; py < kSide; ++py)
      for (int px = 0; px < kSide; ++px) {
        const auto holds = [&](const TRect& r) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; };
        const auto covering = std::count_if(pieces.Pieces().begin(), pieces.Pieces().end(), holds);
        // Painted twice would be work for nothing; not painted, a change lost.
        ASSERT_LE(covering, 1) << "round " << round << " pixel " << px << "," << py;
        // Pixels never added may still lie in one piece, since a joined piece covers the gaps
        // between its rectangles.
        if (added[py * kSide + px]) {
          ASSERT_EQ(covering, 1) << "round " << round << " pixel " << px << "," << py;
        }
      }
  }
}

}  // namespace
