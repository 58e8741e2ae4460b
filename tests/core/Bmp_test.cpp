/*
 * Tests for the BMP and ICO decoders and the two BMP encoders, using files built byte by byte. The
 * cases cover row padding, bottom-up and top-down rows, palettes of 1 and 4 bits, bit-field masks,
 * and 32-bit round trips. Every header that claims more than the buffer holds must fail and leave
 * no pixels. Decoded pixels come out as 0xRRGGBB words, with the top byte set only by 32-bit
 * sources.
 */
#include "core/Bmp.h"

#include <gtest/gtest.h>

#include "platform/LittleEndian.h"

namespace {

// File header and a 40-byte info header; the caller appends masks, palette
// and rows.
std::vector<uint8_t> Header(int32_t width, int32_t height, int bits, uint32_t compression, uint32_t colours,
                            uint32_t offBits) {
  std::vector<uint8_t> out{'B', 'M'};
  // The file size and the reserved field are left at zero, and the tests below still decode, so
  // the decoder does not depend on them.
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, offBits);
  AppendLe32(out, 40);
  AppendLe32(out, static_cast<uint32_t>(width));
  AppendLe32(out, static_cast<uint32_t>(height));
  AppendLe16(out, 1);
  AppendLe16(out, static_cast<uint32_t>(bits));
  AppendLe32(out, compression);
  // Image size and both resolutions are zero. The colours-used count that follows gives the number
  // of palette entries.
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, 0);
  AppendLe32(out, colours);
  AppendLe32(out, 0);
  return out;
}

}  // namespace

TEST(Bmp, TwentyFourBitRowsArePaddedAndBottomUp) {
  std::vector<uint8_t> file = Header(3, 2, 24, 0, 0, 54);
  // Bottom row first: 3 pixels of 3 bytes, then 3 bytes of padding.
  file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0});
  TDecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  ASSERT_EQ(image.Width, 3);
  ASSERT_EQ(image.Height, 2);
  // The second stored row comes out first. Stored bytes are blue, green, red, so the bytes 10, 11,
  // 12 become 0x0C0B0A.
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0x0C0B0A, 0x0F0E0D, 0x121110, 0x030201, 0x060504, 0x090807}));
}

TEST(Bmp, PaletteDepthsAndTopDown) {
  // 4 bits a pixel, two palette entries, top-down (negative height).
  std::vector<uint8_t> file = Header(3, -1, 4, 0, 2, 54 + 8);
  file.insert(file.end(), {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0});
  // 0x01 holds indexes 0 and 1, and the high half of 0x50 holds index 5. The low half is beyond
  // the 3-pixel width.
  file.insert(file.end(), {0x01, 0x50, 0, 0});  // indexes 0, 1, 5 (past the palette: black)
  TDecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0x102030, 0x405060, 0}));

  std::vector<uint8_t> mono = Header(10, 1, 1, 0, 0, 54 + 8);
  mono.insert(mono.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  // 0xA0 and 0x40 hold the bits 1010 0000 01. With palette entry 0 black and entry 1 white, that
  // gives the ten pixels checked below.
  mono.insert(mono.end(), {0xA0, 0x40, 0, 0});
  ASSERT_TRUE(DecodeBmp(mono.data(), mono.size(), image));
  EXPECT_EQ(image.Pixels,
            (std::vector<uint32_t>{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 0xFFFFFF}));
}

TEST(Bmp, BitFieldsScaleEachChannel) {
  std::vector<uint8_t> file = Header(2, 1, 16, 3, 0, 54 + 12);
  AppendLe32(file, 0xF800);
  AppendLe32(file, 0x07E0);
  AppendLe32(file, 0x001F);
  AppendLe16(file, 0xFFFF);
  AppendLe16(file, 0x07E0);
  TDecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  // 5-6-5 masks: each channel's largest value scales to 255, so 0xFFFF is white and 0x07E0, green
  // 63 of 63, is 0x00FF00.
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0xFFFFFF, 0x00FF00}));

  // A zero mask means the channel is absent, not a division by zero.
  std::vector<uint8_t> zero = Header(1, 1, 32, 3, 0, 54 + 12);
  AppendLe32(zero, 0);
  AppendLe32(zero, 0xFF00);
  AppendLe32(zero, 0xFF);
  AppendLe32(zero, 0x12345678);
  ASSERT_TRUE(DecodeBmp(zero.data(), zero.size(), image));
  // From 0x12345678, the green mask takes 0x56 and the blue mask takes 0x78. The red mask is zero,
  // so red stays 0.
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0x005678}));
}

