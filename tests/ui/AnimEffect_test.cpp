// The page-transition effects: pixel goldens of each class, the end of a
// transition, the random choice kept along one transition, a partly drawn
// picture and words of any value.

#include "ui/editors/AnimEffectDM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "storage/ImgRawStream.h"
#include "support/ScratchStreams.h"
#include "ui/editors/PageEffects.h"

namespace {

constexpr std::uint32_t kOld = 0xFFFF0000;
constexpr std::uint32_t kNew = 0xFF0000FF;

std::uint32_t Word(int effectClass, int variant, int quarters = 0) {
  return std::uint32_t(effectClass) << 16 | std::uint32_t(variant) << 8 | std::uint32_t(quarters);
}

TImg Solid(int w, int h, std::uint32_t colour) {
  TImg image(w, h);
  image.Fill(colour);
  return image;
}

// A picture whose every pixel differs: the pixel tells where it came from.
TImg Numbered(int w, int h, std::uint32_t base) {
  TImg image(w, h);
  for (int i = 0; i < w * h; ++i) image.Pixels[i] = base | std::uint32_t(i);
  return image;
}

std::uint32_t At(const TImg& image, int x, int y) { return image.Pixels[y * image.Width + x]; }

// Per column: 'n' when the whole column shows the new picture, 'o' when the
// old one, '?' when mixed.
std::string Columns(const TImg& image) {
  std::string out;
  for (int x = 0; x < image.Width; ++x) {
    bool allNew = true, allOld = true;
    for (int y = 0; y < image.Height; ++y) {
      allNew = allNew && At(image, x, y) == kNew;
      allOld = allOld && At(image, x, y) == kOld;
    }
    out += allNew ? 'n' : allOld ? 'o' : '?';
  }
  return out;
}

std::string Span(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TImg Frame(std::uint32_t word, double d, int w = 100, int h = 40) {
  TImg target = Solid(w, h, kOld);
  TImg source = Solid(w, h, kNew);
  AnimEffectDM().ApplyEffect(target, &source, word, d, nullptr);
  return target;
}

TEST(PageEffects, WipesByColumn) {
  const struct {
    int variant;
    double d;
    std::string columns;
  } cases[] = {
      // fx = 50: x < 50 takes the new picture.
      {1, 0.5, Span('n', 50) + Span('o', 50)},
      // x > 100 - 50: column 50 itself stays old.
      {0, 0.5, Span('o', 51) + Span('n', 49)},
      // abs(x - 50) < 25: columns 26 to 74.
      {4, 0.5, Span('o', 26) + Span('n', 49) + Span('o', 25)},
      // abs(x - 50) >= (100 - 50) / 2 = 25: columns 0 to 25 and 75 to 99.
      {5, 0.5, Span('n', 26) + Span('o', 49) + Span('n', 25)},
      // fx = 99 at d = 0.9985: still a transition frame.
      {1, 0.9985, Span('n', 99) + "o"},
  };
  for (const auto& c : cases) EXPECT_EQ(Columns(Frame(Word(2, c.variant), c.d)), c.columns) << c.variant << " " << c.d;
}

TEST(PageEffects, RowWipesAndSquares) {
  // Class 2 variant 3 at d = 0.5 on 100 x 40: rows 0 to 19 new.
  const TImg top = Frame(Word(2, 3), 0.5);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(At(top, 7, y), y < 20 ? kNew : kOld) << y;
  // Class 3 variant 1 (square from inside) at 0.5: abs(x-50) < 25 and abs(y-20) < 10.
  const TImg square = Frame(Word(3, 1), 0.5);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      ASSERT_EQ(At(square, x, y), std::abs(x - 50) < 25 && std::abs(y - 20) < 10 ? kNew : kOld) << x << "," << y;
}

TEST(PageEffects, ClockQuadrants) {
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{63, 47}}) {
    const TImg quarter = Frame(Word(3, 6), 0.25, w, h);
    const TImg threeQuarters = Frame(Word(3, 6), 0.75, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(At(quarter, x, y), x >= w / 2 && y <= h / 2 ? kNew : kOld) << w << ": " << x << "," << y;
        ASSERT_EQ(At(threeQuarters, x, y), x >= w / 2 || y >= h / 2 ? kNew : kOld) << w << ": " << x << "," << y;
      }
  }
}

