/*
 * Tests the compact picture streams and raw pixel streams that are kept inside a board's streams.
 * The alpha-plane coder turns each run of equal alpha into an alpha byte, sometimes repeated and
 * followed by a count, and the decoder turns those bytes back into alphas. SaveCompressed and
 * EncodeCompressed put the plane behind a four-byte header. The result is either an 'r' block (one
 * stored colour plus a width-and-height trailer) or a 'q' block (the plane followed by a JPEG).
 * LoadCompressed, DecodeCompressed and LoadStreamAnyForm read these blocks back; a raw stream is
 * read as raw pixels and the stream is then rewritten compactly. The raw-area functions move
 * pixels four bytes each, and a four-byte stream stands for one colour over the whole area.
 */
#include "storage/ImgStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "core/AlphaPlane.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "storage/FileM.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

using TBytes = std::vector<uint8_t>;

class ImgStream : public testing::Test {
 protected:
  TFileM FileService;
  TPFile Board{""};
  // Members are built in declaration order, so Board already exists when Stream takes its address;
  // every test gets a fresh board and this one stream on it.
  TVFile Stream{&Board, "P!0"};

  // Rewinds before reading so that earlier writes or seeks cannot shorten the result; the size
  // comes from Stream.Size().
  TBytes Bytes() {
    TBytes bytes(static_cast<size_t>(Stream.Size()));
    Stream.Seek(0);
    Stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  // Clearing first makes the stream hold exactly these bytes and no tail of longer earlier
  // content.
  void Put(const TBytes& bytes) {
    Stream.Clear();
    Stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  }
};

// Only the top byte of each pixel carries an alpha and the colour bits are zero; the coder appends
// to out, which starts empty here.
TBytes Plane(const std::vector<uint8_t>& alphas) {
  std::vector<uint32_t> pixels;
  for (uint8_t a : alphas) pixels.push_back(uint32_t{a} << 24);
  TBytes out;
  EncodeAlphaPlane(pixels.data(), pixels.size(), out);
  return out;
}

// Alpha is 0 in the left third, 128 to 191 by row in the middle third and 255 in the right third,
// which gives long fixed runs and varying ones; for width 61 the thirds split at x 20 and 40.
TImg Photo(int width, int height, uint32_t seed) {
  TImg image(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t alpha = x < width / 3 ? 0 : x < 2 * width / 3 ? 128 + (y & 63) : 255;
      image.Pixels[y * width + x] = alpha << 24 | static_cast<uint32_t>(x * 3) << 16 | static_cast<uint32_t>(y * 5 & 255) << 8 |
                                    static_cast<uint32_t>((x + y) & 255);
    }
  return image;
}

std::vector<uint32_t> PixelsOf(const TImg& image) {
  // The int64_t product keeps Width × Height from overflowing int on large images.
  return std::vector<uint32_t>(image.Pixels, image.Pixels + int64_t{image.Width} * image.Height);
}

}  // namespace

// {7, 7, 7, 0} codes as 7, 7, 3, where the first run carries its full length 3, followed by a lone
// 0. 300 fours after a 1 give count 299 = 0x012B behind one 0xFF escape. 70000 threes exceed 65279
// and take 0xFF 0xFF and four bytes.
TEST(AlphaPlane, GoldenTokens) {
  EXPECT_EQ(Plane({7, 7, 7, 0}), (TBytes{7, 7, 3, 0}));
  EXPECT_EQ(Plane({5}), (TBytes{5, 5, 1}));
  EXPECT_EQ(Plane({0, 9, 9}), (TBytes{0, 0, 1, 9, 9, 1}));
  std::vector<uint8_t> run300{1};
  run300.insert(run300.end(), 300, 4);
  EXPECT_EQ(Plane(run300), (TBytes{1, 1, 1, 4, 4, 0xFF, 0x01, 0x2B}));
  EXPECT_EQ(Plane(std::vector<uint8_t>(70000, 3)), (TBytes{3, 3, 0xFF, 0xFF, 0x00, 0x01, 0x11, 0x70}));
  EXPECT_EQ(Plane(std::vector<uint8_t>(255, 3)), (TBytes{3, 3, 0xFF, 0x00, 0xFF}));
}

