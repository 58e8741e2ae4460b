#include "storage/DrawData.h"

#include "core/Img.h"
#include "storage/ContainerFixture.h"

namespace {

using namespace ContainerFormat;

TBytes Header(std::int32_t width, std::int32_t height) {
  TBytes bytes;
  AppendI32(bytes, width);
  AppendI32(bytes, height);
  return bytes;
}

TBytes Concat(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DrawDataTest : public ContainerTest {
 protected:
  TPFile File{""};

  TBytes Encode(std::int32_t width, std::int32_t height, const TBytes& layer) {
    EncodeDrawData(File, 0, width, height, layer.data());
    return ReadStream(File, "DrawData.0");
  }
  TBytes Decode(const TBytes& stream, std::int32_t& width, std::int32_t& height) {
    WriteStream(File, "DrawData.3", stream);
    return DecodeDrawData(File, 3, width, height);
  }
};

TEST_F(DrawDataTest, GoldenBytes) {
  struct TCase {
    const char* what;
    TBytes layer;
    TBytes codes;
    std::int32_t width = 0;  // default: one row
  };
  const std::vector<TCase> cases = {
      {"one pixel 200", {200}, {200}},
      {"run of 3", TBytes(3, 200), {2, 200}},
      {"run of 60", TBytes(60, 200), {59, 200}},
      {"run of 61", TBytes(61, 200), {60, 60, 200}},
      {"run of 256", TBytes(256, 200), {60, 255, 200}},
      {"run of 257", TBytes(257, 200), {61, 1, 0, 200}},
      {"run of 80000", TBytes(80000, 200), {62, 0x01, 0x38, 0x7F, 200}, 400},
      {"empty pixels of any colour write as 0", {5, 200, 63, 0, 64}, {0, 200, 1, 0, 64}},
      {"last pixel kept", {0, 0, 0, 255}, {2, 0, 255}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t width = c.width ? c.width : static_cast<std::int32_t>(c.layer.size());
    const std::int32_t height = static_cast<std::int32_t>(c.layer.size()) / width;
    EXPECT_EQ(Encode(width, height, c.layer), Concat(Header(width, height), c.codes));
    std::int32_t w = 0, h = 0;
    TBytes decoded = Decode(Concat(Header(width, height), c.codes), w, h);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    ASSERT_EQ(decoded.size(), c.layer.size() + 2 * width);  // two spare rows
    for (std::size_t i = 0; i < c.layer.size(); ++i) ASSERT_EQ(decoded[i], c.layer[i] < 64 ? 0 : c.layer[i]) << i;
  }
}

TEST_F(DrawDataTest, LayerWithoutDrawingLeavesAnEmptyStream) {
  WriteStream(File, "DrawData.0", {1, 2, 3});
  EXPECT_TRUE(Encode(4, 2, {0, 5, 63, 0, 0, 1, 2, 3}).empty());
  std::int32_t w = 7, h = 7;
  EXPECT_TRUE(DecodeDrawData(File, 0, w, h).empty());
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

TEST_F(DrawDataTest, RandomFullHdLayerRoundTrips) {
  const std::int32_t width = 1920, height = 1080;
  std::mt19937 rng(8);
  TBytes layer(static_cast<std::size_t>(width) * height);
  // Strokes of every run length, noise and empty stretches, so that the codes
  // cross many 64 KB blocks of both coder buffers.
  for (std::size_t i = 0; i < layer.size();) {
    std::size_t run = rng() % 3 == 0 ? 1 : rng() % 400;
    std::uint8_t value = rng() % 4 == 0 ? 0 : static_cast<std::uint8_t>(64 + rng() % 192);
    for (std::size_t k = 0; k < run && i < layer.size(); ++k) layer[i++] = value;
  }
  EncodeDrawData(File, 5, width, height, layer.data());
  std::int32_t w = 0, h = 0;
  TBytes decoded = DecodeDrawData(File, 5, w, h);
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  ASSERT_EQ(decoded.size(), layer.size() + 2 * width);
  EXPECT_TRUE(std::equal(layer.begin(), layer.end(), decoded.begin()));
}

TEST_F(DrawDataTest, DamagedStreamsDecodeSafely) {
  std::int32_t w = 0, h = 0;
  // A stream cut inside its codes: the rest of the layer is empty.
  TBytes cut = Decode(Concat(Header(4, 2), {2, 200, 61}), w, h);
  ASSERT_EQ(w, 4);
  EXPECT_EQ(TBytes(cut.begin(), cut.begin() + 8), (TBytes{200, 200, 200, 0, 0, 0, 0, 0}));
  // Codes that run past the last pixel went wrong before it: no layer, and
  // the stream is emptied, so that no save writes them back.
  for (const TBytes& codes : {TBytes{63, 0xFF, 0xFF, 0xFF, 0xFF, 99}, TBytes{2, 200, 1, 99}}) {
    EXPECT_TRUE(Decode(Concat(Header(2, 2), codes), w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_TRUE(ReadStream(File, "DrawData.3").empty());
  }
  // The layer's exact end is sound.
  EXPECT_EQ(Decode(Concat(Header(2, 2), {2, 200, 99}), w, h)[3], 99);
  // Sizes a reader must not allocate for give no layer.
  for (auto [width, height] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {20001, 1}, {1, 20001}, {-1, 5}, {5, 0}, {20000, 20000}, {0x7FFFFFFF, 0x7FFFFFFF}}) {
    EXPECT_TRUE(Decode(Concat(Header(width, height), {200}), w, h).empty()) << width << "x" << height;
    EXPECT_EQ(w, 0);
  }
  // Only the width is there.
  EXPECT_TRUE(Decode({1, 0, 0, 0}, w, h).empty());
}

TEST_F(DrawDataTest, PageMinusTwoTouchesNothing) {
  std::int32_t w = 0, h = 0;
  EXPECT_TRUE(DecodeDrawData(File, -2, w, h).empty());
  EXPECT_TRUE(File.Streams.empty());
}

// Layer pixel from levels.
std::uint8_t P(int alpha, int red, int green, int blue) {
  return static_cast<std::uint8_t>(alpha << 6 | blue << 4 | green << 2 | red);
}

TImg Image(std::int32_t width, std::int32_t height, std::uint32_t fill) {
  TImg image(width, height);
  image.Fill(fill);
  return image;
}

TEST_F(DrawDataTest, ComposeBlendsEachPixel) {
  TImg image = Image(4, 1, 0x80102030);
  image.Pixels[1] = 0;  // transparent
  const TBytes layer = {P(3, 0, 3, 0), P(1, 3, 0, 0), P(2, 0, 0, 3), P(0, 3, 3, 3)};
  ComposeDrawLayer(image, layer.data(), 4, 1);
  EXPECT_EQ(image.Pixels[0], 0xFF00FF00u);  // opaque: the colour
  EXPECT_EQ(image.Pixels[1], 0x55FF0000u);  // onto nothing: the layer pixel
  // (old * (256 - 170) + c * 170) / 256 per channel, the larger alpha.
  EXPECT_EQ(image.Pixels[2], 0xAA050AB9u);
  EXPECT_EQ(image.Pixels[3], 0x80102030u);  // alpha level 0 leaves the image
}

TEST_F(DrawDataTest, ComposeReducesLargeLayersByBlocks) {
  // 3 x 3 onto 1 x 1: four opaque red pixels and one faint green one.
  TBytes layer(9, 0);
  layer[0] = layer[1] = layer[3] = layer[4] = P(3, 3, 0, 0);
  layer[8] = P(1, 0, 3, 0);
  TImg image = Image(1, 1, 0);
  ComposeDrawLayer(image, layer.data(), 3, 3);
  // Red 36 / 13 = level 2, green 3 / 13 = 0, the block's highest alpha.
  EXPECT_EQ(image.Pixels[0], 0xFFAA0000u);
}

TEST_F(DrawDataTest, ComposeInterpolatesOtherSizes) {
  // 2 x 1 onto 3 x 1: an opaque red pixel and an empty one.
  const TBytes layer = {P(3, 3, 0, 0), 0};
  TImg image = Image(3, 1, 0);
  ComposeDrawLayer(image, layer.data(), 2, 1);
  EXPECT_EQ(image.Pixels[0], 0xFFFF0000u);
  EXPECT_EQ(image.Pixels[1], 0x55FF0000u);  // 86 / 256 of the red pixel: alpha level 1
  EXPECT_EQ(image.Pixels[2], 0u);
}

TEST_F(DrawDataTest, DecodeDrawDataToImageTakesThePageRoundedDown) {
  const TBytes layer = {P(3, 0, 0, 3), P(3, 0, 0, 3)};
  EncodeDrawData(File, 2, 2, 1, layer.data());
  TImg image = Image(2, 1, 0xFFFFFFFF);
  DecodeDrawDataToImage(File, image, 1.99);
  EXPECT_EQ(image.Pixels[0], 0xFFFFFFFFu);
  DecodeDrawDataToImage(File, image, 2.7);
  EXPECT_EQ(image.Pixels[0], 0xFF0000FFu);
  EXPECT_EQ(image.Pixels[1], 0xFF0000FFu);
}

}  // namespace
