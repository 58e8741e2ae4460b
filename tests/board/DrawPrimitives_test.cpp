// The brush, the pen line, the statement line and the composition of a large
// plane into a small image. Dabs are compared with reviewed pictures in
// tests/fixtures/board/ (plane bytes as ARGB, a level v as v x 85). Run with
// TARMOLA_UPDATE_GOLDENS=1 to write them anew, and look at them before
// committing.

#include <cmath>

#include "board/EngineFixture.h"
#include "board/gestures/Brush.h"
#include "board/gestures/PenSettings.h"
#include "core/DecodedImage.h"
#include "support/GoldenPicture.h"

namespace {

constexpr std::uint8_t kOpaqueRed = 0xC3;
constexpr std::uint8_t kOpaqueBlue = 0xF0;

std::uint32_t PlaneArgb(std::uint8_t p) {
  auto level = [&](int shift) { return static_cast<std::uint32_t>((p >> shift) & 3) * 85u; };
  return level(6) << 24 | level(0) << 16 | level(2) << 8 | level(4);
}

std::uint8_t ArgbPlane(std::uint32_t c) {
  auto level = [&](int shift) { return static_cast<std::uint8_t>(((c >> shift) & 0xFF) / 85u); };
  return static_cast<std::uint8_t>(level(24) << 6 | level(0) << 4 | level(8) << 2 | level(16));
}

void CompareWithGolden(const TBytes& plane, std::int32_t width, std::int32_t height, const std::string& name) {
  std::vector<std::uint32_t> pixels;
  for (std::uint8_t p : plane) pixels.push_back(PlaneArgb(p));
  TDecodedImage golden;
  if (!ReadGolden(GoldenPath("board", name), pixels.data(), width, height, golden)) return;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      ASSERT_EQ(plane[i], ArgbPlane(golden.Pixels[i])) << name << " differs first at " << x << "," << y;
    }
}

class DrawPrimitivesTest : public EngineTest {
 protected:
  static constexpr std::int32_t kSide = 24;

  void SetUp() override { Attached(kSide, kSide); }

  // The brush lays ink as a pen slot of that kind does.
  void UsePen(int kind, int size = 3) {
    pen = {};
    pen.Tool = ToolButtonCode::Pen0;
    pen.Kind = PenKindFromNumber(static_cast<std::uint8_t>(kind));
    pen.Size = size;
    brush.SetPen(pen);
  }
  void UseEraser() {
    pen = {};
    brush.SetPen(pen);
  }
  void Brush(std::uint8_t ink, std::uint8_t colour, double radius) {
    brush.SetInk(ink, colour);
    brush.SetWidth(radius);
  }
  void Fill(std::uint8_t value) {
    for (std::int32_t y = 0; y < dm.DrawHeight; ++y)
      for (std::int32_t x = 0; x < dm.DrawWidth; ++x) Draw(x, y, value);
  }
  void StartStrokeMask() {
    brush.StartBlendMask(static_cast<std::size_t>(dm.DrawHeight + 2) * dm.DrawWidth + 4);
  }
  // The page's drawing, where the brush dabs.
  TLayerPlane Plane() const { return {dm.DrawBuffer, dm.DrawWidth, dm.DrawHeight, dm.ChangedPlaneOffset, false}; }
  void Dab(std::int32_t x, std::int32_t y, bool first) { brush.Dab(Plane(), x, y, first); }
  // The engine's trace of the stroke's centre line.
  TStrokeTrace& Trace() { return dm.GestureFaces().Trace(); }
  void Line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    brush.DrawLine(Plane(), &Trace(), x0, y0, x1, y1);
  }
  // Squared half-pixel distance of pixel (px, py) from the dab at (x, y).
  static std::int64_t DistanceSquared(std::int32_t px, std::int32_t py, std::int32_t x, std::int32_t y) {
    const std::int64_t dx = 2 * px - x, dy = 2 * py - y;
    return dx * dx + dy * dy;
  }
  std::uint8_t At(std::int32_t x, std::int32_t y) const { return dm.DrawBuffer[y * dm.DrawWidth + x]; }
  std::uint8_t ChangedAt(std::int32_t x, std::int32_t y) const {
    return dm.DrawBuffer[y * dm.DrawWidth + x + dm.ChangedPlaneOffset];
  }

  TPenSettings pen;
  TBrush brush;
};

