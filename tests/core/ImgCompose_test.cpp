#include "core/ImgComposeRow.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/Img.h"

namespace {

std::vector<uint32_t> Picture(const TImg& image) {
  return std::vector<uint32_t>(image.Pixels, image.Pixels + int64_t{image.Width} * image.Height);
}

uint32_t OverOne(uint32_t source, uint32_t destination, int opacity) {
  TImg s(1, 1);
  TImg d(1, 1);
  s.Pixels[0] = source;
  d.Pixels[0] = destination;
  s.DrawTo(d, d.Bounds, opacity);
  return d.Pixels[0];
}

TEST(ImgCompose, OverRuleGivesTheExactNumbers) {
  struct Case {
    uint32_t source, destination;
    int opacity;
    uint32_t expected;
  };
  const Case cases[] = {
      // Opaque source at full opacity copies over anything.
      {0xFF123456, 0x80ABCDEF, 255, 0xFF123456},
      {0xFF123456, 0x00000000, 255, 0xFF123456},
      // Alpha 128 black over opaque white: (255 * 127 + 127) / 255 = 127.
      {0x80000000, 0xFFFFFFFF, 255, 0xFF7F7F7F},
      // Over a transparent pixel the source is copied, whatever colour the destination held.
      {0x80102030, 0x00000000, 255, 0x80102030},
      {0x80102030, 0x00FFFFFF, 255, 0x80102030},
      // Opacity 128 stores the source colour with alpha (128 * 128 + 128) / 255 = 64.
      {0x80102030, 0x00000000, 128, 0x40102030},
      // Opacity 128 of opaque red over half-transparent blue: a = 128, oa = 192, k = 170.
      {0xFFFF0000, 0x800000FF, 128, 0xC0AA0055},
      // Transparent source and opacity 0 leave the destination.
      {0x00FFFFFF, 0x7F123456, 255, 0x7F123456},
      {0xFFFFFFFF, 0x7F123456, 0, 0x7F123456},
      // Opacity 1 of alpha 126 rounds to 0: nothing; alpha 127 rounds to 1.
      {0x7EFFFFFF, 0xFF000000, 1, 0xFF000000},
      {0x7FFFFFFF, 0xFF000000, 1, 0xFF010101},
      // Alpha 200 green over opaque red at opacity 255: (255 * 55 + 127) / 255 = 55.
      {0xC800FF00, 0xFFFF0000, 255, 0xFF37C800},
      // Mixed alphas: a = 100, da = 50: oa = 255 - 155 * 205 / 255 = 131, k = 25500 / 131 = 194.
      {0x64FFFFFF, 0x32000000, 255, 0x83C2C2C2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverOne(c.source, c.destination, c.opacity), c.expected)
        << std::hex << c.source << " over " << c.destination << " at " << std::dec << c.opacity;
  }
}

// A 3 x 3 opaque source with distinct pixels drawn at every kind of offset
// into a 5 x 5 destination (Bounds (0, 0, 5, 5)); the model places source
// pixel (i, j) at (left + i, top + j) when that lies inside.
TEST(ImgCompose, DrawToClipsAtEveryEdge) {
  TImg source(3, 3);
  for (int i = 0; i < 9; ++i) source.Pixels[i] = 0xFF000000u + i + 1;
  const std::pair<int, int> offsets[] = {{1, 1},  {-2, -2}, {-1, 0}, {0, -1}, {3, 3},  {4, -1},
                                         {-1, 4}, {2, 0},   {5, 0},  {-3, 0}, {0, 5},  {0, -3}};
  for (auto [left, top] : offsets) {
    TImg destination(TRect{0, 0, 5, 5});
    source.DrawTo(destination, TRect{left, top, left + 3, top + 3}, 255);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        const int i = x - left;
        const int j = y - top;
        const uint32_t expected = i >= 0 && i < 3 && j >= 0 && j < 3 ? source.Pixels[j * 3 + i] : 0;
        EXPECT_EQ(destination.Pixels[y * 5 + x], expected)
            << "offset " << left << "," << top << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImgCompose, DrawToTakesTheDestinationCoordinatesAndAtMostTheSourceSize) {
  TImg source(TRect{100, 200, 102, 202});
  for (int i = 0; i < 4; ++i) source.Pixels[i] = 0xFF000000u + i + 1;
  TImg destination(TRect{99, 199, 103, 203});
  // Same coordinate space: pass the source's own Bounds; an oversized rectangle draws no more.
  source.DrawTo(destination, TRect{100, 200, 110, 210}, 255);
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 0xFF000001, 0xFF000002, 0, 0, 0xFF000003,
                                   0xFF000004, 0, 0, 0, 0, 0}));
  // A narrower rectangle draws only its columns.
  TImg narrow(TRect{0, 0, 2, 2});
  source.DrawTo(narrow, TRect{0, 0, 1, 2}, 255);
  EXPECT_EQ(Picture(narrow), (std::vector<uint32_t>{0xFF000001, 0, 0xFF000003, 0}));
}

