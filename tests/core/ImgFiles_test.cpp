/*
 * Tests the loaders and savers for JPEG, bitmap and PNG pictures, using files built in a fresh
 * temporary folder. Helpers make the bytes through the project's encoders, or straight through
 * libjpeg and libpng. Some helpers then patch those bytes to forge frame sizes, Exif orientation
 * blocks or extra tRNS chunks. A picture's mask sits beside it under the name MaskFileName gives.
 * When the sizes agree, the mask's blue channel becomes the picture's alpha. A failed load must
 * leave the target image as it was, except that a failed mask is read after the picture is already
 * in.
 */
#include "core/ImgFiles.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "core/Bmp.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Png.h"
#include "platform/SafeFile.h"
#include "support/TempDir.h"

namespace {

// Each test gets its own TTempDir, so names such as photo.jpg never clash between tests.
class ImgFiles : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return Dir.File(name); }
  // On failure this ASSERT ends only the helper; the calling test goes on.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    ASSERT_TRUE(WriteFileSafely(Path(name), bytes));
  }

  TTempDir Dir;
};

// A picture of flat 8 x 8 blocks, which JPEG at quality 100 keeps exactly or
// nearly so.
TImg Blocks(int width, int height, const std::vector<uint32_t>& values) {
  // The block index is block row times blocks per row plus block column, wrapped over values. At
  // width 16 there are (16 + 7) / 8 = 2 blocks per row, so the block at (1, 1) takes values[3 %
  // size].
  TImg image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.Pixels[y * width + x] = values[static_cast<size_t>((y / 8) * ((width + 7) / 8) + x / 8) % values.size()];
  return image;
}

// Stride equals width. A failed encode marks the test failed and returns whatever out holds.
std::vector<uint8_t> Jpeg(const TImg& image, int quality = 100) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(EncodeJpeg(image.Pixels, image.Width, image.Height, image.Width, quality, out));
  return out;
}

std::vector<uint8_t> Bmp(const TImg& image) { return EncodeBmp(image.Pixels, image.Width, image.Height, image.Width); }

// The JPEG with its frame header (SOF0) claiming side x side pixels.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, uint16_t side) {
  // In a SOF0 segment the marker is followed by a two-byte length and a precision byte. So the
  // height sits at i + 5 and the width at i + 7, both big-endian. Only the first SOF0 is changed,
  // and the loop bound keeps i + 8 inside the data.
  const uint8_t high = static_cast<uint8_t>(side >> 8), low = static_cast<uint8_t>(side);
  for (size_t i = 0; i + 8 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = high, jpeg[i + 6] = low, jpeg[i + 7] = high, jpeg[i + 8] = low;
      break;
    }
  return jpeg;
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