TEST(PageEffects, CircleGrowsFromTheCentre) {
  const TImg circle = Frame(Word(3, 3), 0.3);
  EXPECT_EQ(At(circle, 50, 20), kNew);
  EXPECT_EQ(At(circle, 0, 0), kOld);
  // The same d from outside is the complement's shape: corners first.
  const TImg outside = Frame(Word(3, 2), 0.3);
  EXPECT_EQ(At(outside, 0, 0), kNew);
  EXPECT_EQ(At(outside, 50, 20), kOld);
}

TEST(PageEffects, EndOfTheTransition) {
  // At 0.999 the plain copy; a one-page part turns transparent for classes
  // 2 and above, and a scroll leaves it as it is.
  EXPECT_EQ(Columns(Frame(Word(2, 1), 0.999)), Span('n', 100));
  TObj part(nullptr, "one", kKindControl, 0);
  ASSERT_EQ(part.PageCount(), 1);
  const struct {
    int effectClass;
    std::uint32_t expected;
  } cases[] = {{1, kOld}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {9, 0}};
  for (const auto& c : cases) {
    TImg target = Solid(10, 10, kOld);
    AnimEffectDM().ApplyEffect(target, nullptr, Word(c.effectClass, 0), 0.9995, &part);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(target.Pixels[i], c.expected) << c.effectClass;
  }
}

TEST(PageEffects, ScrollWithoutSourceWrapsThePicture) {
  const TImg original = Numbered(100, 4, 0xFF000000);
  TImg target(original);
  AnimEffectDM().ApplyEffect(target, nullptr, Word(1, 0), 0.25, nullptr);
  // Pushed left by 25; what left on the left comes back on the right.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(At(target, x, y), At(original, (x + 25) % 100, y)) << x << "," << y;
  // The wipes change nothing before the end without a source.
  TImg wiped(original);
  AnimEffectDM().ApplyEffect(wiped, nullptr, Word(2, 1), 0.5, nullptr);
  EXPECT_EQ(At(wiped, 3, 2), At(original, 3, 2));
}

TEST(PageEffects, SlideAwayUncoversTheNewPicture) {
  const TImg old = Numbered(40, 20, 0xFF000000);
  TImg target(old);
  TImg source = Solid(40, 20, kNew);
  // Variant 9 (right and down) at d = 0.25: the old picture moves by (10, 5).
  AnimEffectDM().ApplyEffect(target, &source, Word(1, 9), 0.25, nullptr);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(At(target, x, y), x >= 10 && y >= 5 ? At(old, x - 10, y - 5) : kNew) << x << "," << y;
}

TEST(PageEffects, DissolvedBlocksStayDissolved) {
  for (int variant = 1; variant <= 3; ++variant) {
    const TImg third = Frame(Word(4, variant), 1.0 / 3, 120, 80);
    const TImg twoThirds = Frame(Word(4, variant), 2.0 / 3, 120, 80);
    int atThird = 0, atTwoThirds = 0;
    for (int i = 0; i < 120 * 80; ++i) {
      atThird += third.Pixels[i] == kNew;
      atTwoThirds += twoThirds.Pixels[i] == kNew;
      if (third.Pixels[i] == kNew) {
        ASSERT_EQ(twoThirds.Pixels[i], kNew) << variant << " pixel " << i;
      }
    }
    EXPECT_GT(atThird, 0) << variant;
    EXPECT_GT(atTwoThirds, atThird) << variant;
  }
}

TEST(PageEffects, DissolveHashWrapsInThirtyTwoBits) {
  // 9 a³ + 5 a² + 15 a for a = 12345 is 16 933 055 852 925; modulo 2³² that
  // is 2 294 772 093, a negative signed word (-2 000 195 203), which the
  // arithmetic shift keeps negative.
  EXPECT_EQ(DissolveHashX(12345), 4294478967u);
}