TEST(ImgCompose, EmptyImagesTakeNoPartInDrawing) {
  TImg picture(4, 4);
  picture.Fill(0x80402010);
  const auto before = Picture(picture);
  for (auto [w, h] : {std::pair{0, 10}, {-3, 5}}) {
    TImg empty(w, h);
    empty.DrawTo(picture, picture.Bounds, 255);
    empty.DrawPartTo(picture, picture.Bounds, 255, 0);
    empty.TileTo(picture, picture.Bounds);
    picture.DrawCentredOver(0, 0, empty);
    picture.DrawTo(empty, TRect{-2, -2, 2, 2}, 255);
    picture.DrawPartTo(empty, TRect{0, 0, 1, 1}, 255, 0);
    picture.TileTo(empty, TRect{0, 0, 1, 1});
    empty.DrawCentredOver(0, 0, picture);
    empty.BlendRect(TRect{-9, -9, 9, 9}, 0xFFFFFFFF, 255);
    EXPECT_EQ(empty.Pixels, nullptr);
  }
  EXPECT_EQ(Picture(picture), before);
}

TEST(ImgCompose, DrawPartToReadsFromTheStartIndex) {
  TImg source(TRect{0, 0, 4, 3});
  for (int i = 0; i < 12; ++i) source.Pixels[i] = 0xFF000000u + i;
  TImg destination(TRect{0, 0, 3, 3});
  // Columns 1 and 2 of rows 1 and 2 into (1, 0).
  source.DrawPartTo(destination, TRect{1, 0, 3, 2}, 255, 5);
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{0, 0xFF000005, 0xFF000006, 0, 0xFF000009, 0xFF00000A, 0, 0, 0}));
  // Reads never leave the picture: rows and columns past its edge are not drawn.
  TImg wide(TRect{0, 0, 3, 3});
  source.DrawPartTo(wide, TRect{0, 0, 3, 3}, 255, 10);
  EXPECT_EQ(Picture(wide), (std::vector<uint32_t>{0xFF00000A, 0xFF00000B, 0, 0, 0, 0, 0, 0, 0}));
  TImg untouched(TRect{0, 0, 3, 3});
  source.DrawPartTo(untouched, TRect{0, 0, 3, 3}, 255, 12);
  source.DrawPartTo(untouched, TRect{0, 0, 3, 3}, 255, -1);
  EXPECT_EQ(Picture(untouched), std::vector<uint32_t>(9, 0));
}

