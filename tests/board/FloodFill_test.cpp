// The fills: the inside of a traced stroke and the bucket with its edge.

#include "board/EngineFixture.h"

namespace {

constexpr std::uint8_t kRed = 0xC3;
constexpr std::uint8_t kGreen = 0xCC;

TEST(ColorsClose, ChannelsWithinSevenAtFullAlphaAreTheSame) {
  struct Case {
    std::uint32_t a, b;
    bool close;
  };
  const Case cases[] = {
      {0xFF102030, 0xFF102030, true},  {0xFF102030, 0xFF102037, true},  {0xFF102030, 0xFF102038, false},
      {0xFF102030, 0xFF172030, true},  {0xFF102030, 0xFF182030, false}, {0xFF10F030, 0xFF10E930, true},
      {0xFF10F030, 0xFF10E830, false}, {0xF8102030, 0xFF102030, true},  {0xF7102030, 0xFF102030, false},
      // Half alpha: a channel may differ by 15 (d x difference below 2040).
      {0x80102030, 0x8010203F, true},  {0x80102030, 0x80102040, false}, {0x00000000, 0x00FFFFFF, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TTmExeDM::ColorsClose(c.a, c.b), c.close) << std::hex << c.a << " " << c.b;
    EXPECT_EQ(TTmExeDM::ColorsClose(c.b, c.a), c.close) << std::hex << c.b << " " << c.a;
  }
}

class FloodFillTest : public EngineTest {
 protected:
  std::uint8_t At(std::int32_t x, std::int32_t y) const { return dm.DrawBuffer[y * dm.DrawWidth + x]; }
  void PaintBoard(std::uint32_t colour, std::int32_t fromX) {
    for (std::int32_t y = 0; y < dm.FrontImage->Height; ++y)
      for (std::int32_t x = fromX; x < dm.FrontImage->Width; ++x)
        dm.FrontImage->Pixels[y * dm.FrontImage->Width + x] = colour;
  }
};

TEST_F(FloodFillTest, ComposedColourMixesThePlaneOverTheBoard) {
  Attached(4, 4);
  PaintBoard(0xFF808080, 0);
  Draw(1, 0, 0xC3);  // opaque red
  Draw(2, 0, 0x83);  // alpha 2 red
  EXPECT_EQ(dm.ComposedColorAt(0, 0), 0xFF808080u);
  EXPECT_EQ(dm.ComposedColorAt(1, 0), 0xFFFF0000u);
  // (128 x 86 + 255 x 170) >> 8 = 212; (128 x 86) >> 8 = 43.
  EXPECT_EQ(dm.ComposedColorAt(2, 0), 0xFFD42B2Bu);
  EXPECT_EQ(dm.ComposedColorAt(-1, 0), 0u);
  EXPECT_EQ(dm.ComposedColorAt(4, 0), 0u);
  dm.FrontImage->Pixels[3] = 0;
  Draw(3, 0, 0x83);
  EXPECT_EQ(dm.ComposedColorAt(3, 0), 0xAAFF0000u);  // over nothing: the plane's own alpha
}

TEST_F(FloodFillTest, ADoubledPlaneReadsTheBoardPixelUnderIt) {
  TObj* board = NewBoard(4, 4);
  dm.AttachBoard(board);
  dm.HighResolutionDrawing = 1;
  dm.ResizeBoard(nullptr, {0, 0, 4, 4}, 4, 4);
  ASSERT_EQ(dm.DrawWidth, 8);
  dm.FrontImage->Pixels[15] = 0xFF0000FF;
  // The last plane pixel rounds past the board's edge onto its last pixel.
  EXPECT_EQ(dm.ComposedColorAt(7, 7), 0xFF0000FFu);
  EXPECT_EQ(dm.ComposedColorAt(5, 5), 0xFF0000FFu);
  EXPECT_EQ(dm.ComposedColorAt(4, 4), 0u);
}

TEST_F(FloodFillTest, TheBucketFillsTheAreaOfOneColourAndWidensItsEdgeByTwoPixels) {
  Attached(20, 12);
  // The board is white left of column 10 and grey from it; a green pixel is
  // drawn inside the white area and another just beyond it.
  PaintBoard(0xFFFFFFFF, 0);
  PaintBoard(0xFF808080, 10);
  Draw(4, 5, kGreen);
  Draw(10, 6, kGreen);
  const std::uint32_t seed = dm.ComposedColorAt(2, 2);
  const std::int64_t filled = dm.FloodFill(2, 2, kRed, seed);
  EXPECT_EQ(filled, 10 * 12 - 1);
  EXPECT_EQ(dm.FillBounds, (TRect{0, 0, 10, 12}));
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(9, 11), kRed);
  EXPECT_EQ(At(4, 5), kGreen);
  EXPECT_EQ(At(10, 5), 0);
  EXPECT_EQ(dm.FillMask[5 * 20 + 9], 255);
  EXPECT_EQ(dm.DrawBuffer[5 * 20 + 9 + dm.ChangedPlaneOffset], 1);