// A one-row PNG of 8-bit channels written by libpng; `chunks` adds what goes
// between the header and the pixels.
std::vector<uint8_t> OneRowPng(png_uint_32 width, int colourType, const uint8_t* row,
                               const std::function<void(png_structp, png_infop)>& chunks) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The callback appends every byte libpng emits to out, which it finds again through
  // png_get_io_ptr.
  png_set_write_fn(png, &out, [](png_structp p, png_bytep d, png_size_t n) {
    auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
    v->insert(v->end(), d, d + n);
  }, nullptr);
  png_set_IHDR(png, info, width, 1, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Chunks set here are written by png_write_info, so they land before the image data.
  chunks(png, info);
  png_write_info(png, info);
  png_write_row(png, const_cast<png_bytep>(row));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A palette PNG written by libpng; extraTrns adds a second "tRNS" chunk after
// the first one (libpng itself writes only one).
std::vector<uint8_t> PalettePng(const std::vector<uint8_t>& indexes, const std::vector<uint8_t>& trns,
                                const std::vector<uint8_t>& extraTrns = {}) {
  // Five palette entries. Under the PNG rules, entries past the end of trns stay opaque.
  std::vector<uint8_t> out = OneRowPng(static_cast<png_uint_32>(indexes.size()), PNG_COLOR_TYPE_PALETTE,
                                       indexes.data(), [&](png_structp png, png_infop info) {
    png_color palette[5] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}, {130, 140, 150}};
    png_set_PLTE(png, info, palette, 5);
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  });
  if (!extraTrns.empty()) {
    // Insert right before IDAT: length, type, data, CRC over type and data.
    std::vector<uint8_t> chunk{0, 0, 0, static_cast<uint8_t>(extraTrns.size()), 't', 'R', 'N', 'S'};
    chunk.insert(chunk.end(), extraTrns.begin(), extraTrns.end());
    // The length field holds one byte, so extraTrns must stay under 256 bytes. The CRC covers type
    // and data, skipping the 4 length bytes, and is appended big-endian.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<uint8_t>(crc >> s));
    // Finds the IDAT type and backs up 4 bytes to its length field, so the new chunk goes in whole
    // before it. Taking begin + 4 leaves out the string's terminating zero.
    const auto idat = std::search(out.begin(), out.end(), std::begin("IDAT"), std::begin("IDAT") + 4) - 4;
    out.insert(idat, chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace

// The _M goes before the last dot of the file name. A dot in a folder name is not taken for an
// extension, and a name without one gets _M at the end.
TEST(ImgFilesNames, MaskFileName) {
  EXPECT_EQ(MaskFileName("/a/photo.jpg"), "/a/photo_M.jpg");
  EXPECT_EQ(MaskFileName("/a.b/scan"), "/a.b/scan_M");
  EXPECT_EQ(MaskFileName("x.y.bmp"), "x.y_M.bmp");
}

// The mask's four grey levels check that blue maps to alpha across the range. JPEG loss is allowed
// one step in alpha and two in red.
TEST_F(ImgFiles, JpegMaskBlueChannelBecomesAlpha) {
  const TImg picture = Blocks(16, 16, {0xFF204060u});
  const TImg mask = Blocks(16, 16, {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFF3C3C3Cu});
  Write("photo.jpg", Jpeg(picture));
  Write("photo_M.jpg", Jpeg(mask));
  TImg image(1, 1);
  ASSERT_TRUE(LoadJpegFileWithMask(image, Path("photo.jpg"), false));
  ASSERT_EQ(image.Width, 16);
  EXPECT_EQ(image.Bounds, (TRect{0, 0, 16, 16}));
  EXPECT_EQ(image.Area, image.Bounds);
  for (int i = 0; i < 256; ++i) {
    EXPECT_NEAR(Channel(image.Pixels[i], 24), Channel(mask.Pixels[i], 0), 1) << i;
    EXPECT_NEAR(Channel(image.Pixels[i], 16), Channel(picture.Pixels[i], 16), 2) << i;
  }
}

// An 8 x 8 mask beside a 16 x 16 picture is not used, so every alpha stays 255.
TEST_F(ImgFiles, JpegMaskOfAnotherSizeIsIgnored) {
  Write("photo.jpg", Jpeg(Blocks(16, 16, {0xFF204060u})));
  Write("photo_M.jpg", Jpeg(Blocks(8, 8, {0xFF000000u})));
  TImg image(1, 1);
  ASSERT_TRUE(LoadJpegFileWithMask(image, Path("photo.jpg"), false));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(image.Pixels[i] >> 24, 255u);
}

// The mask starts like a JPEG but breaks off. The load reports failure, yet the 16 x 8 picture is
// already in image.
TEST_F(ImgFiles, JpegMaskThatCannotBeDecodedFailsAfterThePicture) {
  Write("photo.jpg", Jpeg(Blocks(16, 8, {0xFF204060u})));
  Write("photo_M.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3});
  TImg image(1, 1);
  EXPECT_FALSE(LoadJpegFileWithMask(image, Path("photo.jpg"), false));
  EXPECT_EQ(image.Width, 16);
}

// With the fit flag and a 10 x 10 target, output pixel (x, y) equals pixel (2x, 2y) of the full 20
// x 20 decode. The target's Bounds stay as they were.
TEST_F(ImgFiles, JpegFitTakesEverySecondPixel) {
  TImg source(20, 20);
  for (int i = 0; i < 400; ++i) source.Pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 997);
  Write("big.jpg", Jpeg(source));
  TImg full(1, 1);
  ASSERT_TRUE(LoadJpegFileWithMask(full, Path("big.jpg"), false));
  TImg fitted(10, 10);
  const TRect bounds = fitted.Bounds;
  ASSERT_TRUE(LoadJpegFileWithMask(fitted, Path("big.jpg"), true));
  EXPECT_EQ(fitted.Bounds, bounds);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(fitted.Pixels[y * 10 + x], full.Pixels[(2 * y) * 20 + 2 * x]);
}

TEST_F(ImgFiles, JpegFailuresLeaveTheImage) {
  const std::vector<uint8_t> good = Jpeg(Blocks(16, 16, {0xFF204060u}));
  Write("cut.jpg", std::vector<uint8_t>(good.begin(), good.begin() + 100));
  Write("text.jpg", {'h', 'e', 'l', 'l', 'o'});
  // A header claiming 60000 x 60000 pixels, then nothing.
  Write("huge.jpg", WithFrameSize(good, 60000));
  // 5000 x 5000 is a sane size, but not from a few hundred bytes.
  Write("lying.jpg", WithFrameSize(good, 5000));
  // Missing, non-JPEG, oversized and under-filled files all fail without touching the 3 x 3 image
  // or its pixels.
  for (const char* name : {"missing.jpg", "text.jpg", "huge.jpg", "lying.jpg"}) {
    TImg image(3, 3);
    image.Fill(0x12345678u);
    EXPECT_FALSE(LoadJpegFileWithMask(image, Path(name), false)) << name;
    EXPECT_EQ(image.Width, 3) << name;
    EXPECT_EQ(image.Pixels[4], 0x12345678u) << name;
  }
}

// A cut file still loads but sets the incomplete flag. Loading into an image already 40 x 24 must
// keep its buffer and put Bounds back at the origin. It must also give the same pixels as a load
// into a 1 x 1 image.
TEST_F(ImgFiles, JpegReadIntoAnImageOfItsSizeSetsEveryPixelAsIntoANewOne) {
  // Detail in every block, so that a cut file leaves rows the data never reached.
  TImg source(40, 24);
  std::mt19937 noise(7);
  for (int i = 0; i < 40 * 24; ++i) source.Pixels[i] = 0xFF000000u | (noise() & 0xFFFFFFu);
  const std::vector<uint8_t> whole = Jpeg(source, 90);
  Write("whole.jpg", whole);
  Write("cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
  for (const char* name : {"whole.jpg", "cut.jpg"}) {
    TImg fresh(1, 1);
    bool incomplete = false;
    ASSERT_TRUE(LoadJpegFileWithMask(fresh, Path(name), false, incomplete)) << name;
    EXPECT_EQ(incomplete, std::string(name) == "cut.jpg");
    // An image of the same size with other pixels, spare rows included.
    TImg used(40, 24);
    // Fills two rows past the picture with junk, which the load must leave as zeros. It also moves
    // Bounds off the origin so that the reset shows.
    std::fill_n(used.Pixels, 40 * 26, 0xDEADBEEFu);
    used.Bounds = used.Area = TRect{-20, -12, 20, 12};
    const uint32_t* buffer = used.Pixels;
    ASSERT_TRUE(LoadJpegFileWithMask(used, Path(name), false)) << name;
    EXPECT_EQ(used.Pixels, buffer) << name;
    EXPECT_EQ(used.Bounds, (TRect{0, 0, 40, 24})) << name;
    EXPECT_TRUE(std::equal(fresh.Pixels, fresh.Pixels + 40 * 24, used.Pixels)) << name;
    EXPECT_TRUE(std::all_of(used.Pixels + 40 * 24, used.Pixels + 40 * 26, [](uint32_t p) { return p == 0; })) << name;
  }
}

// Quality -1 here gives quality 100, as the test name says. A lone pixel is stored as a 2 x 2
// baseline image, read back with libjpeg directly.
TEST_F(ImgFiles, JpegSaveOfOnePixelIsTwoByTwoAtQuality100) {
  TImg image(1, 1);
  image.Fill(0xFF336699u);
  ASSERT_TRUE(SaveImageAsJpegFile(image, Path("one.jpg"), -1));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(Path("one.jpg"), bytes, 1 << 20));
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(info.image_width, 2u);
  EXPECT_EQ(info.image_height, 2u);
  EXPECT_FALSE(info.progressive_mode);
  // Quality 100: every step of the quantization tables is 1.
  for (int i = 0; i < DCTSIZE2; ++i) EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[i], 1);
  jpeg_start_decompress(&info);
  // A row of the 2 x 2 image is two RGB pixels of three bytes each.
  std::vector<uint8_t> row(6);
  JSAMPROW rows[1] = {row.data()};
  jpeg_read_scanlines(&info, rows, 1);
  EXPECT_NEAR(row[0], 0x33, 2);
  EXPECT_NEAR(row[1], 0x66, 2);
  EXPECT_NEAR(row[2], 0x99, 2);
  // Only one of the two rows is read, so decoding is aborted rather than finished.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
}

// Pixel i holds i * 0x010203 with no alpha, so an opaque load is that value with 0xFF on top. Mask
// values i * 17 reach at most 238 and fit in the blue byte, which then becomes alpha.
TEST_F(ImgFiles, BitmapWithoutMaskLoadsOpaqueWithMaskTakesBlue) {
  TImg picture(5, 3);
  for (int i = 0; i < 15; ++i) picture.Pixels[i] = static_cast<uint32_t>(i * 0x010203);
  Write("scan.bmp", Bmp(picture));
  TImg image(1, 1);
  ASSERT_TRUE(LoadBitmapFileWithMask(image, Path("scan.bmp"), false));
  ASSERT_EQ(image.Width, 5);
  ASSERT_EQ(image.Height, 3);
  EXPECT_EQ(image.Bounds, (TRect{0, 0, 5, 3}));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(image.Pixels[i], picture.Pixels[i] | 0xFF000000u);

  TImg mask(5, 3);
  for (int i = 0; i < 15; ++i) mask.Pixels[i] = static_cast<uint32_t>(i * 17);
  Write("scan_M.bmp", Bmp(mask));
  ASSERT_TRUE(LoadBitmapFileWithMask(image, Path("scan.bmp"), true));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(image.Pixels[i], picture.Pixels[i] | static_cast<uint32_t>(i * 17) << 24);

  // A mask of another size is ignored: the file's fourth bytes stay.
  picture.Pixels[0] |= 0x7F000000u;
  Write("scan.bmp", Bmp(picture));
  Write("scan_M.bmp", Bmp(TImg(2, 2)));
  ASSERT_TRUE(LoadBitmapFileWithMask(image, Path("scan.bmp"), false));
  EXPECT_EQ(image.Pixels[0] >> 24, 0x7Fu);
  EXPECT_EQ(image.Pixels[1] >> 24, 0u);
}

// Asking for a matching size with a 4 x 4 file and a 3 x 3 image fails and keeps the width and
// pixels. A missing file fails too.
TEST_F(ImgFiles, BitmapOfAnotherSizeWithMatchSizeLeavesTheImage) {
  Write("scan.bmp", Bmp(TImg(4, 4)));
  TImg image(3, 3);
  image.Fill(7);
  EXPECT_FALSE(LoadBitmapFileWithMask(image, Path("scan.bmp"), true));
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Pixels[0], 7u);
  EXPECT_FALSE(LoadBitmapFileWithMask(image, Path("none.bmp"), false));
  EXPECT_EQ(image.Width, 3);
}