// Long planes of runs of every length, their colours changing within runs,
// coded as the token rule reads pixel by pixel.
TEST(AlphaPlane, LongPlanesCodeRunByRun) {
  std::mt19937 random(7);
  for (const size_t length : {size_t{15}, size_t{16}, size_t{17}, size_t{4099}, size_t{200003}}) {
    std::vector<uint32_t> pixels;
    while (pixels.size() < length) {
      const uint32_t alpha = random() % 3 == 0 ? 255 : random() % 4;
      const size_t pick = random() % 10;
      size_t run = pick < 6 ? 1 + random() % 3 : pick < 9 ? 1 + random() % 400 : 60000 + random() % 10000;
      run = std::min(run, length - pixels.size());
      for (size_t i = 0; i < run; ++i) pixels.push_back(alpha << 24 | (random() & 0xFFFFFF));
    }
    TBytes expected;
    for (size_t start = 0; start < length;) {
      size_t end = start + 1;
      while (end < length && pixels[end] >> 24 == pixels[start] >> 24) ++end;
      // The first run's count is its whole length, but every later run counts only the pixels
      // after its first. So a lone later pixel codes as its alpha alone; for alphas 3, 3, 9 the
      // result is 3, 3, 2, 9.
      const size_t count = start == 0 ? end : end - start - 1;
      const auto alpha = static_cast<uint8_t>(pixels[start] >> 24);
      expected.push_back(alpha);
      // Counts above 65279 take 0xFF 0xFF and four big-endian bytes, counts above 254 take 0xFF
      // and two bytes, and the rest take one byte. Because 65279 is 0xFEFF, a shorter count never
      // begins with an escape byte.
      if (count > 65279)
        expected.insert(expected.end(), {alpha, 0xFF, 0xFF, static_cast<uint8_t>(count >> 24),
                                         static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 8),
                                         static_cast<uint8_t>(count)});
      else if (count > 254)
        expected.insert(expected.end(), {alpha, 0xFF, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)});
      else if (count > 0)
        expected.insert(expected.end(), {alpha, static_cast<uint8_t>(count)});
      start = end;
    }
    // out starts with two bytes to check that the coder appends after existing content instead of
    // replacing it.
    TBytes out{1, 2};
    EncodeAlphaPlane(pixels.data(), pixels.size(), out);
    expected.insert(expected.begin(), {1, 2});
    EXPECT_EQ(out, expected) << length;
    // Fed in pieces of any length, empty ones among them.
    TBytes pieces{1, 2};
    // Feeding the pixels in pieces must give the same bytes as one call; runs then cross piece
    // boundaries, and the comparison follows Finish, after the last Add.
    TAlphaPlaneEncoder encoder(pieces);
    for (size_t at = 0; at < length;) {
      // random() % 40 is sometimes 0, so empty pieces are fed as well; min keeps the last piece
      // inside the plane.
      const size_t n = std::min<size_t>(random() % 40, length - at);
      encoder.Add(pixels.data() + at, n);
      at += n;
    }
    encoder.Finish();
    EXPECT_EQ(pieces, expected) << length << " in pieces";
  }
}

TEST(AlphaPlane, DecodesWhatItCodesAndStopsAtTheEnd) {
  std::mt19937 random(1);
  // The plane sizes sit on both sides of 255 and of 65280 pixels; alphas are random 0 to 3 for 97
  // pixels, then 200 for the next 194.
  for (size_t count : {1u, 2u, 255u, 256u, 65280u, 70001u}) {
    std::vector<uint8_t> alphas(count);
    for (size_t i = 0; i < count; ++i) alphas[i] = static_cast<uint8_t>(i / 97 % 3 == 0 ? random() % 4 : 200);
    const TBytes coded = Plane(alphas);
    std::vector<uint8_t> plane(count);
    // The decoder is given the plane's pixel count; End reports how many coded bytes the plane
    // used, and here that must be all of them.
    const TPlaneResult result = DecodeAlphaPlane(coded.data(), coded.size(), plane, count);
    EXPECT_FALSE(result.Damaged);
    EXPECT_EQ(result.End, coded.size());
    EXPECT_EQ(plane, alphas) << count;
  }
  // A run longer than the plane is damage; bytes that run out leave zeros.
  std::vector<uint8_t> plane(3, 9);
  // 7, 7, 4 asks for a first run of 4 pixels in a plane of only 3.
  EXPECT_TRUE(DecodeAlphaPlane(TBytes{7, 7, 4}.data(), 3, plane, 3).Damaged);
  plane.assign(3, 9);
  // 7, 7, 1 fills only plane[0]; the other entries keep the 9 they held, as the next check shows.
  EXPECT_FALSE(DecodeAlphaPlane(TBytes{7, 7, 1}.data(), 3, plane, 3).Damaged);
  EXPECT_EQ(plane, (std::vector<uint8_t>{7, 9, 9}));
}