TEST_F(DrawPrimitivesTest, BrushWidthSetsTheBoxAndRadii) {
  struct Case {
    double r;
    std::uint8_t ink;
    std::int32_t box;
    double r2, inner2, half2;
  };
  const Case cases[] = {
      {0, kOpaqueRed, 0, 0, 0, 0},        {-2, kOpaqueRed, 0, 0, 0, 0},
      {NAN, kOpaqueRed, 0, 0, 0, 0},      {0.5, kOpaqueRed, 3, 0.25, 0.25, 0},
      {3, kOpaqueRed, 5, 9, 4, 6.25},     {2.5, kOpaqueRed, 4, 6.25, 2.25, 4},
      {3, 0, 5, 9, 9, 9},  // the eraser has no soft edge
  };
  for (const Case& c : cases) {
    brush.SetInk(c.ink, c.ink);
    brush.SetWidth(c.r);
    EXPECT_EQ(brush.Box(), c.box) << c.r;
    if (c.box == 0) continue;
    EXPECT_DOUBLE_EQ(brush.R2(), c.r2) << c.r;
    EXPECT_DOUBLE_EQ(brush.InnerR2(), c.inner2) << c.r;
    EXPECT_DOUBLE_EQ(brush.HalfR2(), c.half2) << c.r;
  }
}

TEST_F(DrawPrimitivesTest, AOnePointSegmentIsOneFullDabAndAContinuationChangesOnlyTheRim) {
  UsePen(1);
  Brush(kOpaqueRed, kOpaqueRed, 6);
  Line(24, 24, 24, 24);
  const TBytes first = Drawing();
  CompareWithGolden(first, kSide, kSide, "dab_soft_first");
  // Solid inside, soft rim, nothing beyond the radius; every written pixel
  // is flagged.
  EXPECT_EQ(At(12, 12), kOpaqueRed);
  EXPECT_EQ(At(8, 12), kOpaqueRed);
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      const std::int64_t d = DistanceSquared(x, y, 24, 24);
      if (d > 4 * 36) {
        EXPECT_EQ(At(x, y), 0) << x << "," << y;
      } else if (d <= 4 * 25) {
        EXPECT_EQ(At(x, y), kOpaqueRed) << x << "," << y;
      } else {
        EXPECT_LT(At(x, y) >> 6, 3) << x << "," << y;
      }
      EXPECT_EQ(ChangedAt(x, y) != 0, At(x, y) != 0) << x << "," << y;
    }
  EXPECT_TRUE(Trace()[12 * kSide + 12] == 192);

  // The next dab one pixel on: what lies deep inside it was painted by the
  // first one.
  Dab(26, 24, false);
  const TBytes again = Drawing();
  CompareWithGolden(again, kSide, kSide, "dab_soft_continued");
  int rimChanges = 0;
  const std::int64_t deep = 4 * (6 - 2) * (6 - 2);
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x) {
      if (first[y * kSide + x] == again[y * kSide + x]) continue;
      EXPECT_GE(DistanceSquared(x, y, 26, 24), deep) << x << "," << y;
      ++rimChanges;
    }
  EXPECT_GT(rimChanges, 0);

  // Deep inside, a continuation dab leaves the pixels to the dabs before it;
  // a first dab paints them.
  Draw(13, 12, 0);
  Dab(26, 24, false);
  EXPECT_EQ(At(13, 12), 0);
  Dab(26, 24, true);
  EXPECT_EQ(At(13, 12), kOpaqueRed);
}

