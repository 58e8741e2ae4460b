/*
 * Tests that JpegPictureLength finds where a JPEG picture ends by walking its markers and
 * segments, and gives 0 for cut, foreign or null input. It also tests that ReadJpegPicture reads a
 * file only up to that end and within a byte limit. Each test starts from a small picture encoded
 * in memory and appends or cuts bytes around it.
 */
#include "documents/JpegPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "core/Jpeg.h"
#include "support/TempDir.h"

namespace {

// One colour over forty by thirty pixels, encoded in memory; a failed encode is reported, but the
// vector is returned all the same.
std::vector<std::uint8_t> SmallJpeg() {
  std::vector<std::uint32_t> pixels(40 * 30, 0xFF336699);
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(EncodeJpeg(pixels.data(), 40, 30, 40, 80, out));
  return out;
}

TEST(JpegPicture, TheImageEndsAtItsEndMarkerWhateverFollows) {
  std::vector<std::uint8_t> bytes = SmallJpeg();
  const std::size_t length = bytes.size();
  EXPECT_EQ(JpegPictureLength(bytes.data(), bytes.size()), length);
  // A board behind the picture, with bytes that look like markers.
  const std::uint8_t tail[] = {0xFF, 0xD9, 0xFF, 0xD8, 0x00, 0x12};
  // The tail opens with an end marker followed by a start marker, so a length taken from the last
  // end marker, or a scan begun again at the later start, would come out longer than the picture.
  bytes.insert(bytes.end(), std::begin(tail), std::end(tail));
  EXPECT_EQ(JpegPictureLength(bytes.data(), bytes.size()), length);
}

TEST(JpegPicture, CutOrForeignBytesHoldNoPicture) {
  const std::vector<std::uint8_t> bytes = SmallJpeg();
  // Cuts at 0, 3 and 20 bytes, at half and one byte short of the end: no prefix that lacks the end
  // marker holds a picture.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{20}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_EQ(JpegPictureLength(bytes.data(), cut), 0u) << cut;
  const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  EXPECT_EQ(JpegPictureLength(png, sizeof png), 0u);
  // A segment length running past the end.
  const std::uint8_t longSegment[] = {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00};
  // The segment claims 0xFFFF bytes while only one follows it.
  EXPECT_EQ(JpegPictureLength(longSegment, sizeof longSegment), 0u);
  EXPECT_EQ(JpegPictureLength(nullptr, 10), 0u);
}

TEST(JpegPicture, AFileIsReadOnlyUpToItsPicture) {
  TTempDir dir;
  std::vector<std::uint8_t> bytes = SmallJpeg();
  const std::size_t length = bytes.size();
  // Seven hundred thousand bytes of 0x42 after the picture must not be read.
  bytes.resize(length + 700000, 0x42);
  std::ofstream(dir.File("board.jpeg"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::vector<std::uint8_t> read;
  ASSERT_TRUE(ReadJpegPicture(dir.File("board.jpeg"), read, 64u << 20));
  EXPECT_EQ(read.size(), length);
  // A missing file fails and empties the output, although it held the picture from the read
  // before.
  EXPECT_FALSE(ReadJpegPicture(dir.File("missing.jpeg"), read, 64u << 20));
  EXPECT_TRUE(read.empty());
  // A limit below the picture: no picture.
  EXPECT_FALSE(ReadJpegPicture(dir.File("board.jpeg"), read, length - 1));
}

}  // namespace