TEST_F(ImgStream, TransparentTenByOneIsAFourteenByteR) {
  TImg image(10, 1);
  SaveCompressed(image, &Stream, 80);
  // The bytes are the header 0, 0, 100, 'r', the colour 0, 0, 0, the plane 0, 0, 10 (one first run
  // of ten pixels), and then width 10 and height 1 as two big-endian bytes each.
  EXPECT_EQ(Bytes(), (TBytes{0, 0, 100, 'r', 0, 0, 0, 0, 0, 10, 0, 10, 0, 1}));
  // SaveCompressed writes the stored quality back into the image: 'r' stores 100 even though 80
  // was asked.
  EXPECT_EQ(image.Quality, 100);
}

TEST_F(ImgStream, PadByteWhenTheLengthWouldBeWTimesH) {
  // 4 x 4, runs 14 x 0, 1 x 255, 1 x 0: header 7 + plane 5 + trailer 4 = 16 = W x H.
  TImg image(4, 4);
  image.Pixels[14] = 0xFF112233u;
  SaveCompressed(image, &Stream, 80);
  const TBytes bytes = Bytes();
  ASSERT_EQ(bytes.size(), 17u);
  // Byte 12 is the pad byte between the plane and the trailer; its value is not checked.
  EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 12), (TBytes{0, 0, 100, 'r', 0x11, 0x22, 0x33, 0, 0, 14, 255, 0}));
  EXPECT_EQ(TBytes(bytes.begin() + 13, bytes.end()), (TBytes{0, 4, 0, 4}));
  TImg back(4, 4);
  // LoadCompressed answers the stored quality, which is 100 for 'r'.
  EXPECT_EQ(LoadCompressed(back, &Stream), 100);
  EXPECT_EQ(back.Pixels[14], 0xFF112233u);
  EXPECT_EQ(back.Pixels[13], 0x00112233u);  // transparent pixels take the stored colour
}

TEST_F(ImgStream, FormChoice) {
  struct TCase {
    const char* what;
    std::vector<uint32_t> pixels;
    uint8_t kind;
    TBytes colour;
  };
  // 'r' is chosen when every pixel with nonzero alpha has one colour, and it stores that colour,
  // or 0, 0, 0 when no pixel is visible. Alpha 1 counts as visible, so the last case has two
  // colours and takes 'q'.
  const TCase cases[] = {
      {"nothing visible", {0x00FF0000u, 0x00000000u}, 'r', {0, 0, 0}},
      {"one red pixel", {0xFFFF0000u, 0x00000000u}, 'r', {255, 0, 0}},
      {"transparent pixels of another colour", {0x80FF0000u, 0x0000FF00u}, 'r', {255, 0, 0}},
      {"two visible colours", {0xFFFF0000u, 0x0100FF00u}, 'q', {}},
  };
  for (const TCase& c : cases) {
    TImg image(2, 1);
    std::copy(c.pixels.begin(), c.pixels.end(), image.Pixels);
    SaveCompressed(image, &Stream, 75);
    const TBytes bytes = Bytes();
    ASSERT_GE(bytes.size(), 7u) << c.what;
    EXPECT_EQ(bytes[3], c.kind) << c.what;
    // 'q' keeps the asked quality of 75, while 'r' stores 100.
    EXPECT_EQ(bytes[2], c.kind == 'q' ? 75 : 100) << c.what;
    if (c.kind == 'r') {
      EXPECT_EQ(TBytes(bytes.begin() + 4, bytes.begin() + 7), c.colour) << c.what;
    }
  }
}

TEST_F(ImgStream, RRoundTripIsExact) {
  TImg image(33, 17);
  // Every seventh pixel is transparent and the other alphas vary, but all pixels share colour
  // 0x123456; that gives an 'r' block and an exact round trip even at quality 50.
  for (int i = 0; i < 33 * 17; ++i) image.Pixels[i] = (i % 7 == 0 ? 0u : static_cast<uint32_t>(i % 256) << 24) | 0x123456u;
  // Transparent pixels come back in the stored colour with alpha 0.
  for (int i = 0; i < 33 * 17; ++i)
    if ((image.Pixels[i] >> 24) == 0) image.Pixels[i] = 0x00123456u;
  SaveCompressed(image, &Stream, 50);
  TImg back(33, 17);
  EXPECT_EQ(LoadCompressed(back, &Stream), 100);
  EXPECT_EQ(PixelsOf(back), PixelsOf(image));
}

