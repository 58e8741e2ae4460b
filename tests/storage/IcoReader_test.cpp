/*
 * Icon reader tests build icon files in memory, byte by byte, and check the pixels read back as
 * 0xAARRGGBB. Put16 and Put32 write little-endian values, and PutBits packs palette indices and
 * mask bits with the first pixel in the highest bits. BitmapEntry turns a pixel list and a mask
 * into one bottom-up bitmap entry, and Ico puts entries behind the file header and a directory of
 * their sizes and offsets. The tests cover bitmaps at 1, 4, 8, 24 and 32 bits, 32-bit alpha, the
 * choice between entries, PNG entries, damaged files that must fail without touching the picture,
 * and reading from a path.
 */
#include "storage/IcoReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/Img.h"
#include "core/Png.h"
#include "platform/LittleEndian.h"
#include "support/TempDir.h"

namespace {

// Writes the low 16 bits, low byte first; any higher bits are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Appends value's `bits` low bits at bit position `at` of a row, the first
// pixel in the highest bits as bitmaps store them.
void PutBits(std::vector<uint8_t>& row, size_t at, int bits, uint32_t value) {
  // Only ORs bits in, so the row must start zeroed. Example: at 5, bits 4, value 1010 sets 0x80 >>
  // 5 = 0x04 and 0x80 >> 7 = 0x01, giving 0x05 in byte 0.
  for (int b = 0; b < bits; ++b)
    if ((value >> (bits - 1 - b)) & 1) row[(at + b) / 8] |= static_cast<uint8_t>(0x80 >> ((at + b) % 8));
}

// An icon entry's bitmap: the pixels (0xAARRGGBB, top row first) at the
// depth, through a palette of their colours below 24 bits, and the mask
// (true: transparent), both stored bottom-up.
std::vector<uint8_t> BitmapEntry(int w, int h, int bits, const std::vector<uint32_t>& pixels,
                                 const std::vector<bool>& masked) {
  // The palette holds distinct colours without alpha, in first-seen order; for kColours, red,
  // green and blue get indices 0, 1 and 2.
  std::vector<uint32_t> palette;
  if (bits <= 8)
    for (uint32_t p : pixels)
      if (std::find(palette.begin(), palette.end(), p & 0xFFFFFF) == palette.end()) palette.push_back(p & 0xFFFFFF);
  std::vector<uint8_t> out;
  // The header is 40 bytes; its height is doubled because an icon bitmap's height counts the pixel
  // rows and the mask rows together.
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(2 * h));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  // Compression, image size and both resolutions are zero; the colour count is the palette's size.
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  Put32(out, static_cast<uint32_t>(palette.size()));
  Put32(out, 0);
  // Each palette colour is written as 32 bits, low byte first: blue, green, red, then a zero byte.
  for (uint32_t c : palette) Put32(out, c);
  // Rows are padded to 4 bytes: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12 bytes, and at 4
  // bits (12 + 31) / 32 * 4 = 4.
  const size_t rowBytes = static_cast<size_t>((w * bits + 31) / 32 * 4);
  // Rows are stored bottom first, as the header's positive height tells the reader.
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y * w + x)];
      if (bits <= 8) {
        PutBits(row, static_cast<size_t>(x * bits), bits,
                static_cast<uint32_t>(std::find(palette.begin(), palette.end(), p & 0xFFFFFF) - palette.begin()));
      } else {
        // Above 8 bits the colour bytes go low first (blue, green, red), and at 32 bits alpha
        // follows as the fourth byte.
        for (int k = 0; k < bits / 8; ++k) row[static_cast<size_t>(x * bits / 8 + k)] = static_cast<uint8_t>(p >> (8 * k));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  // The mask has one bit a pixel, padded the same way: 3 pixels take 4 bytes.
  const size_t maskBytes = static_cast<size_t>((w + 31) / 32 * 4);
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(maskBytes, 0);
    for (int x = 0; x < w; ++x) PutBits(row, static_cast<size_t>(x), 1, masked[static_cast<size_t>(y * w + x)]);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

struct TEntry {
  int Width, Height, Bits;
  std::vector<uint8_t> Body;
};

// The header fields are reserved 0, type 1 and the entry count; data starts after the 6 header
// bytes and 16 bytes per directory entry, so at 22 for one entry.
std::vector<uint8_t> Ico(const std::vector<TEntry>& entries) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(entries.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
  for (const TEntry& e : entries) {
    // Width and height take one byte each; the colour count and reserved byte are zero, then come
    // planes 1, the bit count, the body's size and its offset.
    out.push_back(static_cast<uint8_t>(e.Width));
    out.push_back(static_cast<uint8_t>(e.Height));
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(e.Bits));
    Put32(out, static_cast<uint32_t>(e.Body.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(e.Body.size());
  }
  for (const TEntry& e : entries) out.insert(out.end(), e.Body.begin(), e.Body.end());
  return out;
}

std::vector<uint32_t> PixelsOf(const TImg& image) {
  // Copies Width * Height pixels, with the rows in image order.
  return std::vector<uint32_t>(image.Pixels, image.Pixels + static_cast<size_t>(image.Width) * image.Height);
}

// Three colours in a 3 x 2 picture, the top-left and bottom-right pixels masked.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
const std::vector<bool> kMask = {true, false, false, false, false, true};

TEST(IcoReader, BitmapEntriesOfEveryDepthTakeTheMaskAsTransparency) {
  // Masked pixels keep their colour with alpha 0; the rest are opaque, since these depths carry no
  // alpha.
  const std::vector<uint32_t> expected = {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0x0000FF00};
  for (int bits : {4, 8, 24}) {
    const std::vector<uint8_t> file = Ico({{3, 2, bits, BitmapEntry(3, 2, bits, kColours, kMask)}});
    TImg image(0, 0);
    ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image)) << bits;
    EXPECT_EQ(image.Width, 3);
    EXPECT_EQ(image.Height, 2);
    EXPECT_EQ(image.Bounds, (TRect{0, 0, 3, 2}));
    EXPECT_EQ(PixelsOf(image), expected) << bits;
  }
  // Two colours at one bit a pixel.
  const std::vector<uint32_t> mono = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
  // Black comes first in mono, so it gets index 0 and white gets index 1; only the second pixel is
  // masked.
  const std::vector<uint8_t> file = Ico({{2, 2, 1, BitmapEntry(2, 2, 1, mono, {false, true, false, false})}});
  TImg image(0, 0);
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF000000, 0x00FFFFFF, 0xFFFFFFFF, 0xFF000000}));
}

