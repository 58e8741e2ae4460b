// GIF animations and recorded frames loaded into image parts.

#include "parts/ImageAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GifReader.h"
#include "core/Img.h"
#include "model/ObjPageState.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "support/GifBuilder.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// Palette: 0 red, 1 green, 2 blue, 3 white.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Each case builds a GIF in memory, writes it to a file in the temporary folder and loads it into
// the one image part made in SetUp. The pages it produces are then read back through Pixel or as
// the part's streams, which are named "r/img!n" for page n.
class AnimatedImage : public ::testing::Test, protected TOnePartBoard<TImageObjData> {
 protected:
  void SetUp() override {
    MakePart("img", kKindImage);
  }
  int Load(const TGifBuild& build) {
    const std::string path = dir.File("a.gif");
    const std::vector<std::uint8_t> bytes = BuildGif(build);
    // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadAnimatedImage opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    // The result is the number of frames loaded, for example 3 for a three-frame GIF, and 0 when
    // the load fails.
    return LoadAnimatedImage(part, path);
  }
  // Pixel is read row-major from the frame's picture. The sentinel is returned when the frame has
  // no picture or no pixels, so a missing frame fails the comparison instead of indexing an empty
  // buffer.
  std::uint32_t Pixel(int frame, int x, int y) {
    const std::unique_ptr<TImg> picture = data->FramePicture(frame);
    return picture && picture->HasPixels() ? picture->Pixels[y * picture->Width + x] : 0xDEADBEEF;
  }

  TRecordingDesktop desktop;
  TTempDir dir;
};

// Screen gives only the logical screen and the four-colour palette; each case adds its own frames.
TGifBuild Screen(int w, int h) {
  TGifBuild build;
  build.Width = w;
  build.Height = h;
  build.Palette = kPalette;
  return build;
}