// Entries 0 to 2 take alphas 0, 100 and 200 from tRNS, and entries 3 and 4 stay 255. The colour is
// kept as stored even at alpha 0.
TEST_F(ImgFiles, PalettePngTakesAlphaFromTrns) {
  Write("p.png", PalettePng({0, 1, 2, 3, 4}, {0, 100, 200}));
  TImg image(1, 1);
  ASSERT_TRUE(LoadPngFile(image, Path("p.png")));
  ASSERT_EQ(image.Width, 5);
  EXPECT_EQ((std::vector<uint32_t>(image.Pixels, image.Pixels + 5)),
            (std::vector<uint32_t>{0x000A141Eu, 0x6428323Cu, 0xC846505Au, 0xFF646E78u, 0xFF828C96u}));
}

// The extra chunk holds one alpha, 9, for entry 0. Entry 1 then has no alpha given and is opaque,
// so the first chunk's zeros no longer count.
TEST_F(ImgFiles, PalettePngLastTrnsWins) {
  Write("p.png", PalettePng({0, 1, 2}, {0, 0, 0}, {9}));
  TImg image(1, 1);
  ASSERT_TRUE(LoadPngFile(image, Path("p.png")));
  EXPECT_EQ(image.Pixels[0] >> 24, 9u);
  EXPECT_EQ(image.Pixels[1] >> 24, 255u);
}