TEST_F(ImgStream, QRoundTripKeepsAlphaExactlyAndColoursClose) {
  TImg image = Photo(61, 29, 4);
  // Three alpha levels and varying colours force 'q'. Colours pass through the JPEG and are only
  // checked to within 24, while alpha comes from the plane and must match exactly.
  SaveCompressed(image, &Stream, 90);
  EXPECT_EQ(image.Quality, 90);
  TImg back(61, 29);
  EXPECT_EQ(LoadCompressed(back, &Stream), 90);
  for (int i = 0; i < 61 * 29; ++i) {
    ASSERT_EQ(back.Pixels[i] >> 24, image.Pixels[i] >> 24) << i;
    for (int shift : {0, 8, 16})
      ASSERT_NEAR(static_cast<int>((back.Pixels[i] >> shift) & 255), static_cast<int>((image.Pixels[i] >> shift) & 255), 24)
          << i;
  }
  // The same block decodes from memory.
  TImg fromMemory(61, 29);
  const TBytes bytes = Bytes();
  // DecodeCompressed reads the same bytes from memory and must match the stream load pixel for
  // pixel.
  EXPECT_EQ(DecodeCompressed(fromMemory, bytes.data(), bytes.size()), 90);
  EXPECT_EQ(PixelsOf(fromMemory), PixelsOf(back));
}

// The picture's alphas are coded as its rows go to the JPEG coder: the block
// is the header, the plane of the whole picture and its JPEG, at every shape.
TEST_F(ImgStream, QBlockIsTheWholePlaneThenTheJpeg) {
  for (const auto& [w, h] : {std::pair{1, 2}, {2, 1}, {3, 1}, {17, 5}, {61, 29}}) {
    TImg image = Photo(w, h, 9);
    // An opaque green first pixel and a half-transparent red last pixel guarantee two visible
    // colours, so every shape in the list takes 'q'.
    image.Pixels[0] = 0xFF00FF00u;
    image.Pixels[w * h - 1] = 0x80FF0000u;
    TBytes block;
    ASSERT_EQ(EncodeCompressed(image, 80, block), 80);
    TBytes expected{0, 0, 80, 'q'};
    // The expected block is the header, the plane of all w × h alphas, and the JPEG of the pixels
    // at the same quality with a row stride of w.
    EncodeAlphaPlane(image.Pixels, static_cast<size_t>(w) * h, expected);
    TBytes jpeg;
    ASSERT_TRUE(EncodeJpeg(image.Pixels, w, h, w, 80, jpeg));
    expected.insert(expected.end(), jpeg.begin(), jpeg.end());
    // The pad rule is the same as for 'r': a block whose length equals w × h gets one zero byte
    // appended.
    if (expected.size() == static_cast<size_t>(w) * h) expected.push_back(0);
    EXPECT_EQ(block, expected) << w << " x " << h;
  }
}

TEST_F(ImgStream, OneByTwoUsesATwoByTwoJpeg) {
  TImg image(1, 2);
  image.Pixels[0] = 0xFFFF0000u;
  image.Pixels[1] = 0xFF0000FFu;
  SaveCompressed(image, &Stream, 100);
  const TBytes bytes = Bytes();
  ASSERT_EQ(bytes[3], 'q');
  TDecodedImage jpeg;
  // The JPEG starts at byte 7, after the four-byte header and the three-byte plane; the 1 × 2
  // picture is coded as a 2 × 2 JPEG.
  ASSERT_TRUE(DecodeJpeg(bytes.data() + 7, bytes.size() - 7, jpeg));  // plane 255, 255, 2
  EXPECT_EQ(jpeg.Width, 2);
  EXPECT_EQ(jpeg.Height, 2);
  TImg back(1, 2);
  EXPECT_EQ(LoadCompressed(back, &Stream), 100);
  // Chroma is shared by the 2 x 2 block, brightness is not: red stays the
  // brighter of the two.
  const auto brightness = [](uint32_t p) { return (p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255); };
  EXPECT_GT(brightness(back.Pixels[0]), brightness(back.Pixels[1]) + 60);
  EXPECT_EQ(back.Pixels[0] >> 24, 255u);
  EXPECT_EQ(back.Pixels[1] >> 24, 255u);
}