TEST(PageEffects, Blend) {
  const struct {
    std::uint32_t old, fresh;
    double d;
    std::uint32_t expected;
  } cases[] = {
      // Transparent old, opaque new (200, 100, 50): alpha 128 * 255 / 256 = 127, the new colour.
      {0x00102030, 0xFFC86432, 0.5, 0x7FC86432},
      // Both opaque: the average, 200 / 2 = 100, 100 / 2 = 50, 50 / 2 = 25.
      {0xFF000000, 0xFFC86432, 0.5, 0xFF643219},
      // Both transparent: the plain weighted colour, alpha 0.
      {0x00000000, 0x00C86432, 0.5, 0x00643219},
  };
  for (const auto& c : cases) {
    TImg target = Solid(3, 2, c.old);
    TImg source = Solid(3, 2, c.fresh);
    AnimEffectDM().ApplyEffect(target, &source, Word(4, 0), c.d, nullptr);
    EXPECT_EQ(target.Pixels[5], c.expected) << std::hex << c.old << " " << c.fresh;
  }
}

class RandomChoice : public ::testing::Test {
 protected:
  RandomChoice() {
    part.InsertPage(1, "", -1);
    AnimEffectDM().Seed(7);
  }
  int ChosenClass() const { return (part.RandomEffectChoice >> 8) & 0xFF; }
  std::uint32_t Choice() const { return part.RandomEffectChoice & 0xFFFF; }
  void Apply(std::uint32_t word, double d) {
    TImg target = Solid(16, 16, kOld);
    TImg source = Solid(16, 16, kNew);
    AnimEffectDM().ApplyEffect(target, &source, word, d, &part);
  }
  TObj part{nullptr, "p", kKindControl, 0};
};

TEST_F(RandomChoice, KeptWhileTheProgressGrowsAndDrawnAgainWhenItDrops) {
  int redrawnDifferently = 0;
  for (int round = 0; round < 20; ++round) {
    Apply(Word(5, 0), 0.10);
    const std::uint32_t chosen = Choice();
    ASSERT_GE(ChosenClass(), 1);
    ASSERT_LE(ChosenClass(), 4);
    for (double d : {0.2, 0.2, 0.5, 0.9}) {
      Apply(Word(5, 0), d);
      ASSERT_EQ(Choice(), chosen) << d;
    }
    // A new transition begins: the progress dropped, so a fresh draw keeps
    // its own progress twice.
    Apply(Word(5, 0), 0.05);
    EXPECT_EQ(part.RandomEffectChoice >> 24, 5u);
    EXPECT_EQ((part.RandomEffectChoice >> 16) & 0xFF, 5u);
    redrawnDifferently += Choice() != chosen;
  }
  EXPECT_GT(redrawnDifferently, 0);
}

TEST_F(RandomChoice, CachedClassOutlivesAChangedWordAndDrawsItsVariant) {
  Apply(Word(2, 8), 0.2);  // wipe, random variant
  EXPECT_EQ(ChosenClass(), 2);
  Apply(Word(3, 8), 0.4);  // the word now asks for a random shape
  EXPECT_EQ(ChosenClass(), 2);
  // The frame is the one of the cached class and variant.
  part.RandomEffectChoice = 40u << 24 | 40u << 16 | 2u << 8 | 1u;
  TImg target = Solid(100, 40, kOld);
  TImg source = Solid(100, 40, kNew);
  AnimEffectDM().ApplyEffect(target, &source, Word(5, 0), 0.5, &part);
  EXPECT_EQ(Columns(target), Span('n', 50) + Span('o', 50));
}

TEST_F(RandomChoice, PreviewKeepsItsOwnChoice) {
  AnimEffectDM().PreviewChoice = 0;
  TImg target = Solid(8, 8, kOld);
  TImg source = Solid(8, 8, kNew);
  AnimEffectDM().ApplyEffect(target, &source, Word(4, 4), 0.3, nullptr);
  EXPECT_EQ((AnimEffectDM().PreviewChoice >> 8) & 0xFF, 4u);
  EXPECT_EQ(part.RandomEffectChoice, 0u);
}