TEST_F(ImgFiles, RgbPngWithAndWithoutTransparentColour) {
  TImg picture(3, 1);
  picture.Pixels[0] = 0xFF102030u;
  picture.Pixels[1] = 0xFF405060u;
  picture.Pixels[2] = 0xFF102030u;
  // Saved without alpha, the opaque pixels read back unchanged.
  ASSERT_TRUE(SavePngFile(picture, Path("rgb.png"), false));
  TImg image(1, 1);
  ASSERT_TRUE(LoadPngFile(image, Path("rgb.png")));
  EXPECT_EQ((std::vector<uint32_t>(image.Pixels, image.Pixels + 3)),
            (std::vector<uint32_t>(picture.Pixels, picture.Pixels + 3)));

  // The same picture marked with a transparent colour.
  const uint8_t row[9] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x10, 0x20, 0x30};
  // A tRNS chunk with a key colour: pixels equal to 0x102030 load with alpha 0, and the others are
  // opaque.
  Write("key.png", OneRowPng(3, PNG_COLOR_TYPE_RGB, row, [](png_structp png, png_infop info) {
          png_color_16 key{};
          key.red = 0x10, key.green = 0x20, key.blue = 0x30;
          png_set_tRNS(png, info, nullptr, 0, &key);
        }));
  ASSERT_TRUE(LoadPngFile(image, Path("key.png")));
  EXPECT_EQ((std::vector<uint32_t>(image.Pixels, image.Pixels + 3)),
            (std::vector<uint32_t>{0x00102030u, 0xFF405060u, 0x00102030u}));
}

