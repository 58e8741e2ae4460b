// GIF files read for image parts: screen, frames, looping and bad bytes.

#include "core/GifReader.h"
#include "core/GifReaderThread.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Img.h"
#include "support/GifBuilder.h"

namespace {

// Frames report these entries with alpha 0xFF added, so 0xFF0000 reads back as 0xFFFF0000.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// The file is built fresh for each call. A refused file gives an empty optional.
std::optional<TGifFile> Read(const TGifBuild& build) {
  const std::vector<std::uint8_t> bytes = BuildGif(build);
  return ReadGif(bytes.data(), bytes.size());
}

TGifBuild OneFrame(int width, int height) {
  TGifBuild build;
  build.Width = width;
  build.Height = height;
  build.Palette = kPalette;
  build.Frames.push_back(SolidGifFrame(0, 0, width, height, 1));
  return build;
}

// A 3 x 1 frame of those palette indices, index 3 the transparent one.
std::optional<TGifFile> ReadTransparentRow(const std::vector<std::uint8_t>& indices) {
  // Transparency is carried only by a graphic control extension, so Control has to be set for
  // Transparent to reach the file.
  TGifBuild build = OneFrame(3, 1);
  TGifBuildFrame& frame = build.Frames[0];
  frame.Indices = indices;
  frame.Control = true;
  frame.Transparent = 3;
  return Read(build);
}

struct TLoopCase {
  const char* name;
  std::vector<TGifBuild::TApplication> applications;
  int expected;
};

// The count comes only from a NETSCAPE2.0 or ANIMEXTS1.0 application block; with none it is -1.
// Other applications are passed over, the first looping block wins, counts above 255 are capped at
// 255, and a sub-block that is not a looping one leaves -1.
TEST(GifReader, LoopCountOnlyFromTheLoopingBlock) {
  const TLoopCase cases[] = {
      {"none", {}, -1},
      {"netscape 0", {{"NETSCAPE2.0", 0}}, 0},
      {"netscape 7", {{"NETSCAPE2.0", 7}}, 7},
      // The whole count, not its low byte (300 & 255 would be 44).
      {"netscape 300 is capped", {{"NETSCAPE2.0", 300}}, 255},
      {"animexts", {{"ANIMEXTS1.0", 5}}, 5},
      {"another application first", {{"XMP DataXMP", 9}, {"NETSCAPE2.0", 3}}, 3},
      {"another application only", {{"XMP DataXMP", 9}}, -1},
      {"first looping block wins", {{"NETSCAPE2.0", 2}, {"NETSCAPE2.0", 8}}, 2},
      {"a non-looping sub-block", {{"NETSCAPE2.0", -1}}, -1},
  };
  // Each case builds a fresh 2 x 2 file, so only the application blocks differ.
  for (const TLoopCase& c : cases) {
    TGifBuild build = OneFrame(2, 2);
    build.Applications = c.applications;
    const auto gif = Read(build);
    ASSERT_TRUE(gif) << c.name;
    EXPECT_EQ(gif->LoopCount, c.expected) << c.name;
  }
}

// A control extension applies only to the frame right after it. The first frame, with none, has
// HasControl false and Transparent -1. Disposal 2 reads back as TGifDisposal::Background.
TEST(GifReader, ControlExtensionBelongsToItsFrame) {
  TGifBuild build = OneFrame(2, 2);
  TGifBuildFrame second = SolidGifFrame(0, 0, 2, 2, 2);
  second.Control = true;
  second.Delay = 7;
  second.Disposal = 2;
  second.Transparent = 3;
  build.Frames.push_back(second);
  const auto gif = Read(build);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->Frames.size(), 2u);
  EXPECT_FALSE(gif->Frames[0].HasControl);
  EXPECT_EQ(gif->Frames[0].Transparent, -1);
  EXPECT_TRUE(gif->Frames[1].HasControl);
  EXPECT_EQ(gif->Frames[1].Delay, 7);
  EXPECT_EQ(gif->Frames[1].Disposal, TGifDisposal::Background);
  EXPECT_EQ(gif->Frames[1].Transparent, 3);
  EXPECT_EQ(gif->Frames[1].Colours[0], 0xFFFF0000u);
  EXPECT_EQ(gif->Frames[1].Colours[2], 0xFF0000FFu);
}