// A delay of 7 gives a page time of 70. A delay of 0 and a frame with no control block both give
// 100. GetMouseMode is 4 after a load of several frames, while SingleFrameKeepsTheMouseMode shows
// that one frame leaves the mode alone.
TEST_F(AnimatedImage, FrameTimesFromTheirDelays) {
  TGifBuild build = Screen(2, 2);
  TGifBuildFrame zero = SolidGifFrame(0, 0, 2, 2, 0);
  zero.Control = true;
  zero.Delay = 0;
  TGifBuildFrame seven = SolidGifFrame(0, 0, 2, 2, 1);
  seven.Control = true;
  seven.Delay = 7;
  build.Frames = {zero, seven, SolidGifFrame(0, 0, 2, 2, 2)};
  ASSERT_EQ(Load(build), 3);
  EXPECT_EQ(part->GetPageTime(0), 100);
  EXPECT_EQ(part->GetPageTime(1), 70);
  EXPECT_EQ(part->GetPageTime(2), 100);
  EXPECT_EQ(part->GetMouseMode(), 4);
  // Palette entries come back opaque: palette red 0xFF0000 is read as 0xFFFF0000.
  EXPECT_EQ(Pixel(0, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(2, 1, 0), 0xFF0000FFu);
}

// The second frame fills the screen green and has disposal 2, so the screen is cleared after it.
// The third frame then draws blue only at x = 1, which leaves x = 0 fully transparent (0).
TEST_F(AnimatedImage, RestoreToBackgroundClearsTheCanvas) {
  TGifBuild build = Screen(2, 1);
  TGifBuildFrame second = SolidGifFrame(0, 0, 2, 1, 1);
  second.Control = true;
  second.Disposal = 2;
  build.Frames = {SolidGifFrame(0, 0, 2, 1, 0), second, SolidGifFrame(1, 0, 1, 1, 2)};
  ASSERT_EQ(Load(build), 3);
  EXPECT_EQ(Pixel(2, 0, 0), 0u);  // not frame 2's green
  EXPECT_EQ(Pixel(2, 1, 0), 0xFF0000FFu);
}

// The over frame has indices {3, 1} with 3 transparent, so its page shows red then green. Disposal
// 3 puts the screen back to red red, and the last frame draws blue at x = 0 only, which gives blue
// then red.
TEST_F(AnimatedImage, RestoreToPreviousAndTransparency) {
  TGifBuild build = Screen(2, 1);
  TGifBuildFrame over = SolidGifFrame(0, 0, 2, 1, 1);
  over.Indices = {3, 1};
  over.Control = true;
  over.Transparent = 3;
  over.Disposal = 3;
  build.Frames = {SolidGifFrame(0, 0, 2, 1, 0), over, SolidGifFrame(0, 0, 1, 1, 2)};
  ASSERT_EQ(Load(build), 3);
  // The transparent pixel lets frame 1 show through.
  EXPECT_EQ(Pixel(1, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 1, 0), 0xFF00FF00u);
  // Frame 3 is drawn over frame 1 again.
  EXPECT_EQ(Pixel(2, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(2, 1, 0), 0xFFFF0000u);
}

// A frame is stored empty when its composed page equals the page before it. Frame 1 leaves red
// red, so it is empty. Frame 3 rebuilds red green on the cleared screen, which matches page 2, so
// it is also empty. Pages 2 and 4 change pixels and keep bytes.
TEST_F(AnimatedImage, RepeatedPicturesAreStoredEmpty) {
  TGifBuild build = Screen(2, 1);
  // Frame 1 redraws a red pixel over red; frame 2 changes one pixel and
  // clears the screen after it; frame 3 draws frame 2's picture again on the
  // clear screen; frame 4 changes a pixel of it.
  TGifBuildFrame changed = SolidGifFrame(1, 0, 1, 1, 1);
  changed.Control = true;
  changed.Disposal = 2;
  TGifBuildFrame again = SolidGifFrame(0, 0, 2, 1, 0);
  again.Indices = {0, 1};
  build.Frames = {SolidGifFrame(0, 0, 2, 1, 0), SolidGifFrame(0, 0, 1, 1, 0), changed, again,
                  SolidGifFrame(0, 0, 1, 1, 2)};
  ASSERT_EQ(Load(build), 5);
  TPFile& file = *root->GetPFile();
  EXPECT_TRUE(StreamBytes(file, "r/img!1").empty());
  EXPECT_FALSE(StreamBytes(file, "r/img!2").empty());
  EXPECT_TRUE(StreamBytes(file, "r/img!3").empty());
  EXPECT_FALSE(StreamBytes(file, "r/img!4").empty());
  struct TCase {
    int frame;
    std::uint32_t left, right;
  };
  for (const TCase c : {TCase{1, kRed, kRed}, TCase{2, kRed, kGreen}, TCase{3, kRed, kGreen}, TCase{4, kBlue, kGreen}}) {
    EXPECT_EQ(Pixel(c.frame, 0, 0), c.left) << c.frame;
    EXPECT_EQ(Pixel(c.frame, 1, 0), c.right) << c.frame;
  }
}

// Mouse mode 2 is set before the load so the check can show that a single frame does not switch
// it. The part takes the 3 x 2 screen size.
TEST_F(AnimatedImage, SingleFrameKeepsTheMouseMode) {
  part->SetMouseMode(2, nullptr);
  ASSERT_EQ(Load([] {
              TGifBuild b = Screen(3, 2);
              b.Frames = {SolidGifFrame(0, 0, 3, 2, 0)};
              return b;
            }()),
            1);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(part->GetMouseMode(), 2);
  EXPECT_EQ(part->Width, 3);
  EXPECT_EQ(part->Height, 2);
}

// The 12000-pixel screen gives a part 10000 wide. Column 9999 is still green, so the screen is cut
// at that width, not scaled.
TEST_F(AnimatedImage, WideScreenIsCut) {
  TGifBuild build = Screen(12000, 1);
  build.Frames = {SolidGifFrame(0, 0, 12000, 1, 1)};
  ASSERT_EQ(Load(build), 1);
  EXPECT_EQ(part->Width, 10000);
  EXPECT_EQ(Pixel(0, 9999, 0), 0xFF00FF00u);
}

// AnimCount is set to 9 before each load so each check sees a value the loader wrote. A loop of
// 300 gives 255.
TEST_F(AnimatedImage, LoopCountFromTheLoopingBlock) {
  struct TCase {
    int loop;
    int expected;
  };
  for (const TCase c : {TCase{0, 0}, TCase{3, 3}, TCase{300, 255}}) {
    part->AnimCount = 9;
    TGifBuild build = Screen(1, 1);
    build.Applications = {{"NETSCAPE2.0", c.loop}};
    build.Frames = {SolidGifFrame(0, 0, 1, 1, 0), SolidGifFrame(0, 0, 1, 1, 1)};
    Load(build);
    EXPECT_EQ(part->AnimCount, c.expected) << c.loop;
    while (part->PageCount() > 1) part->DeletePage(part->PageCount() - 1, nullptr);
  }
}

// The file begins with the GIF89a text but is not a real GIF. The load returns 0 and Width stays
// 5. A path that does not exist also returns 0.
TEST_F(AnimatedImage, NotAGifLeavesThePart) {
  const std::string path = dir.File("bad.gif");
  std::ofstream(path) << "GIF89a but not really";
  part->Width = 5;
  EXPECT_EQ(LoadAnimatedImage(part, path), 0);
  EXPECT_EQ(part->Width, 5);
  EXPECT_EQ(LoadAnimatedImage(part, dir.File("missing.gif")), 0);
}

// FNV-1a of a stream's bytes: the page streams of a fixture are held to
// what the loader wrote when these figures were taken.
std::uint64_t Digest(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // With no bytes, h keeps its starting value, which is why kEmpty below equals that constant.
  for (const std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Index k of a w x h pattern, the transparent index 7 every fifth pixel.
TGifBuildFrame Pattern(int left, int top, int w, int h, int seed) {
  TGifBuildFrame frame = SolidGifFrame(left, top, w, h, 0);
  // For example, with seed 1, k = 0 gives index 1 and k = 4 gives the transparent 7. Every other
  // index stays in 0..6.
  for (int k = 0; k < w * h; ++k) frame.Indices[k] = static_cast<std::uint8_t>(k % 5 == 4 ? 7 : (k * 3 + seed) % 7);
  return frame;
}

// Every stream that is not empty holds the whole 37 x 23 screen as 4-byte pixels: 37 * 23 * 4 =
// 3404. Pages 2 and 4 are the same and redrawn frames, so they are empty.
TEST_F(AnimatedImage, StoredPagesKeepTheirBytes) {
  TGifBuild build;
  build.Width = 37;
  build.Height = 23;
  for (std::uint32_t j = 0; j < 8; ++j) build.Palette.push_back(0x102030 * (j + 1));
  TGifBuildFrame screen = Pattern(0, 0, 37, 23, 1);
  TGifBuildFrame over = Pattern(5, 4, 10, 8, 2);
  over.Control = true;
  over.Transparent = 7;
  over.Delay = 3;
  over.Disposal = 1;
  TGifBuildFrame same = over;  // redraws what is there: stored empty
  TGifBuildFrame restored = Pattern(20, 10, 12, 9, 3);
  restored.LocalPalette = {0xAA0000, 0x00BB00, 0x0000CC, 0xDDDDDD, 0x111111, 0x222222, 0x333333, 0x444444};
  restored.Control = true;
  restored.Disposal = 3;
  TGifBuildFrame redrawn = restored;  // after the restore, the same picture again: empty
  redrawn.Disposal = 0;
  // At (30, 15) with size 10 x 10, this frame runs past the 37 x 23 screen on the right and at the
  // bottom.
  TGifBuildFrame clipped = Pattern(30, 15, 10, 10, 4);
  clipped.Interlaced = true;
  clipped.Control = true;
  clipped.Transparent = 7;
  clipped.Disposal = 2;
  TGifBuildFrame small = Pattern(2, 2, 3, 3, 5);
  TGifBuildFrame whole = Pattern(0, 0, 37, 23, 6);
  build.Frames = {screen, over, same, restored, redrawn, clipped, small, whole};
  ASSERT_EQ(Load(build), 8);
  // A screen one pixel wide gives a part two pixels wide.
  TObj* thin = new TObj(root.get(), "thin", kKindImage, 0);
  TGifBuild narrow = Screen(1, 3);
  narrow.Frames = {SolidGifFrame(0, 0, 1, 3, 0), SolidGifFrame(0, 1, 1, 1, 1), SolidGifFrame(0, 1, 1, 1, 1)};
  const std::string path = dir.File("thin.gif");
  const std::vector<std::uint8_t> bytes = BuildGif(narrow);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The third frame of the thin GIF repeats the second, so r/thin!2 is empty. Each of the other
  // thin pages holds 2 * 3 * 4 = 24 bytes.
  ASSERT_EQ(LoadAnimatedImage(thin, path), 3);
  EXPECT_EQ(thin->Width, 2);

  struct TCase {
    const char* stream;
    std::size_t size;
    std::uint64_t digest;
  };
  constexpr std::uint64_t kEmpty = 0xcbf29ce484222325ull;  // no bytes
  const TCase cases[] = {
      {"r/img!0", 3404, 0x1baa3582c260a0c3}, {"r/img!1", 3404, 0x179a458db7c10954},
      {"r/img!2", 0, kEmpty},                {"r/img!3", 3404, 0xcd7daff3cfb55208},
      {"r/img!4", 0, kEmpty},                {"r/img!5", 3404, 0x9f446eec1fcd33c8},
      {"r/img!6", 3404, 0xff4d3135f690bb41}, {"r/img!7", 3404, 0xb39eb8dd6e087d93},
      {"r/thin!0", 24, 0xd698baa1c95e52c7},  {"r/thin!1", 24, 0x07fcd339d7596ba9},
      {"r/thin!2", 0, kEmpty},
  };
  TPFile& file = *root->GetPFile();
  for (const TCase& c : cases) {
    const std::vector<std::uint8_t> stored = StreamBytes(file, c.stream);
    EXPECT_EQ(stored.size(), c.size) << c.stream;
    // On a mismatch the actual digest is printed in hex next to the stream name.
    EXPECT_EQ(Digest(stored), c.digest) << c.stream << " 0x" << std::hex << Digest(stored);
  }
}

// A frame that redraws a corner of a 64 x 64 screen (four 4 KB blocks of
// pixels) costs its page one block of its own; the other three are the
// first page's.
TEST_F(AnimatedImage, PagesShareTheBlocksAFrameLeavesAlone) {
  // A row of the 64-wide screen is 256 bytes, so a 4 KB block holds 16 rows. The 2 x 2 frame at
  // (60, 0) lies within rows 0 and 1, so it touches only the first block.
  TGifBuild build = Screen(64, 64);
  build.Frames = {SolidGifFrame(0, 0, 64, 64, 0), SolidGifFrame(60, 0, 2, 2, 1)};
  ASSERT_EQ(Load(build), 2);
  TPFile& file = *root->GetPFile();
  EXPECT_EQ(file.SharedBlocks.size(), 3u);
  EXPECT_EQ(Pixel(0, 60, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 60, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(1, 59, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 0, 63), 0xFFFF0000u);
  // Drawing on the second page leaves the first as it was.
  TImg dot(64, 64);
  dot.Fill(0xFF0000FFu);
  data->SetFrameImage(1, &dot, nullptr);
  EXPECT_EQ(Pixel(0, 0, 63), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 0, 63), 0xFF0000FFu);
}

// Frames over many blocks of a larger screen, neighbouring rows sharing a
// block, interlaced and see-through ones among them: every page holds the
// screen as the frames so far compose it.
TEST_F(AnimatedImage, PagesOfALargeScreenHoldTheComposedScreen) {
  // Each page is checked against a canvas that ComposeGifFrame advances one frame at a time from
  // the parsed bytes. The canvas is never reset, so page n must equal frames 0..n composed in
  // order.
  TGifBuild build = Screen(200, 150);
  build.Palette = {0x102030, 0x204060, 0x306090, 0x4080C0, 0x50A0F0, 0x60C020, 0x70E050, 0x801080};
  TGifBuildFrame ball = Pattern(7, 3, 96, 96, 2);
  TGifBuildFrame seeThrough = Pattern(150, 100, 50, 50, 3);
  seeThrough.Transparent = 7;
  seeThrough.Control = true;
  TGifBuildFrame interlaced = Pattern(33, 41, 120, 13, 4);
  interlaced.Interlaced = true;
  TGifBuildFrame oneRow = Pattern(0, 149, 200, 1, 5);
  build.Frames = {Pattern(0, 0, 200, 150, 1), ball, seeThrough, interlaced, oneRow};
  ASSERT_EQ(Load(build), 5);
  const std::vector<std::uint8_t> bytes = BuildGif(build);
  const std::optional<TGifFile> gif = ReadGif(bytes.data(), bytes.size());
  ASSERT_TRUE(gif);
  TImg canvas(200, 150);
  for (int page = 0; page < 5; ++page) {
    ComposeGifFrame(gif->Frames[static_cast<std::size_t>(page)], canvas);
    std::unique_ptr<TImg> stored = data->FramePicture(page);
    ASSERT_TRUE(stored && stored->HasPixels());
    EXPECT_TRUE(std::equal(canvas.Pixels, canvas.Pixels + 200 * 150, stored->Pixels)) << "page " << page;
  }
}

// The last frame fails only when decoded, after the frames before it were
// composed and stored.
TEST_F(AnimatedImage, FileFailingHalfwayLeavesThePart) {
  TGifBuild build = Screen(2, 2);
  build.Frames = {SolidGifFrame(0, 0, 2, 2, 0), SolidGifFrame(0, 0, 2, 2, 1)};
  const std::vector<std::uint8_t> bytes = BuildGifWithShortLastFrame(build);
  const std::string path = dir.File("short.gif");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Size 6 x 4 and mouse mode 2 are set first, so the checks below can show that the failed load
  // left them as they were.
  part->SetSize(6, 4, nullptr);
  part->SetMouseMode(2, nullptr);
  TPFile& file = *root->GetPFile();
  const std::vector<std::uint8_t> before = StreamBytes(file, "r/img!0");
  EXPECT_EQ(LoadAnimatedImage(part, path), 0);
  EXPECT_EQ(part->Width, 6);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(part->GetMouseMode(), 2);
  EXPECT_EQ(StreamBytes(file, "r/img!0"), before);
  // Nothing the load wrote is left holding bytes.
  std::size_t held = 0;
  // rfind with position 0 is a prefix test. It sums the sizes of every "r/img!" stream other than
  // page 0.
  for (const auto& [name, list] : file.Streams)
    if (name.rfind("r/img!", 0) == 0 && name != "r/img!0") held += static_cast<std::size_t>(list->Size());
  EXPECT_EQ(held, 0u);
}

// This makes a control root with a second page, and an image part "cam" placed on all its pages at
// 640 x 480. Recorded frames are stored as compact streams "r/cam!rec<k>".
class RecordedFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    root->InsertPage(1, "", -1);
    part = new TObj(root.get(), "cam", kKindImage, 0);
    part->PlaceOnAllPages();
    part->SetSize(640, 480, nullptr);
    data = part->GetTypeData<TImageObjData>();
    file = root->GetPFile();
    sim.StepCount = 420;
  }
  void Record(int k, int w, int h, std::uint32_t colour) {
    // Frames are stored compact at quality 90.
    PutBytes(*file, "r/cam!rec" + std::to_string(k), CompactBytes(Solid(w, h, colour), 90));
  }

  TFileM fileM{64};
  TRecordingDesktop desktop;
  TSimMainF sim;
  std::unique_ptr<TObj> root;
  TObj* part = nullptr;
  TImageObjData* data = nullptr;
  TPFile* file = nullptr;
};

TEST_F(RecordedFrames, SmallerFramesKeepThePartsSizeOnTheBoard) {
  Record(0, 320, 240, kRed);
  Record(1, 320, 240, kGreen);
  Record(2, 320, 240, kBlue);
  // These bytes are captured before the load so they can be compared with the moved stream
  // "r/cam!1".
  const std::vector<std::uint8_t> movedBytes = StreamBytes(*file, "r/cam!rec1");
  // A frame size is packed as height * 65536 + width; here height 240 and width 320.
  const std::int32_t size = 240 * 65536 + 320;
  // The times 0, 5 and 400 map to the page times 50, 1000 and 200 checked below.
  data->LoadRecordedFrames({0, 5, 400}, {size, size, size}, nullptr);
  // The part takes the 320 x 240 frame size, and scale 2 keeps it covering its former 640 x 480 on
  // the board.
  EXPECT_EQ(part->Width, 320);
  EXPECT_EQ(part->Height, 240);
  EXPECT_DOUBLE_EQ(part->ScaleX, 2);
  EXPECT_DOUBLE_EQ(part->ScaleY, 2);
  // On the parent's other page too.
  EXPECT_DOUBLE_EQ(part->GetPageState(1)->ScaleX, 2);
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(part->GetPageTime(0), 50);
  EXPECT_EQ(part->GetPageTime(1), 1000);
  EXPECT_EQ(part->GetPageTime(2), 200);
  // Frames of the part's size are moved, still compact, never decoded.
  EXPECT_EQ(StreamBytes(*file, "r/cam!1"), movedBytes);
  EXPECT_FALSE(file->Exists("r/cam!rec1"));
  EXPECT_EQ(data->FramePicture(2)->Pixels[0], kBlue);
  EXPECT_EQ(part->GetMouseMode(), 0);
  EXPECT_EQ(part->AnimMode, 1);
  EXPECT_EQ(part->AutoZeroPage, 1);
  EXPECT_NE(part->FindChild("$Play"), nullptr);
}

// The first frame, 40 x 20, sets the part's width to 40. The second frame is 80 x 40, so it is
// resampled to the part's 40-pixel width. Pixel (20, 10) is then read from the resampled picture.
TEST_F(RecordedFrames, FramesOfAnotherSizeAreResampled) {
  Record(0, 40, 20, kRed);
  Record(1, 80, 40, kGreen);
  data->LoadRecordedFrames({10, 20}, {20 * 65536 + 40, 40 * 65536 + 80}, nullptr);
  EXPECT_EQ(part->Width, 40);
  ASSERT_EQ(part->PageCount(), 2);
  const std::unique_ptr<TImg> second = data->FramePicture(1);
  ASSERT_TRUE(second && second->HasPixels());
  EXPECT_EQ(second->Width, 40);
  EXPECT_EQ(second->Pixels[10 * 40 + 20], kGreen);
}

}  // namespace