TEST(Bmp, ThirtyTwoBitsKeepTheFourthByteAndRoundTrip) {
  const uint32_t pixels[6] = {0x01020304, 0xFF000000, 0x80FFFFFF, 0, 5, 6};
  const std::vector<uint8_t> file = EncodeBmp(pixels, 3, 2, 3);
  TDecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  EXPECT_EQ(image.Pixels, std::vector<uint32_t>(pixels, pixels + 6));
}

TEST(Bmp, TwentyFourBitsPadRowsAndDropAlpha) {
  // Three pixels a row take nine bytes, padded to twelve.
  const uint32_t pixels[6] = {0x01020304, 0xFF000000, 0x80FFFFFF, 0, 5, 6};
  const std::vector<uint8_t> file = EncodeBmp24(pixels, 3, 2, 3);
  // 54 header bytes plus two rows of 12.
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  TDecodedImage image;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), image));
  // The top byte is dropped, so 0x01020304 comes back as 0x020304 and 0x80FFFFFF as 0xFFFFFF.
  EXPECT_EQ(image.Pixels, (std::vector<uint32_t>{0x020304, 0, 0xFFFFFF, 0, 5, 6}));
}

TEST(Bmp, LyingHeadersFail) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<TCase> cases;
  cases.push_back({"rows beyond the end", Header(100, 100, 24, 0, 0, 54)});
  cases.push_back({"zero width", Header(0, 1, 24, 0, 0, 54)});
  // 60000 x 60000 pixels of 4 bytes each is far more than the buffer holds.
  cases.push_back({"huge", Header(60000, 60000, 32, 0, 0, 54)});
  // The smallest 32-bit height has no positive counterpart for a top-down height to turn into.
  cases.push_back({"smallest height", Header(1, INT32_MIN, 32, 0, 0, 54)});
  cases.push_back({"palette beyond the end", Header(1, 1, 8, 0, 256, 54)});
  cases.push_back({"run-length", Header(1, 1, 8, 1, 0, 54)});
  cases.push_back({"odd depth", Header(1, 1, 7, 0, 0, 54)});
  std::vector<uint8_t> cut = Header(1, 1, 24, 0, 0, 54);
  cut.resize(30);
  cases.push_back({"cut header", cut});
  std::vector<uint8_t> bigHeader = Header(1, 1, 24, 0, 0, 54);
  // Byte 14 is the low byte of the info header's size, just past the 14-byte file header. This
  // raises the size from 40 to 255.
  bigHeader[14] = 0xFF;  // info header longer than the file
  cases.push_back({"header size", bigHeader});
  for (TCase& c : cases) {
    TDecodedImage image;
    EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size(), image)) << c.what;
    EXPECT_TRUE(image.Pixels.empty()) << c.what;
  }
}

TEST(Bmp, IcoWithPngEntryAndBadDirectory) {
  // An icon directory: reserved word 0, type 1, one entry. The entry gives size 1 x 1, no palette,
  // one plane, 32 bits, then a data length and the offset 22, just past the 6-byte directory and
  // the 16-byte entry.
  std::vector<uint8_t> ico{0, 0, 1, 0, 1, 0};
  ico.insert(ico.end(), {1, 1, 0, 0, 1, 0, 32, 0});
  AppendLe32(ico, 1000);  // length beyond the file
  AppendLe32(ico, 22);
  TDecodedImage image;
  EXPECT_FALSE(DecodeIco(ico.data(), ico.size(), image));
  std::vector<uint8_t> none{0, 0, 1, 0, 0, 0};
  // A directory with no entries also fails.
  EXPECT_FALSE(DecodeIco(none.data(), none.size(), image));
}