// A screen width of 12000 is cut to 10000. The frame at left 9998 keeps 10000 - 9998 = 2 columns.
// Of its 4 rows starting at row 1, only rows 1 and 2 fit the 3-row screen, so RowY lists just
// those.
TEST(GifReader, ScreenIsLimitedAndFramesAreClipped) {
  TGifBuild build;
  build.Width = 12000;
  build.Height = 3;
  build.Palette = kPalette;
  build.Frames.push_back(SolidGifFrame(9998, 1, 2000, 4, 1));
  const auto gif = Read(build);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->Width, 10000);
  EXPECT_EQ(gif->Height, 3);
  const TGifFrame& frame = gif->Frames[0];
  EXPECT_EQ(frame.Left, 9998);
  EXPECT_EQ(frame.ClippedWidth, 2);
  EXPECT_EQ(frame.RowY, (std::vector<std::int32_t>{1, 2}));
}

// Frames past kMaxGifFrames are dropped, but the file is still read.
TEST(GifReader, FramesStopAtTheLimit) {
  TGifBuild build = OneFrame(1, 1);
  build.Frames.assign(kMaxGifFrames + 5, SolidGifFrame(0, 0, 1, 1, 0));
  const auto gif = Read(build);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->Frames.size(), kMaxGifFrames);
}

// Row y holds index y and palette entry y is the value y, so a pixel of 0xFF000000 | y proves that
// row y landed at y. With 11 rows every interlace pass has rows: 0 and 8; 4; 2, 6 and 10; then the
// odd rows.
TEST(GifReader, InterlacedRowsLandInPlace) {
  TGifBuild build;
  build.Width = 1;
  build.Height = 11;
  build.Palette = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  TGifBuildFrame frame = SolidGifFrame(0, 0, 1, 11, 0);
  for (int y = 0; y < 11; ++y) frame.Indices[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(y);
  frame.Interlaced = true;
  build.Frames.push_back(frame);
  const auto gif = Read(build);
  ASSERT_TRUE(gif);
  TImg canvas(1, 11);
  ComposeGifFrame(gif->Frames[0], canvas);
  for (int y = 0; y < 11; ++y) EXPECT_EQ(canvas.Pixels[y], 0xFF000000u | static_cast<std::uint32_t>(y)) << "row " << y;
}

// Index 1 writes green and index 2 blue, while index 3, the transparent one, leaves the canvas
// colour in place.
TEST(GifReader, ComposeLeavesTransparentIndexAlone) {
  const auto gif = ReadTransparentRow({1, 3, 2});
  ASSERT_TRUE(gif);
  TImg canvas(3, 1);
  canvas.Fill(0xFF123456u);
  ComposeGifFrame(gif->Frames[0], canvas);
  EXPECT_EQ(canvas.Pixels[0], 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixels[1], 0xFF123456u);
  EXPECT_EQ(canvas.Pixels[2], 0xFF0000FFu);
}

// The result is true only when some written pixel differs from what was there. {1,1,2} repaints
// the same colours, {3,3,3} and {1,3,2} write nothing new, while {0,3,2} puts red over green and
// {1,1,1} puts green over blue.
TEST(GifReader, ComposeTellsWhetherAPixelChanged) {
  // The canvas is green, transparent-index pixel, blue before each frame;
  // index 3 is the transparent one.
  struct TCase {
    std::vector<std::uint8_t> indices;
    bool changed;
  };
  for (const TCase& c : {TCase{{1, 1, 2}, false}, TCase{{3, 3, 3}, false}, TCase{{1, 3, 2}, false},
                         TCase{{0, 3, 2}, true}, TCase{{1, 1, 1}, true}}) {
    const auto gif = ReadTransparentRow(c.indices);
    ASSERT_TRUE(gif);
    TImg canvas(3, 1);
    canvas.Pixels[0] = 0xFF00FF00u;
    canvas.Pixels[1] = 0xFF00FF00u;
    canvas.Pixels[2] = 0xFF0000FFu;
    EXPECT_EQ(ComposeGifFrame(gif->Frames[0], canvas), c.changed)
        << int{c.indices[0]} << int{c.indices[1]} << int{c.indices[2]};
  }
}

// Byte 10 is the screen descriptor's packed byte. Its low three bits n give a table of 3 << (n +
// 1) bytes, so n = 1 means 12 bytes for four colours. The table starts at offset 13, after the
// 6-byte header and the 7-byte descriptor. Clearing bit 7 drops the global-table flag to match the
// removed bytes.
TEST(GifReader, FrameWithoutColourTableIsMarked) {
  // giflib writes no GIF without a colour table: the global one is cut out.
  std::vector<std::uint8_t> bytes = BuildGif(OneFrame(1, 1));
  const std::size_t table = 3u << ((bytes[10] & 7) + 1);
  bytes[10] &= 0x7F;
  bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + static_cast<std::ptrdiff_t>(table));
  const auto gif = ReadGif(bytes.data(), bytes.size());
  ASSERT_TRUE(gif);
  EXPECT_FALSE(gif->Frames[0].HasPalette);
  EXPECT_TRUE(Read(OneFrame(1, 1))->Frames[0].HasPalette);
}

