/*
 * Checks that ReadPictureSize takes width and height from the headers of JPEG, PNG, BMP and GIF
 * files, and gives no size for cut, foreign, empty or missing input. Pictures are encoded from one
 * 37x21 fill, patched byte by byte into header variants, written in turn to a file in a temporary
 * directory, and read back.
 */
#include "core/PictureSize.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Bmp.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Png.h"
#include "platform/SafeFile.h"
#include "support/TempDir.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Works on its own copy and returns it, so calls chain; at must not exceed the size.
TBytes Insert(TBytes bytes, std::size_t at, const TBytes& more) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
  return bytes;
}

// count must not exceed the size.
TBytes Head(const TBytes& bytes, std::size_t count) { return TBytes(bytes.begin(), bytes.begin() + count); }

TEST(PictureSize, TheHeaderTellsTheSizeOfEveryKind) {
  TImg picture(37, 21);
  picture.Fill(0xFF4080C0);
  TBytes jpeg, png;
  ASSERT_TRUE(EncodeJpeg(picture.Pixels, 37, 21, 37, 90, jpeg));
  ASSERT_TRUE(EncodePng(picture.Pixels, 37, 21, 37, false, png));
  const TBytes bmp = EncodeBmp(picture.Pixels, 37, 21, 37);
  // A large application segment and fill bytes before the frame header.
  TBytes app(65537, 0);
  // Marker FF E1 with length 0xFFFF, which counts its own two bytes: 2 + 65535 = 65537 bytes, the
  // whole vector.
  app[0] = 0xFF, app[1] = 0xE1, app[2] = 0xFF, app[3] = 0xFF;
  // Position 2 is just after the start-of-image marker FF D8, so the segment has to be stepped
  // over to reach the frame.
  TBytes jpegWithSegments = Insert(jpeg, 2, app);
  // An FF E2 segment of length 2 holds only its length; the lone FF after it is a fill byte.
  jpegWithSegments = Insert(jpegWithSegments, 2 + 65537, {0xFF, 0xE2, 0x00, 0x02, 0xFF});
  TBytes topDown = bmp;
  // The height is a little-endian 32-bit field at offset 22; -21 is EB FF FF FF, and 21 is still
  // the height expected.
  topDown[22] = static_cast<std::uint8_t>(-21), topDown[23] = topDown[24] = topDown[25] = 0xFF;
  // A 12-byte core header with 16-bit fields: width 0x1F40 = 8000, height 0x2A30 = 10800, 1 plane,
  // 24 bits.
  TBytes core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 0x40, 0x1F, 0x30, 0x2A, 1, 0, 24, 0};
  // Screen size after the signature, little-endian: 0x7530 = 30000 by 0x0010 = 16.
  const TBytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x30, 0x75, 0x10, 0x00, 0x00, 0x00, 0x00};
  struct TCase {
    const char* what;
    TBytes bytes;
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
  } cases[] = {
      {"jpeg", jpeg, {{37, 21}}},
      {"jpeg with segments before its frame", jpegWithSegments, {{37, 21}}},
      {"png", png, {{37, 21}}},
      {"bmp", bmp, {{37, 21}}},
      {"bmp stored from the top", topDown, {{37, 21}}},
      {"bmp core header", core, {{8000, 10800}}},
      {"gif", gif, {{30000, 16}}},
      {"jpeg cut before its frame", Head(jpeg, 20), std::nullopt},
      {"png cut in its header", Head(png, 20), std::nullopt},
      {"text", {'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"empty", {}, std::nullopt},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("picture");
    ASSERT_TRUE(WriteFileSafely(path, c.bytes));
    const std::optional<TPictureSize> size = ReadPictureSize(path);
    // Presence must match before the fields are read.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (!size) continue;
    EXPECT_EQ(size->Width, c.size->first);
    EXPECT_EQ(size->Height, c.size->second);
  }
  // A name never written, then the directory itself.
  EXPECT_FALSE(ReadPictureSize(dir.File("none")).has_value());
  EXPECT_FALSE(ReadPictureSize(dir.Path).has_value());
}

}  // namespace