TEST_F(ImgStream, RawStreamIsReadAndRewrittenCompact) {
  TImg picture = Photo(20, 10, 2);
  // The stream holds the pixels' memory exactly as it is, 20 × 10 × 4 = 800 bytes, which is not a
  // compact block.
  Put(TBytes(reinterpret_cast<uint8_t*>(picture.Pixels), reinterpret_cast<uint8_t*>(picture.Pixels) + 20 * 10 * 4));
  TImg image(20, 10);
  EXPECT_EQ(LoadCompressed(image, &Stream), 100);
  EXPECT_EQ(PixelsOf(image), PixelsOf(picture));
  const TBytes bytes = Bytes();
  ASSERT_GT(bytes.size(), 4u);
  // Loading a raw stream rewrites it as a 'q' block at quality 100.
  EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 4), (TBytes{0, 0, 100, 'q'}));
  EXPECT_EQ(image.Quality, 100);
}

TEST_F(ImgStream, ShortAndDamagedStreams) {
  TImg image(3, 3);
  image.Fill(0xFF010203u);
  EXPECT_EQ(LoadCompressed(image, &Stream), 0);  // empty: untouched
  EXPECT_EQ(image.Pixels[0], 0xFF010203u);

  Put({0, 0, 0, 0});
  // A four-byte stream is one colour for the whole image, here transparent black.
  EXPECT_EQ(LoadCompressed(image, &Stream), 100);
  EXPECT_EQ(image.Pixels[0], 0u);

  struct TCase {
    const char* what;
    TBytes bytes;
  };
  // Each damaged stream still answers 100 and leaves the checked middle pixel zero.
  const TCase damaged[] = {
      {"not compact", {1, 2, 3, 4, 5}},
      {"unknown kind", {0, 0, 100, 'x', 5, 6}},
      {"run past the end", {0, 0, 90, 'q', 7, 7, 200}},
      {"no JPEG after the plane", {0, 0, 90, 'q', 7, 7, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
      {"r without room for its trailer", {0, 0, 100, 'r', 1, 2, 3, 0}},
      {"r of zero size", {0, 0, 100, 'r', 1, 2, 3, 0, 0, 9, 0, 0, 0, 0}},
      {"r with a run past its plane", {0, 0, 100, 'r', 1, 2, 3, 5, 5, 200, 0, 3, 0, 3}},
  };
  for (const TCase& c : damaged) {
    image.Fill(0xFF010203u);
    EXPECT_EQ(DecodeCompressed(image, c.bytes.data(), c.bytes.size()), 100) << c.what;
    EXPECT_EQ(image.Pixels[4], 0u) << c.what;
  }
  // A null pointer with no bytes answers 0, the same as the empty stream.
  EXPECT_EQ(DecodeCompressed(image, nullptr, 0), 0);
}

TEST_F(ImgStream, RClaimingAHugePictureFillsOnlyTheImage) {
  // 65535 x 1500 pixels: first run 2 of 255, then one run of 0 up to the end.
  const uint32_t rest = 65535u * 1500u - 2;
  // The trailer claims 65535 × 1500 pixels. The second run is stored as rest − 1 because later
  // runs count only the pixels after their first.
  const TBytes bytes{0, 0, 100, 'r', 9, 8, 7, 255, 255, 2, 0, 0, 0xFF, 0xFF,
                     static_cast<uint8_t>(rest >> 24), static_cast<uint8_t>(rest >> 16), static_cast<uint8_t>(rest >> 8),
                     static_cast<uint8_t>(rest - 1), 0xFF, 0xFF, 0x05, 0xDC};
  TImg image(3, 2);
  // Only the 3 × 2 image is filled, whatever size the trailer claims: two opaque pixels in colour
  // 09 08 07, and the rest transparent in that colour.
  EXPECT_EQ(DecodeCompressed(image, bytes.data(), bytes.size()), 100);
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF090807u, 0xFF090807u, 0x00090807u, 0x00090807u,
                                                   0x00090807u, 0x00090807u}));
}