TEST_F(DrawPrimitivesTest, TheEraserLeavesNoSoftEdge) {
  Fill(kOpaqueBlue);
  UseEraser();
  Brush(0, 0, 6);
  Dab(25, 23, true);
  CompareWithGolden(Drawing(), kSide, kSide, "dab_eraser");
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide; ++x)
      EXPECT_EQ(At(x, y), DistanceSquared(x, y, 25, 23) <= 4 * 36 ? 0 : kOpaqueBlue) << x << "," << y;
}

TEST_F(DrawPrimitivesTest, ATranslucentDiscBlendsEachPixelOncePerStroke) {
  // Half-transparent red on the left half, over which a translucent blue
  // marker dab (alpha level 1) is stamped twice.
  for (std::int32_t y = 0; y < kSide; ++y)
    for (std::int32_t x = 0; x < kSide / 2; ++x) Draw(x, y, 0x83);
  UsePen(2);
  StartStrokeMask();
  const std::uint8_t marker = 0x70;
  Brush(marker, marker, 7);
  Dab(24, 24, true);
  const TBytes once = Drawing();
  CompareWithGolden(once, kSide, kSide, "dab_translucent");
  EXPECT_EQ(At(16, 12), marker);  // over nothing: the marker itself
  // Over alpha 2 red: alpha 2, each level (2 x old + 1 x ink + 1) / 3.
  EXPECT_EQ(At(8, 12), 0x80 | (1 << 4) | 2);
  Dab(24, 24, false);
  EXPECT_EQ(Drawing(), once);
}

TEST_F(DrawPrimitivesTest, AnAreaPenStampsABar) {
  UsePen(4, 3);
  StartStrokeMask();
  Brush(0xCC, 0x4C, 5);  // green; the bar blends the colour byte
  ASSERT_TRUE(pen.UsesAreaStamp());
  brush.SetChisel(true);
  Dab(24, 24, true);
  brush.SetChisel(false);
  Dab(10, 10, true);
  Dab(10, 12, false);  // overlapping pixels blend once
  CompareWithGolden(Drawing(), kSide, kSide, "dab_bar");
  // Half length BrushBox - 2 = 5 around the centre, one pixel thick.
  for (std::int32_t x = 0; x < kSide; ++x) EXPECT_EQ(At(x, 12) != 0, x >= 7 && x <= 17) << x;
  EXPECT_EQ(At(12, 11), 0);
  EXPECT_EQ(At(5, 5), 0x4C);  // a bar pixel over nothing: alpha 1, the ink's levels
  EXPECT_EQ(At(5, 6), 0x4C);  // touched by both stamps, blended once

  // The straight line pen writes its ink.
  UsePen(3, 3);
  Dab(40, 40, true);
  EXPECT_EQ(At(20, 15), 0xCC);
}

TEST(PenSettings, AreaStampFollowsThePenKindSizeAndAreaSize) {
  struct Case {
    int kind, size, area;
    bool bar;
  };
  const Case cases[] = {{3, 0, 0, true}, {4, 6, 0, true}, {4, 7, 0, false}, {5, 0, 0, false},
                        {5, 0, 2, true}, {10, 0, 1, true}, {1, 3, 0, false}, {2, 3, 5, false}};
  TPenSettings pen;
  pen.Tool = ToolButtonCode::Pen0;
  for (const Case& c : cases) {
    pen.Kind = PenKindFromNumber(static_cast<std::uint8_t>(c.kind));
    pen.Size = c.size;
    pen.Options = c.area << 8;
    EXPECT_EQ(pen.UsesAreaStamp(), c.bar) << c.kind << " " << c.size << " " << c.area;
  }
  pen.Tool = ToolButtonCode::Eraser;
  EXPECT_FALSE(pen.UsesAreaStamp());
}

TEST_F(DrawPrimitivesTest, AThinDabBlendsWithoutASolidInside) {
  UsePen(1);
  Brush(kOpaqueRed, kOpaqueRed, 0.5);
  Dab(20, 20, true);
  EXPECT_EQ(At(10, 10), 0x83);  // weight round(3 x 0.5) = 2
  Brush(kOpaqueRed, kOpaqueRed, 0.1);
  Dab(30, 30, true);
  EXPECT_EQ(At(15, 15), 0);  // weight 0 leaves the pixel alone
}