TEST(ImgCompose, TileToIsAnchoredAtTheRectangleCorner) {
  TImg tile(TRect{0, 0, 2, 2});
  tile.Pixels[0] = 0xFF000001;
  tile.Pixels[1] = 0xFF000002;
  tile.Pixels[2] = 0xFF000003;
  tile.Pixels[3] = 0x00000000;  // transparent: leaves the destination
  TImg destination(TRect{0, 0, 5, 3});
  destination.Fill(0xFF0000FF);
  // Anchored one pixel left of and above the destination.
  tile.TileTo(destination, TRect{-1, -1, 5, 3});
  const uint32_t B = 0xFF0000FF;
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{B, 0xFF000003, B, 0xFF000003, B,  //
                                   0xFF000002, 0xFF000001, 0xFF000002, 0xFF000001, 0xFF000002,
                                   B, 0xFF000003, B, 0xFF000003, B}));
}

TEST(ImgCompose, CentredRuleKeepsTheLargerAlpha) {
  struct Case {
    uint32_t source, destination, expected;
  };
  const Case cases[] = {
      {0xFF112233, 0xC8FFFFFF, 0xFF112233},
      // sa = 100, da = 200: w = 121, t = 221, red (25500 + 110) / 221 = 115,
      // blue (30855 + 110) / 221 = 140.
      {0x64FF0000, 0xC80000FF, 0xC873008C},
      {0x00FFFFFF, 0xC8123456, 0xC8123456},
      // Over a transparent pixel only the source counts: w = 0.
      {0x40A0B0C0, 0x00FFFFFF, 0x40A0B0C0},
  };
  for (const Case& c : cases) {
    TImg destination(1, 1);
    TImg source(1, 1);
    destination.Pixels[0] = c.destination;
    source.Pixels[0] = c.source;
    destination.DrawCentredOver(0, 0, source);
    EXPECT_EQ(destination.Pixels[0], c.expected) << std::hex << c.source;
  }
}

TEST(ImgCompose, DrawCentredOverPlacesByTruncatedHalvesAndClips) {
  TImg source(TRect{0, 0, 2, 3});
  for (int i = 0; i < 6; ++i) source.Pixels[i] = 0xFF000001u + i;
  TImg destination(TRect{10, 10, 13, 13});
  // Source pixel (i, j) goes to (11 - 1 + i, 10 - 1 + j): its first row falls outside.
  destination.DrawCentredOver(11, 10, source);
  EXPECT_EQ(Picture(destination),
            (std::vector<uint32_t>{0xFF000003, 0xFF000004, 0, 0xFF000005, 0xFF000006, 0, 0, 0, 0}));
  TImg corner(TRect{0, 0, 2, 2});
  corner.DrawCentredOver(0, 2, source);  // only source (1, 0) lands at (0, 1)
  EXPECT_EQ(Picture(corner), (std::vector<uint32_t>{0, 0, 0xFF000002, 0}));
}

TEST(ImgCompose, TintRuleLeavesTransparentPixels) {
  struct Case {
    uint32_t pixel, colour;
    int opacity;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x00FF0000, 0xFF0000FF, 255, 0x00FF0000},
      {0xFFFF0000, 0xFF0000FF, 255, 0xFF0000FF},
      // a = 128, c = 127, t = 255: blue 32640 / 255 = 128, red 32385 / 255 = 127.
      {0xFFFF0000, 0xFF0000FF, 128, 0xFF7F0080},
      // Pixel alpha 64: c = 31, t = 159: blue 205, red 49, alpha 128.
      {0x40FF0000, 0xFF0000FF, 128, 0x803100CD},
      // Colour alpha 100 at opacity 2 gives a = 0: nothing.
      {0xFFFF0000, 0x640000FF, 2, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    TImg image(1, 1);
    image.Pixels[0] = c.pixel;
    image.BlendRect(image.Bounds, c.colour, c.opacity);
    EXPECT_EQ(image.Pixels[0], c.expected) << std::hex << c.pixel << " " << c.colour;
  }
}

TEST(ImgCompose, BlendRectStaysInsideTheImage) {
  TImg image(TRect{0, 0, 3, 2});
  image.Fill(0xFF000000);
  image.BlendRect(TRect{2, -5, 9, 1}, 0xFFFFFFFF, 255);
  EXPECT_EQ(Picture(image),
            (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                   0xFF000000}));
}

