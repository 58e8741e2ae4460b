// The picture lent for one drawing and kept for the next.

#include "parts/ScratchLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "core/Img.h"

namespace {

// Every value of the picture and of its two spare rows.
void Scribble(TImg& image) {
  std::fill_n(image.Pixels, std::int64_t{image.Width} * (image.Height + 2), 0xDEADBEEFu);
}

std::int64_t ZerosIn(const TImg& image, std::int64_t from, std::int64_t to) {
  return std::count(image.Pixels + from, image.Pixels + to, 0u);
}

// A drawing that left the whole picture written, then a smaller box: the
// kept allocation is lent again, cleared over the box when asked, and its
// spare rows behind the box are cleared always (samplers read them).
TEST(ScratchLayer, ALentPictureIsClearedAsAskedAndItsSpareRowsAlways) {
  TScratchLayer layer;
  const uint32_t* kept = nullptr;
  {
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 40, 30});
    kept = loan.Image().Pixels;
    Scribble(loan.Image());
  }
  {
    TScratchLayer::TLoan loan(layer, TRect{5, 6, 25, 16}, TScratchLayer::TClearing::Uncleared);
    TImg& image = loan.Image();
    ASSERT_EQ(image.Pixels, kept);
    EXPECT_EQ(image.Bounds, (TRect{5, 6, 25, 16}));
    EXPECT_EQ(image.Area, image.Bounds);
    EXPECT_EQ(ZerosIn(image, 0, 20 * 10), 0) << "the box keeps what was left";
    EXPECT_EQ(ZerosIn(image, 20 * 10, 20 * 12), 40);
    Scribble(image);
  }
  {
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 30, 20});
    TImg& image = loan.Image();
    ASSERT_EQ(image.Pixels, kept);
    EXPECT_EQ(ZerosIn(image, 0, 30 * 22), 30 * 22);
  }
}

// A borrower that leaves its box transparent spares the next loan the
// clearing of that much, never more: a larger box, the spare rows and a
// loan after one taken uncleared are cleared as before.
TEST(ScratchLayer, ABoxLeftClearIsLentTransparentAndNothingBeyondIt) {
  TScratchLayer layer;
  { TScratchLayer::TLoan loan(layer, TRect{0, 0, 40, 30}); }
  {
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 20, 10});
    Scribble(loan.Image());
    std::fill_n(loan.Image().Pixels, 20 * 10, 0u);
    loan.LeftClear();
  }
  {
    // Scribbled beyond the box vouched for: its spare rows and further.
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 30, 10});
    EXPECT_EQ(ZerosIn(loan.Image(), 0, 30 * 12), 30 * 12);
    Scribble(loan.Image());
    std::fill_n(loan.Image().Pixels, 30 * 10, 0u);
    loan.LeftClear();
  }
  {
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 30, 10});
    EXPECT_EQ(ZerosIn(loan.Image(), 0, 30 * 12), 30 * 12) << "the spare rows are cleared always";
  }
  {
    TScratchLayer::TLoan loan(layer, TRect{0, 0, 30, 10}, TScratchLayer::TClearing::Uncleared);
    Scribble(loan.Image());
  }
  TScratchLayer::TLoan loan(layer, TRect{0, 0, 30, 10});
  EXPECT_EQ(ZerosIn(loan.Image(), 0, 30 * 12), 30 * 12) << "an uncleared loan spoils what was left clear";
}

// While the kept picture is lent, a second borrower gets a cleared picture
// of its own; one too large to keep is never the kept one.
TEST(ScratchLayer, ABusyOrHugeLoanGetsAPictureOfItsOwn) {
  TScratchLayer layer;
  TScratchLayer::TLoan first(layer, TRect{0, 0, 8, 8});
  Scribble(first.Image());
  TScratchLayer::TLoan second(layer, TRect{0, 0, 8, 8}, TScratchLayer::TClearing::Uncleared);
  EXPECT_NE(second.Image().Pixels, first.Image().Pixels);
  EXPECT_EQ(ZerosIn(second.Image(), 0, 8 * 10), 8 * 10);
  TScratchLayer other;
  const uint32_t* huge = nullptr;
  {
    TScratchLayer::TLoan loan(other, TRect{0, 0, 4100, 4100}, TScratchLayer::TClearing::Uncleared);
    ASSERT_TRUE(loan.Image().HasPixels());
    huge = loan.Image().Pixels;
  }
  TScratchLayer::TLoan next(other, TRect{0, 0, 4, 4});
  EXPECT_NE(next.Image().Pixels, huge) << "the huge picture is not kept";
}

}  // namespace