TEST_F(DrawPrimitivesTest, ASegmentEndsAtItsEndPointAndFarPointsCostNothing) {
  UsePen(1);
  Brush(kOpaqueRed, kOpaqueRed, 0.9);
  // 7 half pixels right, 4 down (3, 2 in whole pixels): the last dab and the
  // trace reach the end point.
  Line(2, 2, 9, 6);
  EXPECT_NE(At(4, 3), 0);
  EXPECT_EQ(Trace()[3 * kSide + 4], 192);
  EXPECT_EQ(Trace()[1 * kSide + 1], 192);

  // A segment across billions of half pixels draws only where the plane is.
  Trace().Clear(dm.DrawWidth);
  Brush(kOpaqueRed, kOpaqueRed, 2);
  Line(-2000000000, 30, 2000000000, 30);
  Line(30, 2000000000, 30, -2000000000);
  for (std::int32_t x = 0; x < kSide; ++x) {
    EXPECT_EQ(At(x, 15), kOpaqueRed) << x;
    EXPECT_EQ(Trace()[15 * kSide + x], 192) << x;
    EXPECT_EQ(At(15, x), kOpaqueRed) << x;
  }
  EXPECT_EQ(At(0, 0), 0);
}

TEST_F(DrawPrimitivesTest, AVaryingWidthWidensAlongTheSegmentAndIsRestoredAfter) {
  UsePen(1);
  Brush(kOpaqueRed, kOpaqueRed, 1);
  brush.SetSegmentWidths(1, 8);
  Line(4, 24, 44, 24);
  auto height = [&](std::int32_t x) {
    int n = 0;
    for (std::int32_t y = 0; y < kSide; ++y) n += At(x, y) != 0;
    return n;
  };
  EXPECT_LE(height(2), 4);
  EXPECT_GE(height(21), 12);
  EXPECT_EQ(brush.Box(), 3);
  EXPECT_DOUBLE_EQ(brush.R2(), 1);
}

// The engine hands a brush the tool plane while one is set.
TEST_F(DrawPrimitivesTest, BrushTargetTakesTheDabsInsteadOfTheDrawing) {
  UsePen(1);
  dm.BrushTarget.assign(static_cast<std::size_t>(dm.ChangedPlaneOffset * 2 + 4), 0);
  Brush(kOpaqueRed, kOpaqueRed, 3);
  const TLayerPlane target = dm.GestureFaces().BrushPlane();
  EXPECT_TRUE(target.ToolPlane);
  brush.DrawLine(target, &Trace(), 10, 10, 30, 10);
  EXPECT_EQ(Drawing(), TBytes(kSide * kSide, 0));
  EXPECT_EQ(dm.BrushTarget[5 * kSide + 8], kOpaqueRed);
  EXPECT_EQ(dm.BrushTarget[5 * kSide + 8 + dm.ChangedPlaneOffset], 1);
}

TEST_F(DrawPrimitivesTest, AStatementLineDrawsAndANegativeInkErases) {
  dm.SnapshotDirtyRect = {};
  dm.DrawingChanged = 0;
  dm.DrawLineOnPage(4, 20, 40, 20, kOpaqueBlue, 4);
  EXPECT_EQ(dm.DrawingChanged, 1);
  for (std::int32_t x = 2; x <= 20; ++x) EXPECT_EQ(At(x, 10), kOpaqueBlue) << x;
  EXPECT_NE(At(10, 8), 0);    // 2 pixels off the centre: the rim
  EXPECT_EQ(At(10, 13), 0);   // beyond the radius
  const TRect dirty = dm.SnapshotDirtyRect;
  EXPECT_TRUE(dirty.left <= 0 && dirty.top <= 6 && dirty.right >= 23 && dirty.bottom >= 14);
  EXPECT_TRUE(dm.DirtyRectValid);

  dm.PixelsChanged = 0;
  dm.DrawLineOnPage(20, 0, 20, 46, -1, 4);
  EXPECT_EQ(dm.PixelsChanged, 1);
  for (std::int32_t y = 8; y <= 12; ++y)
    for (std::int32_t x = 9; x <= 11; ++x) EXPECT_EQ(At(x, y), 0) << x << "," << y;
  EXPECT_EQ(At(13, 10), kOpaqueBlue);
}