TEST_F(ImgStream, DamagedStreamFallsBackToRawAndIsRewritten) {
  // A "q" stream whose run passes the plane's end is read as raw pixels.
  TBytes bytes{0, 0, 90, 'q', 7, 7, 200};
  // 36 bytes is 3 × 3 × 4, the raw length for this image; every byte after the damaged header is
  // 0x80.
  bytes.resize(3 * 3 * 4, 0x80);
  Put(bytes);
  TImg image(3, 3);
  EXPECT_EQ(LoadCompressed(image, &Stream), 100);
  // Pixel 8 comes from bytes 32 to 35, which are all 0x80.
  EXPECT_EQ(image.Pixels[8], 0x80808080u);
  const TBytes rewritten = Bytes();
  // After the raw read, the stream is stored back as a 'q' block at quality 100.
  EXPECT_EQ(TBytes(rewritten.begin(), rewritten.begin() + 4), (TBytes{0, 0, 100, 'q'}));
}

TEST_F(ImgStream, OlderFormWithItsJpeg) {
  TImg colours(4, 2);
  colours.Fill(0xFF3060C0u);
  TBytes jpeg;
  ASSERT_TRUE(EncodeJpeg(colours.Pixels, 4, 2, 4, 100, jpeg));
  // 8 pixels: 3 of 0, 5 of 255 (a run of k + 1 = 5), then "M" and the JPEG.
  TBytes bytes{0, 0, 2, 255, 255, 4, 'M'};
  bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
  Put(bytes);
  TImg image(4, 2);
  EXPECT_EQ(LoadCompressed(image, &Stream), 100);
  EXPECT_EQ(image.Pixels[0] >> 24, 0u);
  EXPECT_EQ(image.Pixels[3] >> 24, 255u);
  // The blue channel of the fill colour 0x3060C0 survives the quality-100 JPEG to within 3.
  EXPECT_NEAR(static_cast<int>(image.Pixels[7] & 255), 0xC0, 3);
  // Rewritten compact: every visible pixel has the one colour, so "r".
  const TBytes rewritten = Bytes();
  EXPECT_EQ(TBytes(rewritten.begin(), rewritten.begin() + 4), (TBytes{0, 0, 100, 'r'}));
}

TEST_F(ImgStream, AnyFormTakesThePictureSizeFromTheStream) {
  TImg small(4, 3);
  small.Fill(0x80FF0000u);
  SaveCompressed(small, &Stream, 100);
  TImg large(6, 5);
  large.Fill(0xFF00FF00u);
  // The 'r' trailer says 4 × 3, so only that corner of the 6 × 5 image is replaced and the rest
  // keeps its fill.
  EXPECT_EQ(LoadStreamAnyForm(large, &Stream), 100);
  EXPECT_EQ(large.Pixels[0], 0x80FF0000u);
  EXPECT_EQ(large.Pixels[3], 0x80FF0000u);
  EXPECT_EQ(large.Pixels[4], 0xFF00FF00u);      // column 4 is beyond the picture
  EXPECT_EQ(large.Pixels[3 * 6], 0xFF00FF00u);  // row 3 too
}

TEST_F(ImgStream, WriteJpegAtThePosition) {
  TImg image(1, 1);
  image.Fill(0xFF808080u);
  Stream.Seek(3);
  // WriteJpeg writes from the stream's current position 3, so bytes 0 to 2 stay in front of the
  // JPEG.
  ASSERT_TRUE(WriteJpeg(image, &Stream, -1));
  const TBytes bytes = Bytes();
  TDecodedImage decoded;
  ASSERT_TRUE(DecodeJpeg(bytes.data() + 3, bytes.size() - 3, decoded));
  // The 1 × 1 picture is coded as a JPEG 2 pixels wide.
  EXPECT_EQ(decoded.Width, 2);
}

// Raw pixel streams.

TEST_F(ImgStream, RawWholeAreaWithPadRoundTrips) {
  TImg image = Photo(7, 5, 9);
  // Passing true adds one pad byte after the W × H × 4 pixel bytes, and the image records the
  // stream it was written to.
  WriteRawArea(image, &Stream, true);
  EXPECT_EQ(Stream.Size(), 7 * 5 * 4 + 1);
  EXPECT_EQ(image.RawStream, &Stream);
  TImg back = ImgFromRawStream(&Stream, image.Area, image.Bounds);
  EXPECT_EQ(PixelsOf(back), PixelsOf(image));
  TImg reread(7, 5);
  ReadRawArea(reread, &Stream, image.Area);
  EXPECT_EQ(PixelsOf(reread), PixelsOf(image));
}