// Random words in every channel, alpha included, come back bit for bit. So colours under a low
// alpha are kept exactly too.
TEST_F(ImgFiles, PngRoundTripKeepsAlphaExactly) {
  TImg picture(37, 11);
  std::mt19937 random(3);
  for (int i = 0; i < 37 * 11; ++i) picture.Pixels[i] = static_cast<uint32_t>(random());
  ASSERT_TRUE(SavePngFile(picture, Path("a.png"), true));
  TImg image(2, 2);
  ASSERT_TRUE(LoadPngFile(image, Path("a.png")));
  ASSERT_EQ(image.Width, 37);
  ASSERT_EQ(image.Height, 11);
  EXPECT_EQ((std::vector<uint32_t>(image.Pixels, image.Pixels + 37 * 11)),
            (std::vector<uint32_t>(picture.Pixels, picture.Pixels + 37 * 11)));
}

// Cutting 20 bytes removes IEND and part of the image data. The width's top byte is at offset 16,
// after the 8-byte signature and the IHDR length and type. Setting it to 0x7F makes the width near
// 2^31.
TEST_F(ImgFiles, DamagedPngFails) {
  TImg picture(8, 8);
  ASSERT_TRUE(SavePngFile(picture, Path("a.png"), true));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(Path("a.png"), bytes, 1 << 20));
  Write("cut.png", std::vector<uint8_t>(bytes.begin(), bytes.end() - 20));
  std::vector<uint8_t> huge = bytes;
  huge[16] = 0x7F;  // width 2^31 - ...
  Write("huge.png", huge);
  for (const char* name : {"cut.png", "huge.png", "none.png"}) {
    TImg image(3, 3);
    EXPECT_FALSE(LoadPngFile(image, Path(name))) << name;
  }
}