// Every fixed class and variant, drawn whole and with only the lower half of
// the picture in the target (the rest read from the raw streams): the lower
// halves agree.
TEST(PageEffects, LowerHalfDrawnAloneMatchesTheWholeEffect) {
  constexpr int kW = 30, kH = 20;
  TScratchStreams streams;
  const TImg oldPicture = Numbered(kW, kH, 0xFF000000);
  const TImg newPicture = Numbered(kW, kH, 0x80000000);
  TImg oldWritten(oldPicture), newWritten(newPicture);
  TVFile& oldStream = streams.New();
  TVFile& newStream = streams.New();
  WriteRawArea(oldWritten, &oldStream, false);
  WriteRawArea(newWritten, &newStream, false);
  const TRect area = oldPicture.Area;
  const TRect lower{area.left, area.top + kH / 2, area.right, area.bottom};
  for (int c = 1; c <= 4; ++c) {
    for (int v = 0; v < EffectVariantCount(c); ++v) {
      for (double d : {0.3, 0.62}) {
        TImg whole(oldPicture);
        TImg wholeSource(newPicture);
        AnimEffectDM().ApplyEffect(whole, &wholeSource, Word(c, v), d, nullptr);
        TImg half(lower);
        TImg halfSource(lower);
        LoadRawArea(half, &oldStream, area, lower);
        LoadRawArea(halfSource, &newStream, area, lower);
        AnimEffectDM().ApplyEffect(half, &halfSource, Word(c, v), d, nullptr);
        for (int y = 0; y < kH / 2; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(At(half, x, y), At(whole, x, y + kH / 2)) << c << "/" << v << " d " << d << " at " << x << ","
                                                                 << y;
      }
    }
  }
}

TEST(PageEffects, WordsOfAnyValueDrawADefinedFrameOrNothing) {
  std::mt19937 random(3);
  TObj part(nullptr, "p", kKindControl, 0);
  part.InsertPage(1, "", -1);
  for (int i = 0; i < 3000; ++i) {
    const std::uint32_t word = random();
    const double d = std::uniform_real_distribution<double>(-0.5, 1.5)(random);
    TImg target = Numbered(23, 17, 0xFF000000);
    TImg source = Solid(23, 17, kNew);
    AnimEffectDM().ApplyEffect(target, i % 2 ? &source : nullptr, word, d, i % 3 ? &part : nullptr);
    const int effectClass = (word >> 16) & 0xFF;
    if ((effectClass == 0 || effectClass > 5 || d <= 1e-10) && d < 0.999) {
      ASSERT_EQ(At(target, 5, 5), 0xFF000000u | (5 * 23 + 5)) << std::hex << word << " " << d;
    }
  }
}

TEST(PageEffects, SourceOfAnotherSizeIsTakenAsNone) {
  TImg target = Solid(20, 10, kOld);
  TImg source = Solid(10, 10, kNew);
  AnimEffectDM().ApplyEffect(target, &source, Word(2, 1), 0.5, nullptr);
  AnimEffectDM().ApplyEffect(target, &source, Word(2, 1), 0.9995, nullptr);
  EXPECT_EQ(Columns(target), Span('o', 20));
}

TEST(PageEffects, VariantNames) {
  const std::vector<std::string>* scroll = AnimEffectDM().GetVariantNames(0);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->size(), 13u);
  EXPECT_EQ(scroll->back(), "12:ランダム");
  EXPECT_EQ(AnimEffectDM().GetVariantNames(2)->at(6), "6:時計(時計周り）");
  EXPECT_EQ(AnimEffectDM().GetVariantNames(3)->size(), 5u);
  EXPECT_EQ(AnimEffectDM().GetVariantNames(4), nullptr);
  EXPECT_EQ(AnimEffectDM().GetVariantNames(-1), nullptr);
}

}  // namespace
