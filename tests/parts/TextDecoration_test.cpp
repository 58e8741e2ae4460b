// Text parts: frame, background and shadow.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/OnePartBoard.h"
#include "parts/TextObjData.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

constexpr std::uint32_t kC1 = 0xFF102030;
constexpr std::uint32_t kC2 = 0xFFA0B0C0;

std::uint32_t At(const TImg& image, int x, int y) { return GetImagePixel(image, x, y); }

// A picture in the part's frame coordinates: x and y from -50 to 50.
TImg Frame(int kind, int width, int radius, std::uint32_t fill = 0) {
  TImg image(TRect{-50, -50, 50, 50});
  image.Fill(fill);
  TTextObjData::DrawFrame(image, TRect{-40, -40, 40, 40}, kind, width, radius, kC1, kC2);
  return image;
}

TEST(TextFrame, StripedKindsDrawWholeMultiplesOfTheStripe) {
  // Kind 2 of width 10: three stripes of 3 pixels, c1, c2, c1.
  const TImg two = Frame(2, 10, 0);
  const std::uint32_t expected[] = {kC1, kC1, kC1, kC2, kC2, kC2, kC1, kC1, kC1, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(At(two, -40 + i, 0), expected[i]) << i;
  // The right side counts from its last column inwards, the bottom likewise.
  EXPECT_EQ(At(two, 39, 0), kC1);
  EXPECT_EQ(At(two, 36, 0), kC2);
  EXPECT_EQ(At(two, 0, 39 - 4), kC2);
  // Width 2 still draws one stripe each: 3 pixels.
  const TImg narrow = Frame(2, 2, 0);
  EXPECT_EQ(At(narrow, -39, 0), kC2);
  EXPECT_EQ(At(narrow, -38, 0), kC1);
  EXPECT_EQ(At(narrow, -37, 0), 0u);
}

TEST(TextFrame, GradientKindsRunBetweenTheColours) {
  // Kind 7 of width 1 has two bands: c1 and then c2.
  const TImg seven = Frame(7, 1, 0);
  EXPECT_EQ(At(seven, -40, 0), kC1);
  EXPECT_EQ(At(seven, -39, 0), kC2);
  EXPECT_EQ(At(seven, -38, 0), 0u);
  // The plateau of width 2 has a third of at least one band.
  const TImg ten = Frame(10, 2, 0);
  EXPECT_EQ(At(ten, -40, 0), kC1);
  EXPECT_EQ(At(ten, -39, 0), kC2);
  // The tube is c1 at its edge and nearly c2 in its middle: band 4 of 9
  // has g = trunc(1024 sqrt(4.5² - 0.5²) / 4.5) = 1017.
  const TImg tube = Frame(11, 9, 0);
  EXPECT_EQ(At(tube, -40, 0), kC1);
  EXPECT_EQ(At(tube, -40 + 4, 0) & 0xFF, (1017u * (kC2 & 0xFF) + 7u * (kC1 & 0xFF)) / 1024);
}

TEST(TextFrame, RoundedCornersClearBeyondTheArc) {
  const TImg image = Frame(1, 3, 10, 0xFFFFFFFF);
  // The top-left arc's centre is (-30, -30): farther than 11 is cleared.
  for (int y = -40; y < -30; ++y)
    for (int x = -40; x < -30; ++x) {
      const double d2 = (x + 30.0) * (x + 30.0) + (y + 30.0) * (y + 30.0);
      if (d2 > 121) {
        EXPECT_EQ(At(image, x, y), 0u) << x << "," << y;
      }
      if (d2 < 36) {
        EXPECT_EQ(At(image, x, y), 0xFFFFFFFFu) << x << "," << y;
      }
    }
  // On the arc the line's colour, between the corners the straight line.
  EXPECT_EQ(At(image, -40, 0), kC1);
  EXPECT_EQ(At(image, -40, -30), kC1);
  EXPECT_EQ(At(image, -30, -40), kC1);
  // The bottom-right arc's centre is (29, 29).
  EXPECT_EQ(At(image, 39, 39), 0u);
}

TEST(TextFrame, HugeWidthsAndRadiiStayInTheFrame) {
  // A line wider than the frame fills it; a negative width draws no band.
  const TImg full = Frame(1, std::numeric_limits<int>::max(), 0);
  for (int y = -50; y < 50; ++y)
    for (int x = -50; x < 50; ++x) {
      const bool inside = x >= -40 && x < 40 && y >= -40 && y < 40;
      ASSERT_EQ(At(full, x, y), inside ? kC1 : 0u) << x << "," << y;
    }
  const TImg none = Frame(1, -5, 0);
  for (int i = 0; i < 100 * 100; ++i) ASSERT_EQ(none.Pixels[i], 0u);
  for (const int width : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    for (const int kind : {2, 6, 7, 8, 9, 10, 11, 99}) {
      const TImg image = Frame(kind, width, std::numeric_limits<int>::max());
      EXPECT_EQ(At(image, -50, -50), 0u) << kind;
      EXPECT_EQ(At(image, 45, 0), 0u) << kind;
    }
}

class TextDecoration : public ::testing::Test, protected TOnePartBoard<TTextObjData> {
 protected:
  void SetUp() override {
    MakePart("T", kKindText);
    part->Width = 200, part->Height = 100;
  }

  // The decoration alone, drawn into the part's frame with a margin of 20.
  TImg Paint() {
    TImg target(TRect{-120, -70, 120, 70});
    TPartTransform identity;
    data->DrawDecoration(target, target.Bounds, identity, 255);
    return target;
  }

  TRecordingDesktop desktop;
};

TEST_F(TextDecoration, AShadowAloneDrawsAWhiteCardAndItsShadow) {
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->ShadowLength = 5;
  data->Page0Decoration->ShadowColor = 0xFF404040;
  EXPECT_EQ(*data->GetDecoratedRect(), (TRect{-100, -50, 105, 55}));
  const TImg image = Paint();
  EXPECT_EQ(At(image, -100, -50), 0xFFFFFFFFu);
  EXPECT_EQ(At(image, 99, 49), 0xFFFFFFFFu);
  EXPECT_EQ(At(image, 104, 54), 0xFF404040u);
  EXPECT_EQ(At(image, -96, 54), 0u);
  EXPECT_EQ(At(image, -95, 54), 0xFF404040u);
  EXPECT_EQ(At(image, 105, 54), 0u);
}

TEST_F(TextDecoration, MarginsInPercentOfTheSideAndDecoratedRectangle) {
  auto record = std::make_unique<TTextBkColorData>();
  record->MarginLeft = record->MarginRight = TTextBkColorData::kMarginPercent + 10;
  record->MarginTop = 4;
  record->FrameType = 1;
  record->FrameWidth = 2;
  data->OtherPagesDecoration = std::move(record);
  // 10 % of half of 200 on both sides, the frame line on every side.
  EXPECT_EQ(*data->GetDecoratedRect(), (TRect{-112, -56, 112, 52}));
  // Both records count, each with the box.
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->ShadowLength = 0x10030;  // only the low 16 bits
  EXPECT_EQ(*data->GetDecoratedRect(), (TRect{-112, -56, 148, 98}));
}

TEST_F(TextDecoration, MarginsAndDistancesFromAStreamCannotOverflow) {
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  TTextBkColorData& r = *data->Page0Decoration;
  r.MarginLeft = r.MarginRight = r.MarginTop = r.MarginBottom = std::numeric_limits<std::int32_t>::max();
  r.FrameType = 1;
  r.FrameWidth = std::numeric_limits<std::int32_t>::max();
  r.ShadowLength = std::numeric_limits<std::int32_t>::max();
  r.ShadowColor = 0xFF000000;
  r.Background = 1;
  const TRect rect = *data->GetDecoratedRect();
  EXPECT_LT(rect.left, 0);
  EXPECT_GT(rect.right, 0);
  EXPECT_GT(rect.Width(), 0);
  Paint();
  // A transform that is not finite draws nothing.
  TImg target(TRect{0, 0, 50, 50});
  TPartTransform broken;
  broken.ia = std::nan("");
  broken.fa = INFINITY;
  data->DrawDecoration(target, target.Bounds, broken, 255);
  for (int i = 0; i < 2500; ++i) EXPECT_EQ(target.Pixels[i], 0u);
}

TEST_F(TextDecoration, PageBackgroundsCoverPageZeroAndShowTheTextOnTheOthers) {
  part->InsertPage(1, "", -1);
  data->SetPageBackground(false, 0xFFFF0000);
  data->SetPageBackground(true, 0xFF00FF00);
  part->CurPage = 0;
  TImg page0 = Paint();
  EXPECT_EQ(At(page0, 0, 0), 0xFFFF0000u);
  TPartTransform identity;
  TImg target(TRect{-120, -70, 120, 70});
  EXPECT_EQ(data->DrawDecoration(target, target.Bounds, identity, 255), 0);
  part->CurPage = 1;
  TImg page1(TRect{-120, -70, 120, 70});
  EXPECT_EQ(data->DrawDecoration(page1, page1.Bounds, identity, 255), 255);
  EXPECT_EQ(At(page1, 0, 0), 0u);
  // A background colour for every page shows the text on each.
  data->SetBackgroundColor(0x80112233);
  part->CurPage = 0;
  TImg both(TRect{-120, -70, 120, 70});
  EXPECT_EQ(data->DrawDecoration(both, both.Bounds, identity, 255), 255);
  EXPECT_EQ(At(both, 0, 0), 0x80112233u);
}

TEST_F(TextDecoration, TextOpacityFollowsTheTransitionFromPageZero) {
  part->InsertPage(1, "", -1);
  data->SetPageBackground(false, 0xFFFF0000);
  data->SetPageBackground(true, 0xFF00FF00);
  part->SetPageEffect(0, 0x10000);  // a transition on leaving page 0
  part->CurPage = 0;
  part->PagePos = 0.25;
  TPartTransform identity;
  TImg target(TRect{-120, -70, 120, 70});
  EXPECT_EQ(data->DrawDecoration(target, target.Bounds, identity, 255), 63);
  // The card fades as the other pages' record has no background.
  EXPECT_EQ(At(target, 0, 0) >> 24, 191u);
}

TEST_F(TextDecoration, DeletingAPageKeepsTheRecordsOfThePagesLeft) {
  const auto make = [&](std::uint32_t page0, std::uint32_t others) {
    data->Page0Decoration = std::make_unique<TTextBkColorData>();
    data->Page0Decoration->BackgroundColor = page0;
    data->OtherPagesDecoration = std::make_unique<TTextBkColorData>();
    data->OtherPagesDecoration->BackgroundColor = others;
  };
  // Of two pages, the one left keeps its own record as page 0's.
  for (const auto& [deleted, kept] : {std::pair{1, 1u}, std::pair{0, 2u}}) {
    SCOPED_TRACE(deleted);
    part->InsertPage(1, "", -1);
    make(1, 2);
    part->DeletePage(deleted, nullptr);
    ASSERT_NE(data->Page0Decoration, nullptr);
    EXPECT_EQ(data->Page0Decoration->BackgroundColor, kept);
    EXPECT_EQ(data->OtherPagesDecoration, nullptr);
  }

  // With three pages the other pages keep their record.
  part->InsertPage(1, "", -1);
  part->InsertPage(1, "", -1);
  make(1, 2);
  part->DeletePage(2, nullptr);
  ASSERT_NE(data->OtherPagesDecoration, nullptr);
}

TEST_F(TextDecoration, ABackgroundPartIsFoundByNameAndDrawnAtItsOpacity) {
  TObj* bg = new TObj(part, "Bg", kKindControl, 0);
  bg->Width = 10, bg->Height = 10;
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->Background = 0xFF000000 | 5;  // a stale index
  data->Page0Decoration->BackgroundPartName = "Bg";
  EXPECT_TRUE(data->UsesPartName("Bg"));
  EXPECT_FALSE(data->UsesPartName("Other"));
  Paint();
  // The kind follows the part to its index.
  EXPECT_EQ(data->Page0Decoration->BackgroundKind(), 2);
  // A change of the background part marks the text part's look changed.
  part->ChangeFlags = 0;
  bg->SetChangeFlags(kChangedAll);
  EXPECT_NE(part->ChangeFlags & kChangedLook, 0);
}

}  // namespace