TEST(IcoReader, ThirtyTwoBitEntriesKeepTheirAlphaUnlessItIsEmpty) {
  const std::vector<uint32_t> own = {0x80FF0000, 0xFF00FF00, 0x400000FF, 0xFF0000FF, 0xFFFF0000, 0x2000FF00};
  std::vector<uint8_t> file = Ico({{3, 2, 32, BitmapEntry(3, 2, 32, own, kMask)}});
  TImg image(0, 0);
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  // Unmasked pixels keep their own alpha, such as 0x40; masked ones end with alpha 0 whatever they
  // had.
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x00FF0000, 0xFF00FF00, 0x400000FF, 0xFF0000FF, 0xFFFF0000,
                                                    0x0000FF00}));
  // Written for the mask alone: alpha 0 everywhere would hide the whole icon.
  std::vector<uint32_t> none = kColours;
  for (uint32_t& p : none) p &= 0xFFFFFF;
  file = Ico({{3, 2, 32, BitmapEntry(3, 2, 32, none, kMask)}});
  // The same image is read into again, and the earlier read's pixels are replaced.
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000,
                                                    0x0000FF00}));
}

TEST(IcoReader, TheLargestPictureIsTakenOrTheNextWhenItIsDamaged) {
  std::vector<uint32_t> big(16, 0xFF123456);
  const TEntry small{3, 2, 24, BitmapEntry(3, 2, 24, kColours, kMask)};
  const TEntry large{4, 4, 8, BitmapEntry(4, 4, 8, big, std::vector<bool>(16, false))};
  const TEntry largeMoreColours{4, 4, 24, BitmapEntry(4, 4, 24, std::vector<uint32_t>(16, 0xFF654321),
                                                      std::vector<bool>(16, false))};
  // The two 4 x 4 entries outsize the 3 x 2 one; of these the 24-bit one is taken, so the first
  // pixel is 0xFF654321 rather than the 8-bit entry's 0xFF123456.
  std::vector<uint8_t> file = Ico({small, large, largeMoreColours});
  TImg image(0, 0);
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  EXPECT_EQ(image.Width, 4);
  EXPECT_EQ(image.Pixels[0], 0xFF654321u);

  // The large entries' bitmap headers claim more rows than their bodies hold.
  file = Ico({small, large, largeMoreColours});
  // The body offset sits at byte 12 of each 16-byte directory entry after the 6-byte header; byte
  // 8 of a body is its header's height field.
  const size_t largeAt = GetLe32(file.data() + 6 + 16 + 12), deepAt = GetLe32(file.data() + 6 + 32 + 12);
  PutLe32(file.data() + largeAt + 8, 400);
  PutLe32(file.data() + deepAt + 8, 400);
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  // With both 4 x 4 entries refused, the reader falls back to the 3 x 2 one, whose second pixel is
  // unmasked green.
  EXPECT_EQ(image.Width, 3);
  EXPECT_EQ(image.Pixels[1], 0xFF00FF00u);
}

