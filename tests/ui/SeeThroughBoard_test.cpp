// The transparent board's pixels: what the window shows over the desktop,
// the pixels that catch the pointer, and the desktop rebuilt from captures
// that hold the board itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/seethrough/SeeThroughBoard.h"

namespace {

struct TPixelCase {
  const char* name;
  std::uint32_t source;
  int maxAlpha;
  bool catchEmpty;
  std::uint32_t shown;
};

TEST(SeeThroughBoard, PaintBoardImagePremultipliesAndCapsTheBoardsPixels) {
  const std::vector<TPixelCase> cases = {
      {"empty pixel catching", 0x00123456, 255, true, 0x01000000},
      {"empty pixel letting through", 0x00123456, 255, false, 0x00000000},
      // 128 x 0xFF / 255 = 0x80, 128 x 0x80 / 255 = 0x40.
      {"half alpha premultiplied", 0x80FF8000, 255, true, 0x80804000},
      {"opaque copied", 0xFF112233, 255, true, 0xFF112233},
      // 240 x 0xFF / 255 = 0xF0, 240 x 0x11 / 255 = 0x10.
      {"opaque on a see-through page", 0xFF11FF00, 240, true, 0xF010F000},
      {"half alpha on a see-through page", 0x80FF8000, 240, true, 0x80804000},
      // At the threshold or below the pixel takes the floor alpha 2.
      {"faint pixel at the floor", 0x01FFFFFF, 255, true, 0x02020202},
  };
  for (const TPixelCase& c : cases) {
    TSeeThroughBoard board;
    board.SwitchOn(4, 2);
    board.SetCatchEmptyArea(c.catchEmpty, {0, 0, 4, 2});
    board.LayeredBitmap->Fill(0x7F7F7F7F);
    TImg image(TRect{1, 0, 3, 2});
    image.Fill(c.source);
    EXPECT_TRUE(board.PaintBoardImage(image, image.Bounds, {0, 0, 4, 2}, c.maxAlpha).Pixels) << c.name;
    EXPECT_EQ(GetImagePixel(*board.LayeredBitmap, 2, 1), c.shown) << c.name;
    // Outside the painted area the picture stays as it was.
    EXPECT_EQ(GetImagePixel(*board.LayeredBitmap, 0, 0), 0x7F7F7F7Fu) << c.name;
    EXPECT_FALSE(board.PaintBoardImage(image, image.Bounds, {0, 0, 4, 2}, c.maxAlpha).Pixels)
        << c.name << ": unchanged";
  }
}

TEST(SeeThroughBoard, OnlyTheUsableAreaIsPainted) {
  TSeeThroughBoard board;
  board.SwitchOn(4, 1);
  TImg image(TRect{0, 0, 4, 1});
  image.Fill(0xFF0000FF);
  board.PaintBoardImage(image, image.Bounds, {0, 0, 2, 1}, 255);
  EXPECT_EQ(GetImagePixel(*board.LayeredBitmap, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(GetImagePixel(*board.LayeredBitmap, 2, 0), 0u);
}

TEST(SeeThroughBoard, CatchEmptyAreaSwapsOnlyEmptyPixelsInsideTheUsableArea) {
  TSeeThroughBoard board;
  board.SwitchOn(3, 1);
  board.SetCatchEmptyArea(false, {0, 0, 3, 1});
  board.LayeredBitmap->Pixels[1] = 0x80400000;
  EXPECT_TRUE(board.SetCatchEmptyArea(true, {0, 0, 2, 1}));
  EXPECT_EQ(board.LayeredBitmap->Pixels[0], board.CatchPixel);
  EXPECT_EQ(board.LayeredBitmap->Pixels[1], 0x80400000u);
  EXPECT_EQ(board.LayeredBitmap->Pixels[2], 0u);  // outside the usable area
  EXPECT_FALSE(board.SetCatchEmptyArea(true, {0, 0, 3, 1}));  // unchanged
  EXPECT_TRUE(board.SetCatchEmptyArea(false, {0, 0, 3, 1}));
  EXPECT_EQ(board.LayeredBitmap->Pixels[0], 0u);
  EXPECT_EQ(board.LayeredBitmap->Pixels[1], 0x80400000u);
}

// The screen shows the premultiplied board over the desktop, rounded.
std::uint32_t Composite(std::uint32_t board, std::uint32_t desktop) {
  const std::uint32_t a = board >> 24;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t b = (board >> shift) & 0xFF, d = (desktop >> shift) & 0xFF;
    out |= std::min<std::uint32_t>(255, b + (d * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

TEST(SeeThroughBoard, BlendLayeredBitmapRecoversTheDesktopBehindTheBoard) {
  constexpr int kW = 64, kH = 16;
  TSeeThroughBoard board;
  board.SwitchOn(kW, kH);
  TImg desktop(kW, kH);
  std::srand(7);
  for (int i = 0; i < kW * kH; ++i)
    desktop.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(std::rand() & 0xFFFFFF);
  // The board: empty, faint, light and opaque pixels in turn.
  TImg painted(TRect{0, 0, kW, kH});
  const std::uint32_t kinds[] = {0x00000000, 0x01FFFFFF, 0x20FF8040, 0x40204080, 0xFF336699};
  for (int i = 0; i < kW * kH; ++i) painted.Pixels[i] = kinds[(i / 3) % 5];
  board.PaintBoardImage(painted, painted.Bounds, {0, 0, kW, kH}, 255);
  // A strip of the screen from row 4: the board composited over the desktop.
  TImg capture(kW, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < kW; ++x)
      capture.Pixels[y * kW + x] = Composite(board.LayeredBitmap->Pixels[(y + 4) * kW + x], desktop.Pixels[(y + 4) * kW + x]);
  board.BlendLayeredBitmap(capture, 0, 4, true);
  std::uint32_t last = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t b = board.LayeredBitmap->Pixels[(y + 4) * kW + x];
      const std::uint32_t got = capture.Pixels[y * kW + x], want = desktop.Pixels[(y + 4) * kW + x];
      if ((b >> 24) == 255) {
        // Nothing of the desktop shows through: the pixel before stands in.
        EXPECT_EQ(got, last) << x << "," << y;
        continue;
      }
      for (int shift = 0; shift < 24; shift += 8)
        EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), 1)
            << x << "," << y;
      EXPECT_EQ(got >> 24, b <= board.CatchPixel ? 0u : b >> 24) << x << "," << y;
      last = got;
    }
}

TEST(SeeThroughBoard, AScreenBelow32BitsRaisesTheThresholdAndLowersEveryPixelForACapture) {
  TSeeThroughBoard board;
  board.SetScreenDepth(24);
  EXPECT_EQ(board.AlphaThreshold, 4);
  EXPECT_EQ(board.AlphaFloor, 5);
  EXPECT_EQ(board.CatchPixel, 0x04000000u);
  EXPECT_EQ(board.FloorPixel, 0x05000000u);
  board.SwitchOn(3, 1);
  board.LayeredBitmap->Pixels[0] = 0xFFFFFFFF;
  board.LayeredBitmap->Pixels[1] = 0x03000000;
  const TRect first{0, 0, 1, 1};
  EXPECT_TRUE(board.LowerForCapture(&first));
  EXPECT_EQ(board.LayeredBitmap->Pixels[0], 0x04000000u);
  EXPECT_EQ(board.LayeredBitmap->Pixels[1], 0x03000000u);
  EXPECT_FALSE(board.LowerForCapture(nullptr));
  board.SetScreenDepth(32);
  EXPECT_EQ(board.AlphaThreshold, 1);
  EXPECT_EQ(board.CatchPixel, 0x01000000u);
}

TEST(SeeThroughBoard, TheDesktopCopyTakesOneBandATickAndRestsWhileAPictureIsFrozen) {
  TSeeThroughBoard board;
  constexpr int kInterval = 800;  // a band every 100 ms
  int band = 0;
  using R = TSeeThroughBoard::TRefresh;
  EXPECT_EQ(board.NextRefresh(50, kInterval, false, false, band), R::None);
  EXPECT_EQ(board.NextRefresh(100, kInterval, false, false, band), R::Whole);
  EXPECT_EQ(band, -1);
  EXPECT_EQ(board.NextRefresh(150, kInterval, false, false, band), R::None);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(board.NextRefresh(200 + 100 * k, kInterval, false, false, band), R::Band);
    EXPECT_EQ(band, k);
  }
  EXPECT_EQ(board.NextRefresh(1000, kInterval, false, false, band), R::Band);
  EXPECT_EQ(band, 0);
  // A button held down skips the turn.
  EXPECT_EQ(board.NextRefresh(1100, kInterval, true, false, band), R::None);
  EXPECT_EQ(board.NextRefresh(1200, kInterval, false, false, band), R::Band);
  EXPECT_EQ(band, 1);
  // A frozen picture holds it; without it the whole window comes first.
  EXPECT_EQ(board.NextRefresh(1300, kInterval, false, true, band), R::None);
  EXPECT_EQ(board.DesktopBand, -2);
  EXPECT_EQ(board.NextRefresh(1400, kInterval, false, true, band), R::None);
  EXPECT_EQ(board.NextRefresh(1500, kInterval, false, false, band), R::Whole);
  // Across midnight the time still passes.
  board.DesktopRefreshTime = 86400000 - 40;
  EXPECT_EQ(board.NextRefresh(70, kInterval, false, false, band), R::Band);
}

TEST(SeeThroughBoard, BandsCoverTheWindowOnceInEighths) {
  for (const int height : {1, 7, 8, 9, 1080}) {
    int covered = 0;
    for (int band = 0; band < 8; ++band) {
      int top = 0, rows = 0;
      TSeeThroughBoard::BandRows(band, height, top, rows);
      if (rows == 0) continue;
      EXPECT_EQ(top, covered) << height << " band " << band;
      covered += rows;
    }
    EXPECT_EQ(covered, height) << height;
  }
}

TEST(SeeThroughBoard, MergeTakesClearChangesOnlyWhereTheBoardLetTheDesktopThrough) {
  TSeeThroughBoard board;
  board.SizeDesktop(4, 2);
  ASSERT_TRUE(board.DesktopImage);
  EXPECT_EQ(board.DesktopImage->Pixels[0], 0xFFFFFFFFu);
  TImg strip(4, 1);
  strip.Pixels[0] = 0x00FFFFFB;  // 4 off, under an empty pixel: noise
  strip.Pixels[1] = 0x00FFFF00;  // clearly other
  strip.Pixels[2] = 0x80FFFFF0;  // 15 off under a light pixel
  strip.Pixels[3] = 0xFF000000;  // under an opaque pixel: kept
  EXPECT_TRUE(board.MergeIntoDesktop(strip, 1, false));
  const std::uint32_t* row = board.DesktopImage->Pixels + 4;
  EXPECT_EQ(row[0], 0xFFFFFFFFu);
  EXPECT_EQ(row[1], 0xFFFFFF00u);
  EXPECT_EQ(row[2], 0xFFFFFFF0u);
  EXPECT_EQ(row[3], 0xFFFFFFFFu);
  EXPECT_EQ(board.DesktopImage->Pixels[1], 0xFFFFFFFFu);  // row 0 untouched
  // A capture with our windows away takes every change.
  EXPECT_TRUE(board.MergeIntoDesktop(strip, 1, true));
  EXPECT_EQ(row[0], 0xFFFFFFFBu);
  EXPECT_EQ(row[3], 0xFF000000u);
  // A strip beyond the picture's rows is cut off.
  EXPECT_FALSE(board.MergeIntoDesktop(strip, 2, true));
}

}  // namespace