// Refused inputs: empty input, a bare signature, a wrong signature, and a file cut in half. A path
// that does not exist gives an empty result from ReadGifFile.
TEST(GifReader, BadBytesAreRefused) {
  const std::vector<std::uint8_t> good = BuildGif(OneFrame(4, 4));
  std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {'G', 'I', 'F'},
      {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},
      std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
  };
  for (const auto& bytes : bad) EXPECT_FALSE(ReadGif(bytes.data(), bytes.size())) << bytes.size() << " bytes";
  EXPECT_FALSE(ReadGifFile("/nonexistent/none.gif"));
}

// Three frames of distinct pictures, the middle one interlaced.
TGifBuild ThreeFrames() {
  // The middle frame is 2 x 5 at column 1 and cycles indexes 0 to 3. It has a control extension
  // with delay 9 and is interlaced, so a reader that skips it must still follow its interlaced
  // data.
  TGifBuild build = OneFrame(3, 5);
  TGifBuildFrame middle = SolidGifFrame(1, 0, 2, 5, 2);
  for (std::size_t k = 0; k < middle.Indices.size(); ++k) middle.Indices[k] = static_cast<std::uint8_t>(k % 4);
  middle.Interlaced = true;
  middle.Control = true;
  middle.Delay = 9;
  build.Frames.push_back(middle);
  build.Frames.push_back(SolidGifFrame(0, 4, 3, 1, 3));
  return build;
}