TEST(IcoReader, APngEntryIsReadWithItsAlpha) {
  const uint32_t pixels[] = {0x80102030, 0xFFFFFFFF};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(pixels, 2, 1, 2, true, png));
  // The directory gives 0 for width and height; the body is a PNG stream, and its half alpha of
  // 0x80 survives the read.
  const std::vector<uint8_t> file = Ico({{0, 0, 32, png}});
  TImg image(0, 0);
  ASSERT_TRUE(ReadIcoBytes(file.data(), file.size(), image));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x80102030, 0xFFFFFFFF}));
}

TEST(IcoReader, DamagedFilesFailAndLeaveThePictureAlone) {
  // good is 94 bytes: 22 bytes of header and directory plus a 72-byte body made of a 40-byte
  // header, 2 rows of 12 pixel bytes and 2 mask rows of 4.
  const std::vector<uint8_t> good = Ico({{3, 2, 24, BitmapEntry(3, 2, 24, kColours, kMask)}});
  struct TCase {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", {}});
  // Byte 2 is the type field's low byte.
  cases.push_back({"type 3", good});
  cases.back().file[2] = 3;
  cases.push_back({"no entries", good});
  cases.back().file[4] = 0;
  // 200 directory entries would need 6 + 3200 bytes, far more than the file's 94.
  cases.push_back({"more entries than bytes", good});
  cases.back().file[4] = 200;
  cases.push_back({"body beyond the end", good});
  // Byte 14 is the first entry's body size.
  PutLe32(cases.back().file.data() + 6 + 8, 100000);
  cases.push_back({"offset beyond the end", good});
  // The offset is so close to 2^32 that adding the body size to it passes 32 bits; the read must
  // still fail.
  PutLe32(cases.back().file.data() + 6 + 12, 0xFFFFFFF0u);
  cases.push_back({"cut in the pixel rows", good});
  // Cutting 12 bytes and shrinking the stated size to match keeps the directory consistent, but
  // the 60-byte body ends 4 bytes short of the 24 pixel bytes after its 40-byte header.
  cases.back().file.resize(good.size() - 12);
  PutLe32(cases.back().file.data() + 6 + 8, static_cast<uint32_t>(good.size() - 12 - 22));
  cases.push_back({"absurd size", good});
  // Byte 26 is the bitmap header's width field, at byte 4 of the body that starts at 22.
  PutLe32(cases.back().file.data() + 22 + 4, 0x7FFFFFFF);
  for (const TCase& c : cases) {
    // A 5 x 5 picture in one colour shows whether a failed read changed anything.
    TImg image(5, 5);
    image.Fill(0xFFABCDEF);
    EXPECT_FALSE(ReadIcoBytes(c.file.data(), c.file.size(), image)) << c.what;
    EXPECT_EQ(image.Width, 5) << c.what;
    EXPECT_EQ(image.Pixels[0], 0xFFABCDEFu) << c.what;
  }
}

TEST(IcoReader, FilesAreReadFromTheirPath) {
  TTempDir dir;
  const std::vector<uint8_t> bytes = Ico({{3, 2, 24, BitmapEntry(3, 2, 24, kColours, kMask)}});
  std::ofstream(dir.File("a.ico"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
  TImg image(0, 0);
  ASSERT_TRUE(ReadIcoFile(dir.File("a.ico"), image));
  EXPECT_EQ(image.Pixels[0], 0x00FF0000u);
  // A missing file and a folder both fail.
  EXPECT_FALSE(ReadIcoFile(dir.File("missing.ico"), image));
  EXPECT_FALSE(ReadIcoFile(dir.Path, image));
}

}  // namespace
