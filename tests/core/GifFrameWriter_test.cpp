/*
 * Checks WriteGifFrames, which appends each frame of a TSaveInfo to a byte vector as a graphic
 * control extension, an image descriptor and LZW data. Some tests compare bytes at fixed offsets.
 * The round-trip test wraps the output in a whole file with GifFile and decodes it with giflib
 * from memory, through ReadGif and a TReader cursor. After each write the global GifError is
 * checked, and a refused frame must leave the vector empty.
 */
#include "core/GifFrameWriter.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The file around the frames, as the exporter writes it: header, screen
// descriptor with a 256-entry global table, frames, trailer.
std::vector<uint8_t> GifFile(int width, int height, const std::vector<uint8_t>& frames) {
  std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
  // Width and height are little-endian. 0xF7 sets the global-table flag, colour resolution 7 and a
  // size field of 7, which gives 2^(7+1) = 256 entries. Background index and aspect ratio are
  // zero.
  out.insert(out.end(), {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                         static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), 0xF7, 0, 0});
  // Only decoded indexes are compared, never colours, so any 256 triples will do.
  for (int i = 0; i < 256; ++i) out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 0});
  out.insert(out.end(), frames.begin(), frames.end());
  out.push_back(0x3B);
  return out;
}

// Bytes points at a vector the caller keeps alive, and Position counts the bytes already handed to
// giflib.
struct TReader {
  const std::vector<uint8_t>* Bytes;
  size_t Position = 0;
};

int ReadGif(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<TReader*>(gif->UserData);
  // The request is clamped to what remains, so near the end fewer bytes than asked come back, 0
  // once all are read, and nothing is copied past the vector.
  const size_t n = std::min(static_cast<size_t>(count), reader->Bytes->size() - reader->Position);
  std::memcpy(out, reader->Bytes->data() + reader->Position, n);
  reader->Position += n;
  return static_cast<int>(n);
}

// The frames giflib decodes from the file, as index rows.
std::vector<std::vector<uint8_t>> DecodeWithGiflib(const std::vector<uint8_t>& file) {
  TReader reader{&file};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadGif, &error);
  EXPECT_NE(gif, nullptr) << error;
  if (!gif) return {};
  EXPECT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // RasterBits holds Width * Height indexes in row order, so the whole raster becomes one
    // vector, laid out as the expected frames are.
    frames.emplace_back(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
  }
  DGifCloseFile(gif, &error);
  return frames;
}

TFrameInfo Frame(int width, int height, std::vector<uint8_t> data, int colours) {
  TFrameInfo frame;
  frame.iiWidth = width;
  frame.iiHeight = height;
  frame.iiData = std::move(data);
  frame.iiColorUsed = colours;
  frame.iiDisposalMethod = dtDoNothing;
  return frame;
}

}  // namespace

TEST(GifFrameWriter, ThreeFramesDecodeToTheSameIndexes) {
  std::mt19937 random(5);
  std::vector<uint8_t> noise(200 * 200);
  // 40000 unrelated indexes fill the 4096-code dictionary many times over.
  for (uint8_t& v : noise) v = static_cast<uint8_t>(random());
  std::vector<uint8_t> flat(200 * 200, 0);
  std::vector<uint8_t> gradient;
  for (int i = 0; i < 35; ++i) gradient.push_back(static_cast<uint8_t>(i % 16));
  const std::vector<std::vector<uint8_t>> expected{noise, flat, gradient};

  TSaveInfo info;
  info.siFrames.push_back(Frame(200, 200, noise, 256));
  info.siFrames.push_back(Frame(200, 200, flat, 1));
  info.siFrames.push_back(Frame(7, 5, gradient, 16));
  std::vector<uint8_t> frames;
  ASSERT_TRUE(WriteGifFrames(frames, info));
  EXPECT_EQ(GifError, geNone);
  // Once encoded, each frame's pixel data must have been given up by the writer.
  for (const TFrameInfo& frame : info.siFrames) EXPECT_TRUE(frame.iiData.empty());

  EXPECT_EQ(DecodeWithGiflib(GifFile(200, 200, frames)), expected);
}