  TTmExeDM::DilateFillMask(dm.FillMask, 20, 12);
  dm.ApplyFillEdge(dm.FillMask, 20, 12, kRed);
  for (std::int32_t y = 2; y < 10; ++y) {
    EXPECT_EQ(At(10, y), y == 6 ? kGreen : kRed) << y;  // an opaque pixel keeps its colour
    EXPECT_EQ(At(11, y), kRed) << y;
    EXPECT_EQ(At(12, y), 0) << y;
  }
  EXPECT_EQ(At(4, 5), kGreen);  // inside, not filled and not an edge: kept

  // A translucent edge pixel becomes opaque in the ink's colour.
  dm.FillMask.assign(20 * 12, 0);
  dm.FillMask[3 * 20 + 15] = 0x80;
  Draw(15, 3, 0x4C);
  dm.ApplyFillEdge(dm.FillMask, 20, 12, 0x43);
  EXPECT_EQ(At(15, 3), 0xC3);
}

TEST_F(FloodFillTest, ASeedOfAnotherColourFillsNothing) {
  Attached(8, 8);
  PaintBoard(0xFFFFFFFF, 0);
  EXPECT_EQ(dm.FloodFill(3, 3, kRed, 0xFF000000), 0);
  EXPECT_EQ(dm.FloodFill(-1, 3, kRed, 0xFFFFFFFF), 0);
  EXPECT_EQ(dm.FloodFill(3, 8, kRed, 0xFFFFFFFF), 0);
  EXPECT_TRUE(dm.FillBounds.IsEmpty());
  EXPECT_EQ(At(3, 3), 0);
}

TEST_F(FloodFillTest, AFillOfABoardSizedSerpentineCompletes) {
  // Walls on every other row of a 3840 x 2160 plane, open at alternate ends:
  // one corridor that winds through the whole plane.
  const std::int32_t w = 3840, h = 2160;
  Attached(w, h);
  PaintBoard(0xFFFFFFFF, 0);
  std::int64_t walls = 0;
  for (std::int32_t y = 1; y < h; y += 2) {
    const std::int32_t gap = (y / 2) % 2 == 0 ? w - 1 : 0;
    std::uint8_t* row = dm.DrawBuffer + static_cast<std::int64_t>(y) * w;
    for (std::int32_t x = 0; x < w; ++x)
      if (x != gap) row[x] = kGreen;
    walls += w - 1;
  }
  const std::int64_t filled = dm.FloodFill(0, 0, kRed, 0xFFFFFFFF);
  EXPECT_EQ(filled, static_cast<std::int64_t>(w) * h - walls);
  EXPECT_EQ(At(w - 1, h - 2), kRed);
  EXPECT_EQ(At(1, h - 1), kGreen);
  EXPECT_EQ(At(0, h - 1), kRed);  // the last gap
}

TEST_F(FloodFillTest, TheEnclosureOfATracedLoopIsMarkedAndItsOutsideIsNot) {
  Attached(16, 12);
  // A traced rectangle from (2, 2) to (12, 9) in whole pixels.
  TStrokeTrace& traced = dm.GestureFaces().Trace();
  traced.Line(dm.DrawWidth, dm.DrawHeight, 4, 4, 24, 4);
  traced.Line(dm.DrawWidth, dm.DrawHeight, 24, 4, 24, 18);
  traced.Line(dm.DrawWidth, dm.DrawHeight, 24, 18, 4, 18);
  traced.Line(dm.DrawWidth, dm.DrawHeight, 4, 18, 4, 4);
  std::vector<std::uint8_t> trace(traced.data(), traced.data() + traced.size());
  EXPECT_EQ(dm.FillEnclosure(trace, 7, 5), 9 * 6);
  EXPECT_EQ(trace[5 * 16 + 7], 3);
  EXPECT_EQ(trace[3 * 16 + 3], 3);
  EXPECT_EQ(trace[2 * 16 + 2], 192);
  EXPECT_EQ(trace[1 * 16 + 1], 0);
  // Filling it again finds nothing left; outside, everything else.
  EXPECT_EQ(dm.FillEnclosure(trace, 7, 5), 0);
  EXPECT_EQ(dm.FillEnclosure(trace, 0, 0), 16 * 12 - 11 * 8);
  EXPECT_EQ(dm.FillEnclosure(trace, 2, 2), 0);  // on the line
}

}  // namespace
