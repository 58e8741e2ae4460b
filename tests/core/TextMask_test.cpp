/*
 * Checks RenderTextAlphaMask: a glyph mask carries ink only in its alpha, a negative height gives
 * a fixed grey-and-yellow block, and text too large or empty still gives a usable picture.
 */
#include "core/TextMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

TEST(TextMask, GlyphsAreReducedTwoByTwo) {
  const std::unique_ptr<TImg> mask = RenderTextAlphaMask("■", 40);
  ASSERT_TRUE(mask && mask->HasPixels());
  ASSERT_GT(mask->Width, 10);
  ASSERT_GT(mask->Height, 10);
  std::uint32_t most = 0;
  for (int i = 0; i < mask->Width * mask->Height; ++i) {
    // The colour bits stay zero; only alpha holds ink.
    EXPECT_EQ(mask->Pixels[i] & 0xFFFFFF, 0u);
    most = std::max(most, mask->Pixels[i] >> 24);
  }
  // A block fully inked: each row of two gives (2 x 255) >> 2 = 127.
  EXPECT_EQ(most, 254u);
}

TEST(TextMask, ANegativeHeightGivesTheGreyAndYellowBlock) {
  const std::unique_ptr<TImg> block = RenderTextAlphaMask("any", -1);
  ASSERT_TRUE(block && block->HasPixels());
  EXPECT_EQ(block->Width, 50);
  EXPECT_EQ(block->Height, 50);
  EXPECT_EQ(block->Pixels[0], 0xFF808080u);
  // Rows 0 to 24 of 50 are grey (25 x 50 = 1250 pixels), the rest yellow.
  EXPECT_EQ(block->Pixels[1249], 0xFF808080u);
  EXPECT_EQ(block->Pixels[1250], 0xFFFFFF00u);
  EXPECT_EQ(block->Pixels[2499], 0xFFFFFF00u);
}

TEST(TextMask, TooLargeIsAnEmptyPixelAndEmptyIsABlank) {
  const std::unique_ptr<TImg> huge = RenderTextAlphaMask(std::string(100000, 'W'), 4000);
  ASSERT_TRUE(huge && huge->HasPixels());
  // Too large gives one transparent pixel.
  EXPECT_EQ(huge->Width, 1);
  EXPECT_EQ(huge->Height, 1);
  EXPECT_EQ(huge->Pixels[0], 0u);
  const std::unique_ptr<TImg> blank = RenderTextAlphaMask("", 20);
  ASSERT_TRUE(blank);
  // An empty text still gives at least one column.
  EXPECT_GE(blank->Width, 1);
}

}  // namespace