// A large picture's pixels go into the stream as they are, whether nobody
// drew on it (zeros in pages never touched, written without a buffer), it
// was cleared by writing, or one pixel lies among untouched pages, and over
// a stream that held other bytes.
TEST_F(ImgStream, LargeRawPicturesKeepEveryPixelWhateverTouchedThem) {
  constexpr int kWidth = 1280, kHeight = 720;
  struct TCase {
    const char* What;
    std::function<void(TImg&)> Draw;
    bool OldBytes;
  };
  const TCase cases[] = {
      {"untouched", [](TImg&) {}, false},
      {"untouched over older bytes", [](TImg&) {}, true},
      {"cleared by writing", [](TImg& image) { image.Fill(0); }, false},
      {"first pixel", [](TImg& image) { image.Pixels[0] = 0x01000000u; }, false},
      {"one pixel in the middle", [](TImg& image) { image.Pixels[kWidth * kHeight / 2 + 7] = 0x80FF0000u; }, false},
      {"last pixel", [](TImg& image) { image.Pixels[kWidth * kHeight - 1] = 0xFF000001u; }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Stream.Clear();
    if (c.OldBytes) {
      // The older bytes run 100 past the picture; the write must still leave the stream exactly W
      // × H × 4 bytes long.
      const TBytes old(static_cast<size_t>(kWidth) * kHeight * 4 + 100, 0x5A);
      Put(old);
    }
    TImg image(kWidth, kHeight);
    c.Draw(image);
    WriteRawArea(image, &Stream, false);
    ASSERT_EQ(Stream.Size(), kWidth * kHeight * 4);
    TImg back(kWidth, kHeight);
    ReadRawArea(back, &Stream, back.Bounds);
    // No read error may be pending on the board's temporary handle after the read.
    EXPECT_EQ(FileM->TakeReadError(Board.TempHandle), 0);
    EXPECT_TRUE(PixelsOf(back) == PixelsOf(image));
  }
}

TEST_F(ImgStream, RawPartialImageTouchesOnlyItsRows) {
  // TRect is left, top, right, bottom, with right and bottom exclusive, as the loops below show:
  // {2, 1, 5, 3} is 3 × 2 at x 2 to 4 and y 1 to 2.
  const TRect area{0, 0, 6, 6};
  TBytes before(6 * 6 * 4);
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i);
  Put(before);
  TImg piece(TRect{2, 1, 5, 3});
  piece.Fill(0xAABBCCDDu);
  piece.Area = area;
  // Only the piece's 3 × 2 pixels are overwritten, each stored low byte first; every other byte of
  // the 6 × 6 area keeps its value.
  WriteRawArea(piece, &Stream, false);
  TBytes expected = before;
  for (int y = 1; y < 3; ++y)
    for (int x = 2; x < 5; ++x)
      for (int b = 0; b < 4; ++b) expected[static_cast<size_t>((y * 6 + x) * 4 + b)] = static_cast<uint8_t>(0xAABBCCDDu >> (8 * b));
  EXPECT_EQ(Bytes(), expected);

  // Reading a piece that hangs over the area's edge fills only what they share.
  TImg edge = ImgFromRawStream(&Stream, area, TRect{4, 4, 8, 8});
  EXPECT_EQ(edge.Pixels[0], uint32_t{before[(4 * 6 + 4) * 4]} | uint32_t{before[(4 * 6 + 4) * 4 + 1]} << 8 |
                                uint32_t{before[(4 * 6 + 4) * 4 + 2]} << 16 | uint32_t{before[(4 * 6 + 4) * 4 + 3]} << 24);
  EXPECT_EQ(edge.Pixels[2], 0u);
}

TEST_F(ImgStream, RawOneColourForms) {
  const TRect area{0, 0, 4, 3};
  // The four-byte stream is one colour over the area; writing a piece expands the stream to the
  // full 4 × 3 × 4 bytes, with that colour around the piece.
  Put({0x11, 0x22, 0x33, 0x44});
  TImg piece(TRect{1, 1, 3, 2});
  piece.Fill(0xFFFFFFFFu);
  piece.Area = area;
  WriteRawArea(piece, &Stream, false);
  ASSERT_EQ(Stream.Size(), 4 * 3 * 4);
  TImg whole = ImgFromRawStream(&Stream, area, area);
  EXPECT_EQ(whole.Pixels[0], 0x44332211u);
  EXPECT_EQ(whole.Pixels[5], 0xFFFFFFFFu);
  EXPECT_EQ(whole.Pixels[11], 0x44332211u);

  // Five bytes: one colour for ReadRawArea, pixel data for the constructor.
  Put({1, 2, 3, 4, 5});
  TImg image(TRect{0, 0, 2, 1});
  ReadRawArea(image, &Stream, TRect{0, 0, 2, 1});
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x04030201u, 0x04030201u}));
  TImg constructed = ImgFromRawStream(&Stream, TRect{0, 0, 2, 1}, TRect{0, 0, 2, 1});
  // The constructor takes pixel 1 from the lone fifth byte, and the bytes that are missing read as
  // zero.
  EXPECT_EQ(PixelsOf(constructed), (std::vector<uint32_t>{0x04030201u, 0x00000005u}));
}