// Expected bytes: 0x21 0xF9 with block size 4, then the packed byte with disposal 2 shifted left 2
// plus transparency flag 1, then delay 1234 written as 123 (low byte first), transparent index 0
// and the terminator. The descriptor follows: 0x2C, left 260 = 0x104 as 4, 1, top 1, width 3,
// height 2, and packed 0 (no local table, not interlaced).
TEST(GifFrameWriter, ControlExtensionAndDescriptorFields) {
  TSaveInfo info;
  TFrameInfo frame = Frame(3, 2, std::vector<uint8_t>(6, 0), 1);
  frame.iiLeft = 260;
  frame.iiTop = 1;
  frame.iiDelay = 1234;
  frame.iiTransparent = true;
  frame.iiTransparentColorIndex = 0;
  frame.iiDisposalMethod = dtToBackground;
  info.siFrames.push_back(std::move(frame));
  std::vector<uint8_t> out;
  ASSERT_TRUE(WriteGifFrames(out, info));
  ASSERT_GE(out.size(), 19u);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8),
            (std::vector<uint8_t>{0x21, 0xF9, 4, 2 << 2 | 1, 123, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 8, out.begin() + 18),
            (std::vector<uint8_t>{0x2C, 4, 1, 1, 0, 3, 0, 2, 0, 0}));
  EXPECT_EQ(out[18], 2);  // one colour: minimum code size 2
}

// Index 255 still fills the index byte, but the packed byte holds only the disposal, without the
// transparency flag.
TEST(GifFrameWriter, TransparentIndex255CarriesNoFlag) {
  TSaveInfo info;
  TFrameInfo frame = Frame(1, 1, {0}, 256);
  frame.iiTransparent = true;
  frame.iiTransparentColorIndex = 255;
  info.siFrames.push_back(std::move(frame));
  std::vector<uint8_t> out;
  ASSERT_TRUE(WriteGifFrames(out, info));
  EXPECT_EQ(out[3], dtDoNothing << 2);
  EXPECT_EQ(out[6], 255);
}

// Packed low bits first, the codes give bits 0,0,1 | 1,0,0 | 1,0,1. The first eight make 0x4C and
// the end code's top bit spills into 0x01, after code size 2 and sub-block length 2.
TEST(GifFrameWriter, OnePixelIsClearIndexEnd) {
  TSaveInfo info;
  info.siFrames.push_back(Frame(1, 1, {1}, 4));
  std::vector<uint8_t> out;
  ASSERT_TRUE(WriteGifFrames(out, info));
  // Code size 2: clear 4, index 1, end 5, three bits each, low bits first.
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + 18, out.end()), (std::vector<uint8_t>{2, 2, 0x4C, 0x01, 0}));
}

// The size is the smallest n of at least 2 with 2^n >= colours: 5 colours need 3 bits, 17 need 5,
// 129 need 8.
TEST(GifFrameWriter, MinimumCodeSizeByColours) {
  const std::pair<int, int> cases[] = {{1, 2}, {2, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {16, 4},
                                       {17, 5}, {33, 6}, {64, 6}, {65, 7}, {128, 7}, {129, 8}, {256, 8}};
  for (const auto& [colours, size] : cases) EXPECT_EQ(GifMinimumCodeSize(colours), size) << colours;
}

// The cases are a zero width, a width above the 16-bit descriptor field, and more than 256
// colours.
TEST(GifFrameWriter, RefusesFramesTheirDescriptionCannotCarry) {
  struct TCase {
    TFrameInfo frame;
    TGIFError error;
  };
  TCase cases[] = {
      {Frame(2, 1, {0, 4}, 4), geIndexOutOfBounds},  // index 4 needs code size 3
      {Frame(2, 2, {0, 1}, 4), geInternal},          // data shorter than the frame
      {Frame(0, 1, {}, 4), geFileFormat},
      {Frame(70000, 1, std::vector<uint8_t>(70000), 4), geFileFormat},
      {Frame(1, 1, {0}, 257), geTooManyColors},
  };
  // Not const, so each frame can be moved into its own TSaveInfo.
  for (TCase& c : cases) {
    TSaveInfo info;
    info.siFrames.push_back(std::move(c.frame));
    std::vector<uint8_t> out;
    EXPECT_FALSE(WriteGifFrames(out, info));
    EXPECT_EQ(GifError, c.error);
    EXPECT_TRUE(out.empty());
  }
}