TEST_F(DrawPrimitivesTest, AnOfflineStatementLineDrawsIntoTheScaledStoredPage) {
  sim.OfflineStepping = true;
  dm.DrawLineOnPage(4, 20, 40, 20, kOpaqueBlue, 4);
  sim.OfflineStepping = false;
  EXPECT_EQ(Drawing(), TBytes(kSide * kSide, 0));
  ASSERT_EQ(dm.PageDecodeWidth, kSide);
  EXPECT_EQ(dm.PageDecodeCache[10 * kSide + 10], kOpaqueBlue);
}

TEST(DrawPlaneReduction, AOnePixelLineSurvivesAThumbnail) {
  // A 1920 x 1080 plane reduced to 160 x 90: one 12 x 12 block per pixel.
  const std::int32_t w = 1920, h = 1080;
  TBytes plane(static_cast<std::size_t>(h + 2) * w, 0);
  for (std::int32_t x = 0; x < w; ++x) plane[500 * static_cast<std::size_t>(w) + x] = kOpaqueRed;
  TImg thumb(160, 90);
  for (std::int32_t i = 0; i < 160 * 90; ++i) thumb.Pixels[i] = 0xFFFFFFFF;
  ComposeDrawLayer(thumb, plane.data(), w, h);
  for (std::int32_t x = 0; x < 160; ++x) EXPECT_EQ(thumb.Pixels[41 * 160 + x], 0xFFFF0000u) << x;
  EXPECT_EQ(thumb.Pixels[40 * 160], 0xFFFFFFFFu);
  EXPECT_EQ(thumb.Pixels[42 * 160], 0xFFFFFFFFu);

  TBytes scaled(160 * 90, 0);
  ScaleDrawLayer(plane.data(), w, h, scaled.data(), 160, 90);
  EXPECT_EQ(scaled[41 * 160 + 7], kOpaqueRed);
}

class StoredPageTest : public EngineTest {};

TEST_F(StoredPageTest, AStoredPageIsDecodedOnceAndScaledOnRequest) {
  TObj* board = Attached(40, 20, 3);
  TBytes plane(40 * 20, 0);
  for (std::int32_t x = 0; x < 40; ++x) plane[10 * 40 + x] = kOpaqueRed;
  EncodeDrawData(*board->GetPFile(), 2, 40, 20, plane.data());

  TImg image(40, 20);
  dm.DrawPageDrawData(board, &image, 2);
  EXPECT_EQ(image.Pixels[10 * 40 + 3], 0xFFFF0000u);
  EXPECT_EQ(image.Pixels[9 * 40 + 3], 0u);
  EXPECT_EQ(dm.PageDecodePage, 2);

  // Reduced by blocks to a third, then interpolated up again.
  std::uint8_t* small = dm.GetScaledPageDrawData(board, 13, 6, 2);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small[3 * 13 + 4], kOpaqueRed);
  std::uint8_t* large = dm.GetScaledPageDrawData(board, 80, 40, 2);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(dm.PageDecodeWidth, 80);

  // A page without drawing gives a clear plane of the size asked for.
  std::uint8_t* empty = dm.GetScaledPageDrawData(board, 8, 4, 1);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(TBytes(empty, empty + 32), TBytes(32, 0));

  // Another board with the same page number is decoded afresh.
  TObj* other = NewBoard(40, 20, 3);
  TImg again(40, 20);
  dm.GetScaledPageDrawData(board, 40, 20, 2);
  dm.DrawPageDrawData(other, &again, 2);
  EXPECT_EQ(again.Pixels[10 * 40 + 3], 0u);
  dm.DrawPageDrawData(nullptr, nullptr, 0);
  EXPECT_TRUE(dm.PageDecodeCache.empty());
}

}  // namespace