// CountGifFrames only follows block lengths. A file cut inside a frame counts as 0, not as the
// frames before the cut. The fourth frame, framed properly but short of pixels, is still counted,
// while ReadGif refuses the whole file.
TEST(GifReader, CountWalksTheBlocksWithoutDecoding) {
  const std::vector<std::uint8_t> good = BuildGif(ThreeFrames());
  struct TCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t expected;
  };
  const TCase cases[] = {
      {"three frames", good, 3},
      {"not a GIF", {'G', 'I', 'F'}, 0},
      {"cut in a frame", std::vector<std::uint8_t>(good.begin(), good.end() - 8), 0},
      // Well framed but short of pixels: only decoding finds that out.
      {"short last frame", BuildGifWithShortLastFrame(ThreeFrames()), 4},
  };
  for (const TCase& c : cases) EXPECT_EQ(CountGifFrames(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
  const std::vector<std::uint8_t> shortLast = BuildGifWithShortLastFrame(ThreeFrames());
  EXPECT_FALSE(ReadGif(shortLast.data(), shortLast.size()));
}

TEST(GifReader, ReadAheadGivesTheFramesAfterThoseSkipped) {
  TGifBuild build = ThreeFrames();
  build.Applications = {{"NETSCAPE2.0", 3}};
  const std::vector<std::uint8_t> bytes = BuildGif(build);
  const auto whole = ReadGif(bytes.data(), bytes.size());
  ASSERT_TRUE(whole);
  // The third argument skips that many leading frames. FrameCount and LoopCount still describe the
  // whole file (3 frames, loop 3), while Take hands out frames 1 and 2 in order and then an empty
  // optional, with Failed false.
  TGifReadAhead ahead(bytes.data(), bytes.size(), 1);
  EXPECT_EQ(ahead.FrameCount(), 3u);
  EXPECT_EQ(ahead.LoopCount(), 3);
  for (std::size_t i = 1; i < whole->Frames.size(); ++i) {
    const std::optional<TGifFrame> frame = ahead.Take();
    ASSERT_TRUE(frame) << i;
    const TGifFrame& expected = whole->Frames[i];
    EXPECT_EQ(frame->Left, expected.Left) << i;
    EXPECT_EQ(frame->RowY, expected.RowY) << i;
    EXPECT_EQ(frame->Indices, expected.Indices) << i;
    EXPECT_EQ(frame->Colours, expected.Colours) << i;
    EXPECT_EQ(frame->Delay, expected.Delay) << i;
  }
  EXPECT_FALSE(ahead.Take());
  EXPECT_FALSE(ahead.Failed());
}

// Decoding stops at the short fourth frame. The three good frames are still handed out before Take
// gives nothing and Failed turns true.
TEST(GifReader, ReadAheadTellsAFailureAfterTheGoodFrames) {
  const std::vector<std::uint8_t> bytes = BuildGifWithShortLastFrame(ThreeFrames());
  TGifReadAhead ahead(bytes.data(), bytes.size(), 0);
  // The walk takes the short frame; only its decoding fails.
  EXPECT_EQ(ahead.FrameCount(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ahead.Take()) << i;
  EXPECT_FALSE(ahead.Take());
  EXPECT_TRUE(ahead.Failed());
  const std::vector<std::uint8_t> good = BuildGif(ThreeFrames());
  const std::vector<std::uint8_t> cut(good.begin(), good.end() - 8);
  const std::uint8_t none[] = {'x'};
  // A file cut inside a frame and a single stray byte both give no frames, and Failed is true.
  for (const std::span<const std::uint8_t> bad : {std::span<const std::uint8_t>(cut), std::span<const std::uint8_t>(none)}) {
    TGifReadAhead nothing(bad.data(), bad.size(), 0);
    EXPECT_EQ(nothing.FrameCount(), 0u) << bad.size();
    EXPECT_FALSE(nothing.Take()) << bad.size();
    EXPECT_TRUE(nothing.Failed()) << bad.size();
  }
}

// Many writers leave out the trailer byte, and a copy may lose it: every
// frame is still whole, so the file reads as if it were there.
TEST(GifReader, FileWithoutTrailerKeepsEveryFrame) {
  // Dropping the final 0x3B must change nothing: the frame rows and indexes, CountGifFrames and
  // the read-ahead all match the full file, and Failed stays false.
  const std::vector<std::uint8_t> good = BuildGif(ThreeFrames());
  ASSERT_EQ(good.back(), 0x3B);
  const std::vector<std::uint8_t> bytes(good.begin(), good.end() - 1);
  const auto whole = ReadGif(good.data(), good.size());
  const auto gif = ReadGif(bytes.data(), bytes.size());
  ASSERT_TRUE(whole);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->Frames.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(gif->Frames[i].RowY, whole->Frames[i].RowY) << i;
    EXPECT_EQ(gif->Frames[i].Indices, whole->Frames[i].Indices) << i;
  }
  EXPECT_EQ(CountGifFrames(bytes.data(), bytes.size()), 3u);
  TGifReadAhead ahead(bytes.data(), bytes.size(), 1);
  EXPECT_EQ(ahead.FrameCount(), 3u);
  for (int i = 1; i < 3; ++i) EXPECT_TRUE(ahead.Take()) << i;
  EXPECT_FALSE(ahead.Take());
  EXPECT_FALSE(ahead.Failed());
}

// A worker stopped while frames wait for room ends without a hang.
TEST(GifReader, ReadAheadLeftEarlyStopsItsWorker) {
  // Twelve 2000 x 2000 frames give the worker frames still to hand over when ahead goes out of
  // scope after a single Take. The test passes only if that destruction returns.
  TGifBuild build = OneFrame(2000, 2000);
  build.Frames.assign(12, SolidGifFrame(0, 0, 2000, 2000, 1));
  const std::vector<std::uint8_t> bytes = BuildGif(build);
  TGifReadAhead ahead(bytes.data(), bytes.size(), 0);
  EXPECT_TRUE(ahead.Take());
}

}  // namespace