// An image whose pixels hold what an earlier picture left reads the same
// picture as a fresh one, whatever the stream's form and the image's place.
TEST_F(ImgStream, ReadingOverLeftPixelsGivesTheFreshPicture) {
  const TRect area{0, 0, 5, 4};
  TImg photo = Photo(5, 4, 3);
  // Area and Bounds are both 5 × 4, so WriteRawArea stores the whole photo.
  photo.Bounds = photo.Area = area;
  WriteRawArea(photo, &Stream, false);
  const TBytes pixels = Bytes();
  struct TCase {
    const char* what;
    TBytes stream;
    TRect bounds;
  };
  // The bounds fall inside, across and outside the area, and the streams are full, short (30
  // bytes, seven and a half pixels) or a single colour.
  const TCase cases[] = {
      {"the whole area", pixels, area},
      {"rows inside the area", pixels, TRect{1, 1, 4, 3}},
      {"hanging over the area's edge", pixels, TRect{3, 2, 7, 6}},
      {"outside the area", pixels, TRect{6, 0, 8, 2}},
      {"a stream shorter than the area", TBytes(pixels.begin(), pixels.begin() + 30), area},
      {"one transparent colour", {0, 0, 0, 0}, TRect{1, 1, 4, 3}},
      {"one colour", {0x11, 0x22, 0x33, 0x44}, TRect{3, 2, 7, 6}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.stream);
    const TImg fresh = ImgFromRawStream(&Stream, area, c.bounds);
    TImg used(c.bounds);
    std::fill_n(used.Pixels, int64_t{used.Width} * used.Height, 0xDEADBEEFu);
    // Reading over a used image must replace every pixel, including those the stream does not
    // cover, and must set Area and RawStream the same way a fresh image gets them.
    ReadRawStreamOver(used, &Stream, area);
    EXPECT_EQ(PixelsOf(used), PixelsOf(fresh));
    EXPECT_EQ(used.Area, area);
    EXPECT_EQ(used.RawStream, &Stream);
  }
}

TEST_F(ImgStream, LoadRawAreaTakesTheNewBounds) {
  TImg picture = Photo(5, 4, 1);
  picture.Bounds = picture.Area = TRect{0, 0, 5, 4};
  WriteRawArea(picture, &Stream, false);
  TImg image(2, 2);
  // The image is resized to the new 3 × 2 bounds. Image pixel 0 is picture pixel (1, 1), index 6
  // in rows of 5, and image pixel 5 is (3, 2), index 13.
  LoadRawArea(image, &Stream, TRect{0, 0, 5, 4}, TRect{1, 1, 4, 3});
  ASSERT_EQ(image.Width, 3);
  ASSERT_EQ(image.Height, 2);
  EXPECT_EQ(image.Bounds, (TRect{1, 1, 4, 3}));
  EXPECT_EQ(image.Pixels[0], picture.Pixels[6]);
  EXPECT_EQ(image.Pixels[5], picture.Pixels[13]);
}

TEST_F(ImgStream, RawAreaTooLargeForAStreamIsRefused) {
  TImg image(2, 2);
  // 60000 × 60000 × 4 is 14.4 billion bytes, which the stream refuses: the write leaves its three
  // bytes, and the read leaves the image as it was filled.
  image.Area = TRect{0, 0, 60000, 60000};
  Put({1, 2, 3});
  WriteRawArea(image, &Stream, false);
  EXPECT_EQ(Stream.Size(), 3);
  image.Fill(5);
  ReadRawArea(image, &Stream, TRect{-1, -1, 60000, 60000});
  EXPECT_EQ(image.Pixels[0], 5u);
}
