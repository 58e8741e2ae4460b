// A part drawn into the front drawing: reduced to the layer's levels, drawing
// that is more opaque keeping its colour.

#include <algorithm>
#include <limits>

#include "board/EngineFixture.h"
#include "board/LayerPixel.h"
#include "parts/FramePixels.h"

namespace {

TEST(BlendIntoLayerPixel, ReducesToTheLayersLevels) {
  struct Case {
    std::uint8_t old;
    std::uint32_t colour;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {0x00, 0xFFFF0000, 0xC3},  // opaque red onto nothing
      {0x00, 0x80FF0000, 0x83},  // half red: alpha (128 x 3 + 127) / 255 = 2
      {0xF0, 0x80FF0000, 0xF0},  // opaque blue stays under half red
      {0xF0, 0xFFFF0000, 0xF0},  // equal opacity: the drawing keeps its colour
      {0x7F, 0xFF000000, 0xD5},  // faint white (alpha 1) under black: one level of white stays
      {0x83, 0xFF00FF00, 0xC6},  // red at alpha 2 under green: two levels of red, one of green
      {0x00, 0x15FFFFFF, 0x3F},  // alpha 21: level 0, an empty pixel
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendIntoLayerPixel(c.old, c.colour), c.expected) << std::hex << int{c.old} << " " << c.colour;
}

// The blend as a formula, every step in integers, to hold the quick ways
// for empty and opaque ink to.
std::uint8_t FormulaBlend(std::uint8_t old, std::uint32_t colour) {
  const int s = static_cast<int>(colour >> 24);
  const int e = (old >> 6) * 85;
  const int f = std::max(e, s);
  if (f == 0) return old;
  const int g = e * 255 / f;
  int levels[3];
  for (int c = 0; c < 3; ++c) {
    const int oldLevel = (old >> (2 * c)) & 3;
    const int source = static_cast<int>((colour >> (16 - 8 * c)) & 0xFF);
    levels[c] = ((g * oldLevel * 85 + (255 - g) * source) * 3 / 255 + 127) / 255;
  }
  return static_cast<std::uint8_t>(levels[2] * 16 + ((f * 3 + 127) / 255) * 64 + levels[1] * 4 + levels[0]);
}

TEST(BlendIntoLayerPixel, EveryLayerByteUnderAGridOfColoursFollowsTheFormula) {
  int differing = 0;
  for (int old = 0; old < 256; ++old)
    for (std::uint32_t a = 1; a < 256; a += 22)
      for (std::uint32_t r = 0; r < 256; r += 51)
        for (std::uint32_t g = 0; g < 256; g += 51)
          for (std::uint32_t b = 0; b < 256; b += 51) {
            const std::uint32_t colour = a << 24 | r << 16 | g << 8 | b;
            const auto o = static_cast<std::uint8_t>(old);
            if (BlendIntoLayerPixel(o, colour) != FormulaBlend(o, colour) && ++differing < 5)
              ADD_FAILURE() << std::hex << old << " " << colour;
          }
  EXPECT_EQ(differing, 0);
}

class DrawPartIntoLayerTest : public EngineTest {};

TEST_F(DrawPartIntoLayerTest, OpaqueStrokeStaysBlueUnderHalfTransparentRed) {
  TObj* board = Attached(40, 30);
  dm.SelectPageDrawData();
  for (int x = 5; x < 15; ++x) Draw(x, 5, 0xF0);
  dm.DrawingChanged = 0;
  // A 10 x 10 half-transparent red picture over layer pixels 5..14 x 0..9.
  auto* part = new TObj(board, "red", kKindImage, 0);
  part->Width = part->Height = 10;
  part->SetX(-10);
  part->SetY(10);
  StoreSolidFrame(part, 0, 0x80FF0000);

  dm.DrawPartIntoLayer(part, 0, -1);

  EXPECT_EQ(dm.DrawingChanged, 1);
  const TBytes plane = Drawing();
  EXPECT_EQ(plane[5 * 40 + 5], 0xF0);
  EXPECT_EQ(plane[5 * 40 + 14], 0xF0);
  EXPECT_EQ(plane[4 * 40 + 5], 0x83);
  EXPECT_EQ(plane[9 * 40 + 14], 0x83);
  EXPECT_EQ(plane[10 * 40 + 5], 0);
  EXPECT_EQ(plane[0 * 40 + 15], 0);
  EXPECT_EQ(plane[0 * 40 + 4], 0);
}

TEST_F(DrawPartIntoLayerTest, PartOffTheBoardOrEmptyDrawsNothing) {
  TObj* board = Attached(40, 30);
  dm.SelectPageDrawData();
  auto* part = new TObj(board, "far", kKindImage, 0);
  part->Width = part->Height = 4;
  part->SetX(500);
  StoreSolidFrame(part, 0, 0xFFFF0000);
  auto* empty = new TObj(board, "empty", kKindImage, 0);
  empty->Width = empty->Height = 0;
  empty->ScaleX = std::numeric_limits<double>::quiet_NaN();

  dm.DrawPartIntoLayer(part, 0, -1);
  dm.DrawPartIntoLayer(empty, 0, -1);
  dm.DrawPartIntoLayer(nullptr, 0, -1);

  const TBytes plane = Drawing();
  EXPECT_TRUE(std::all_of(plane.begin(), plane.end(), [](std::uint8_t v) { return v == 0; }));
}

}  // namespace
