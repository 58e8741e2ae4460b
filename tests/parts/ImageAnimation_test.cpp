// GIF animations and recorded frames loaded into image parts.

#include "parts/ImageAnimation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/ObjPageState.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartStreams.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/GifBuilder.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// Palette: 0 red, 1 green, 2 blue, 3 white.
const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

class AnimatedImage : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    part = new TObj(root.get(), "img", kKindImage, 0);
    data = part->GetTypeData<TImageObjData>();
  }
  int Load(const TGifBuild& build) {
    const std::string path = dir.File("a.gif");
    const std::vector<std::uint8_t> bytes = BuildGif(build);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return LoadAnimatedImage(part, path);
  }
  std::uint32_t Pixel(int frame, int x, int y) {
    const std::unique_ptr<TImg> picture = data->FramePicture(frame);
    return picture && picture->HasPixels() ? picture->Pixels[y * picture->Width + x] : 0xDEADBEEF;
  }

  TFileM fileM{64};
  TRecordingDesktop desktop;
  TTempDir dir;
  std::unique_ptr<TObj> root;
  TObj* part = nullptr;
  TImageObjData* data = nullptr;
};

TGifBuild Screen(int w, int h) {
  TGifBuild build;
  build.Width = w;
  build.Height = h;
  build.Palette = kPalette;
  return build;
}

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
  EXPECT_EQ(Pixel(0, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(2, 1, 0), 0xFF0000FFu);
}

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

TEST_F(AnimatedImage, WideScreenIsCut) {
  TGifBuild build = Screen(12000, 1);
  build.Frames = {SolidGifFrame(0, 0, 12000, 1, 1)};
  ASSERT_EQ(Load(build), 1);
  EXPECT_EQ(part->Width, 10000);
  EXPECT_EQ(Pixel(0, 9999, 0), 0xFF00FF00u);
}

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

TEST_F(AnimatedImage, NotAGifLeavesThePart) {
  const std::string path = dir.File("bad.gif");
  std::ofstream(path) << "GIF89a but not really";
  part->Width = 5;
  EXPECT_EQ(LoadAnimatedImage(part, path), 0);
  EXPECT_EQ(part->Width, 5);
  EXPECT_EQ(LoadAnimatedImage(part, dir.File("missing.gif")), 0);
}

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
  const std::vector<std::uint8_t> movedBytes = StreamBytes(*file, "r/cam!rec1");
  const std::int32_t size = 240 * 65536 + 320;
  data->LoadRecordedFrames({0, 5, 400}, {size, size, size}, nullptr);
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