// Pixels with the alphas that take the separate paths (0, 255) often, and
// runs of them, so that whole vector groups take the short cuts too.
std::vector<uint32_t> RandomPixels(std::mt19937& random, size_t count) {
  std::vector<uint32_t> pixels(count);
  std::uniform_int_distribution<uint32_t> any;
  std::uniform_int_distribution<int> kind(0, 5);
  int run = 0;
  int current = 0;
  for (uint32_t& p : pixels) {
    if (run-- <= 0) {
      current = kind(random);
      run = static_cast<int>(any(random) % 9);
    }
    const uint32_t colour = any(random) & 0x00FFFFFF;
    const uint32_t alpha = current == 0 ? 0 : current == 1 ? 255 : any(random) >> 24;
    p = alpha << 24 | colour;
  }
  return pixels;
}

std::vector<TOverKernel> VectorKernels() {
  std::vector<TOverKernel> kernels;
  for (TOverKernel k : {TOverKernel::Sse2, TOverKernel::Avx2, TOverKernel::Avx512}) {
    if (HasOverKernel(k)) kernels.push_back(k);
  }
  return kernels;
}

TEST(ImgCompose, TheProcessorHasAVectorKernel) {
#if defined(__x86_64__)
  EXPECT_TRUE(HasOverKernel(TOverKernel::Sse2));
#endif
  EXPECT_TRUE(HasOverKernel(TOverKernel::Plain));
}

TEST(ImgCompose, VectorRowsMatchThePlainRows) {
  std::mt19937 random(20240611);
  const TOverRounding roundings[] = {kOverRounding, {0, 0}, {0, 127}};
  const int opacities[] = {255, 254, 128, 100, 1, 37};
  for (int trial = 0; trial < 200; ++trial) {
    const size_t count = 1 + random() % 67;
    const auto source = RandomPixels(random, count);
    const auto destination = RandomPixels(random, count);
    for (const TOverRounding& rounding : roundings) {
      for (int opacity : opacities) {
        auto plain = destination;
        ComposeOverRowWith(TOverKernel::Plain, plain.data(), source.data(), count, opacity,
                           rounding);
        for (TOverKernel kernel : VectorKernels()) {
          auto vector = destination;
          ComposeOverRowWith(kernel, vector.data(), source.data(), count, opacity, rounding);
          ASSERT_EQ(vector, plain) << "kernel " << int(kernel) << " trial " << trial
                                   << " opacity " << opacity;
        }
      }
    }
  }
}

// Every pair of source and destination alpha, with random colours.
TEST(ImgCompose, VectorRowsMatchThePlainRowsForEveryAlphaPair) {
  std::mt19937 random(7);
  std::vector<uint32_t> source(256 * 256);
  std::vector<uint32_t> destination(256 * 256);
  for (uint32_t sa = 0; sa < 256; ++sa) {
    for (uint32_t da = 0; da < 256; ++da) {
      source[sa * 256 + da] = sa << 24 | (random() & 0x00FFFFFF);
      destination[sa * 256 + da] = da << 24 | (random() & 0x00FFFFFF);
    }
  }
  for (const TOverRounding& rounding : {kOverRounding, TOverRounding{0, 0}, TOverRounding{0, 127}}) {
    for (int opacity : {255, 200, 128, 3}) {
      auto plain = destination;
      ComposeOverRowWith(TOverKernel::Plain, plain.data(), source.data(), plain.size(), opacity,
                         rounding);
      for (TOverKernel kernel : VectorKernels()) {
        auto vector = destination;
        ComposeOverRowWith(kernel, vector.data(), source.data(), vector.size(), opacity,
                           rounding);
        ASSERT_EQ(vector, plain) << "kernel " << int(kernel) << " opacity " << opacity;
      }
    }
  }
}

}  // namespace