// A JPEG saved over a.png leaves only that one regular file in the folder. Saves fail into a
// missing folder and for an empty image.
TEST_F(ImgFiles, SaveReplacesTheFileWholeAndLeavesNoTemp) {
  TImg picture(4, 4);
  ASSERT_TRUE(SavePngFile(picture, Path("a.png"), true));
  ASSERT_TRUE(SaveImageAsJpegFile(picture, Path("a.png"), 90));
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(SavePngFile(picture, Path("no/such/folder.png"), true));
  EXPECT_FALSE(SavePngFile(TImg(0, 0), Path("empty.png"), true));
}

namespace {

// The JPEG with an Exif block (little- or big-endian) whose orientation tag
// holds value, put right after the start marker.
std::vector<uint8_t> WithOrientation(std::vector<uint8_t> jpeg, uint16_t value, bool little) {
  // Builds a TIFF header (II or MM, then 42, then the IFD at offset 8) with one IFD entry. The
  // entry holds tag 0x0112, type SHORT, count 1, and the value padded to four bytes.
  const auto u16 = [little](uint16_t v) {
    return little ? std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)} : std::vector<uint8_t>{uint8_t(v >> 8), uint8_t(v)};
  };
  std::vector<uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
  const auto add = [&exif](const std::vector<uint8_t>& bytes) { exif.insert(exif.end(), bytes.begin(), bytes.end()); };
  add(little ? std::vector<uint8_t>{'I', 'I'} : std::vector<uint8_t>{'M', 'M'});
  add(u16(42));
  add(little ? std::vector<uint8_t>{8, 0, 0, 0} : std::vector<uint8_t>{0, 0, 0, 8});
  add(u16(1));                        // one entry
  add(u16(0x0112)), add(u16(3));      // orientation, SHORT
  add(little ? std::vector<uint8_t>{1, 0, 0, 0} : std::vector<uint8_t>{0, 0, 0, 1});
  add(u16(value)), add({0, 0});
  add({0, 0, 0, 0});                  // no next IFD
  // The segment length counts its own two bytes but not the marker. The segment goes right after
  // the two-byte start-of-image marker.
  const size_t length = exif.size() + 2;
  std::vector<uint8_t> segment{0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
  segment.insert(segment.end(), exif.begin(), exif.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// Two 8 x 8 blocks: red on the left, blue on the right.
TImg RedThenBlue() { return Blocks(16, 8, {0xFFFF0000u, 0xFF0000FFu}); }

bool Reddish(uint32_t p) { return Channel(p, 16) > 200 && Channel(p, 0) < 60; }
bool Bluish(uint32_t p) { return Channel(p, 0) > 200 && Channel(p, 16) < 60; }

// A CMYK JPEG of width x height pixels of one ink mix, as Adobe's programs
// store it (inks inverted, with the Adobe marker libjpeg writes).
std::vector<uint8_t> CmykJpeg(int width, int height, std::array<uint8_t, 4> inks, J_COLOR_SPACE coded) {
  // The sample rows hold 255 - ink. The coded argument chooses whether libjpeg stores the four
  // channels as CMYK or converts them to YCCK.
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // jpeg_mem_dest allocates the output buffer, so it is released with std::free after the bytes
  // are copied out.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, coded);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c) row[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>(255 - inks[c]);
  // Every scanline writes the same row of one ink mix.
  while (info.next_scanline < info.image_height) {
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace

// Each case tags the same 16 x 8 red-then-blue JPEG, in both byte orders. Orientations 6 and 8
// swap the sides to 8 x 16, so the height is 24 - width in every case.
TEST_F(ImgFiles, JpegPhotoIsTurnedUprightByItsOrientation) {
  struct Case {
    uint16_t orientation;
    int width;
    bool redTopLeft;     // what the top-left pixel shows
    bool redBottomLeft;  // and the bottom-left one
  };
  // Stored: red on the left half, blue on the right.
  const Case cases[] = {
      {1, 16, true, true},    // upright
      {2, 16, false, false},  // mirrored: blue on the left
      {3, 16, false, false},  // upside down
      {6, 8, true, false},    // turned a quarter clockwise: the left half on top
      {8, 8, false, true},    // a quarter the other way: the left half at the bottom
      {9, 16, true, true},    // no such orientation: as stored
  };
  for (bool little : {true, false}) {
    for (const Case& c : cases) {
      Write("photo.jpg", WithOrientation(Jpeg(RedThenBlue()), c.orientation, little));
      TImg image(1, 1);
      ASSERT_TRUE(LoadJpegFileWithMask(image, Path("photo.jpg"), false)) << c.orientation;
      ASSERT_EQ(image.Width, c.width) << c.orientation;
      ASSERT_EQ(image.Height, 24 - c.width) << c.orientation;
      EXPECT_EQ(image.Bounds, (TRect{0, 0, c.width, 24 - c.width}));
      const uint32_t topLeft = image.Pixels[0];
      const uint32_t bottomLeft = image.Pixels[static_cast<size_t>(image.Height - 1) * image.Width];
      EXPECT_TRUE(c.redTopLeft ? Reddish(topLeft) : Bluish(topLeft)) << c.orientation << std::hex << " " << topLeft;
      EXPECT_TRUE(c.redBottomLeft ? Reddish(bottomLeft) : Bluish(bottomLeft)) << c.orientation;
    }
  }
}

// DecodeJpeg ignores the orientation-6 tag that the file loader would apply: the width stays 16
// and the top left stays red.
TEST_F(ImgFiles, JpegOrientationIsNotAppliedToDecodedStreams) {
  const std::vector<uint8_t> bytes = WithOrientation(Jpeg(RedThenBlue()), 6, true);
  TDecodedImage picture;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), picture));
  EXPECT_EQ(picture.Width, 16);
  EXPECT_TRUE(Reddish(picture.Pixels[0]));
}

TEST_F(ImgFiles, JpegDamagedExifIsIgnored) {
  std::vector<uint8_t> bytes = WithOrientation(Jpeg(RedThenBlue()), 6, true);
  // The first IFD's offset points past the block.
  bytes[2 + 4 + 6 + 4] = 0xF0;
  Write("photo.jpg", bytes);
  TImg image(1, 1);
  ASSERT_TRUE(LoadJpegFileWithMask(image, Path("photo.jpg"), false));
  // The bad block is skipped and the picture loads as stored, 16 wide.
  EXPECT_EQ(image.Width, 16);
}

// Both codings must come out as RGB. Full magenta and yellow decode reddish and opaque, and no ink
// loads near white through the file loader.
TEST_F(ImgFiles, CmykAndYcckJpegsDecodeToColours) {
  for (J_COLOR_SPACE coded : {JCS_CMYK, JCS_YCCK}) {
    // Magenta and yellow ink make red; no ink is white.
    const std::vector<uint8_t> red = CmykJpeg(8, 8, {0, 255, 255, 0}, coded);
    TDecodedImage picture;
    ASSERT_TRUE(DecodeJpeg(red.data(), red.size(), picture)) << coded;
    EXPECT_TRUE(Reddish(picture.Pixels[0])) << std::hex << picture.Pixels[0];
    EXPECT_EQ(picture.Pixels[0] >> 24, 0xFFu);
    const std::vector<uint8_t> white = CmykJpeg(8, 8, {0, 0, 0, 0}, coded);
    Write("white.jpg", white);
    TImg image(1, 1);
    ASSERT_TRUE(LoadJpegFileWithMask(image, Path("white.jpg"), false));
    EXPECT_GT(Channel(image.Pixels[0], 8), 245);
    EXPECT_GT(Channel(image.Pixels[0], 0), 245);
  }
}
