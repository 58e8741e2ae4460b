// The GIF export read back with giflib: frame count, rectangles and delays of
// stills and animations played offline, the loop extension, the palette, and
// the board left as it was after any export.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "parts/ImageObjData.h"
#include "support/TempDir.h"
#include "ui/ScriptModulesTest.h"
#include "ui/panels/SaveImageF.h"

namespace fs = std::filesystem;

namespace {

struct TDecodedFrame {
  int Left, Top, Width, Height;
  int Delay;  // hundredths of a second
  std::uint32_t FirstColour;  // 0xRRGGBB of the frame's top-left pixel
};

struct TDecodedGif {
  bool Ok = false;
  int Width = 0, Height = 0;
  std::vector<TDecodedFrame> Frames;
  std::vector<GifColorType> Colours;
  int LoopValue = -1;  // -1: no loop extension
};

TDecodedGif Decode(const std::string& path) {
  TDecodedGif result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return result;
  if (DGifSlurp(gif) == GIF_OK) {
    result.Ok = true;
    result.Width = gif->SWidth;
    result.Height = gif->SHeight;
    if (gif->SColorMap)
      result.Colours.assign(gif->SColorMap->Colors, gif->SColorMap->Colors + gif->SColorMap->ColorCount);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      std::uint32_t first = 0;
      if (map && image.RasterBits && image.RasterBits[0] < map->ColorCount) {
        const GifColorType& c = map->Colors[image.RasterBits[0]];
        first = static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 | c.Blue;
      }
      result.Frames.push_back({image.ImageDesc.Left, image.ImageDesc.Top, image.ImageDesc.Width,
                               image.ImageDesc.Height, control.DelayTime, first});
    }
  }
  DGifCloseFile(gif, &error);
  // The loop extension's repeat value, read from the bytes.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t at = bytes.find("NETSCAPE2.0");
  if (at != std::string::npos && at + 15 < bytes.size())
    result.LoopValue = static_cast<unsigned char>(bytes[at + 13]) | static_cast<unsigned char>(bytes[at + 14]) << 8;
  return result;
}

class AnimatedGif : public ScriptModulesTest {
 protected:
  AnimatedGif() { dialog.OpenAfterSave = dialog.OpenAfterSave2 = false; }

  // A picture board whose pages show the colours, each page lasting ms.
  void MakeBoard(const std::vector<std::uint32_t>& colours, int ms, int width = 40, int height = 30) {
    board = ColourPagesBoard(colours, ms, width, height);
    dialog.Subject = board.get();
  }

  TDecodedGif Export(const std::string& name, bool animated, int fps, const std::string& loops = "0 (連続)") {
    dialog.Fps = fps;
    dialog.LoopCount = loops;
    const std::string path = dir.File(name);
    EXPECT_TRUE(dialog.SaveAnimatedGif(path, animated, board->Width, board->Height));
    return Decode(path);
  }

  TTempDir dir;
  std::unique_ptr<TObj> board;
  TSaveImageF dialog;
};

TEST_F(AnimatedGif, AStillIsOneFullFrameOfOneGridStep) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u}, 1000);
  const struct {
    int fps;
    int delay;
  } cases[] = {{10, 10}, {30, 3}, {7, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fps);
    const TDecodedGif gif = Export("still.gif", false, c.fps);
    ASSERT_TRUE(gif.Ok);
    ASSERT_EQ(gif.Frames.size(), 1u);
    EXPECT_EQ(gif.Frames[0].Left, 0);
    EXPECT_EQ(gif.Frames[0].Width, 40);
    EXPECT_EQ(gif.Frames[0].Height, 30);
    EXPECT_EQ(gif.Frames[0].Delay, c.delay);
    EXPECT_EQ(gif.LoopValue, -1);
  }
}

TEST_F(AnimatedGif, TheLoopTextGivesTheRepeatValue) {
  MakeBoard({0xFF2040FFu}, 100);
  const struct {
    const char* text;
    int value;
  } cases[] = {{"1", -1}, {"0 (連続)", 0}, {"0(連続)", 0}, {"3", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TDecodedGif gif = Export("loop.gif", true, 10, c.text);
    ASSERT_TRUE(gif.Ok);
    EXPECT_EQ(gif.LoopValue, c.value);
  }
}

TEST_F(AnimatedGif, AnUnchangingBoardIsOneFrameUpToTheLastGridTime) {
  MakeBoard({0xFF336699u}, 3050);
  const TDecodedGif gif = Export("still_board.gif", true, 10);
  ASSERT_TRUE(gif.Ok);
  ASSERT_EQ(gif.Frames.size(), 1u);
  EXPECT_EQ(gif.Frames[0].Delay, 310);
}

TEST_F(AnimatedGif, EachPageChangeIsAFrameLastingUntilTheNext) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 1000);
  const TDecodedGif gif = Export("pages.gif", true, 10);
  ASSERT_TRUE(gif.Ok);
  ASSERT_EQ(gif.Frames.size(), 3u);
  for (const TDecodedFrame& frame : gif.Frames) EXPECT_EQ(frame.Delay, 100);
  // The export stepped a board and put its page times back.
  EXPECT_EQ(board->GetPageTime(0), 1000);
  EXPECT_FALSE(sim.IsOfflineStepping());
}

TEST_F(AnimatedGif, ChangesTooSmallToSeeMakeNoFrame) {
  const struct {
    std::uint32_t second;
    bool transparent;
    std::size_t frames;
  } cases[] = {
      {0xFF838383u, false, 1},  // 3 in every channel
      {0xFF848484u, false, 2},  // 4 is a change
      {0xFF808480u, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    MakeBoard({0xFF808080u, c.second}, 500);
    dialog.GifTransparent2 = c.transparent;
    const TDecodedGif gif = Export("small.gif", true, 10);
    ASSERT_TRUE(gif.Ok);
    EXPECT_EQ(gif.Frames.size(), c.frames);
  }
}

// A later frame is the box of the pixels that changed visibly: pixels that
// changed too little to see, beside the box or far from it, do not widen it.
// The picture is 70 pixels wide, so rows end off any block of pixels the
// comparison may take together.
TEST_F(AnimatedGif, ALaterFrameIsTheBoxOfTheVisiblyChangedPixels) {
  constexpr int kWidth = 70, kHeight = 20;
  constexpr std::uint32_t kGrey = 0xFF808080u, kSeen = 0xFF8484FFu, kFaint = 0xFF838383u;
  struct TBox {
    int Left, Top, Right, Bottom;
  };
  const struct {
    TBox seen;
    std::vector<std::pair<int, int>> faint;  // (x, y) of pixels changed by 3
  } cases[] = {
      {{0, 0, 1, 1}, {}},
      {{69, 19, 70, 20}, {}},
      {{0, 5, 70, 6}, {}},
      {{17, 3, 50, 9}, {{2, 5}, {66, 5}, {16, 3}, {50, 8}, {69, 4}, {0, 6}}},
      {{31, 2, 33, 4}, {{15, 2}, {16, 3}, {47, 2}, {48, 3}, {30, 2}, {33, 3}}},
      {{40, 10, 41, 11}, {{39, 10}, {41, 10}, {40, 9}, {40, 11}}},
      {{38, 7, 39, 8}, {}},
      {{54, 12, 55, 13}, {}},
      {{15, 14, 17, 15}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seen.Left << "," << c.seen.Top << " " << c.seen.Right << "," << c.seen.Bottom);
    board = ColourPagesBoard({kGrey, kGrey}, 500, kWidth, kHeight);
    TImg changed(kWidth, kHeight);
    changed.Fill(kGrey);
    for (int y = c.seen.Top; y < c.seen.Bottom; ++y)
      for (int x = c.seen.Left; x < c.seen.Right; ++x) changed.Pixels[y * kWidth + x] = kSeen;
    for (const auto& [x, y] : c.faint) changed.Pixels[y * kWidth + x] = kFaint;
    board->GetTypeData<TImageObjData>()->SetFrameImage(1, &changed, nullptr);
    dialog.Subject = board.get();
    const TDecodedGif gif = Export("box.gif", true, 10);
    ASSERT_TRUE(gif.Ok);
    ASSERT_EQ(gif.Frames.size(), 2u);
    EXPECT_EQ(gif.Frames[1].Left, c.seen.Left);
    EXPECT_EQ(gif.Frames[1].Top, c.seen.Top);
    EXPECT_EQ(gif.Frames[1].Width, c.seen.Right - c.seen.Left);
    EXPECT_EQ(gif.Frames[1].Height, c.seen.Bottom - c.seen.Top);
  }
}

TEST_F(AnimatedGif, ThinningKeepsAPatternOfSemiTransparentPixels) {
  TImg picture(4, 2);
  const std::uint32_t colour = 0x00123456u;
  const struct {
    std::uint32_t alpha;
    int index;
    bool kept;
  } cases[] = {
      {100, 0, true},  {100, 1, false}, {100, 4, false}, {100, 5, true},  // checkerboard
      {10, 0, false},  {200, 5, true},  {40, 0, true},   {40, 2, true},   {40, 1, false}, {40, 4, false},
      {150, 5, false}, {150, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.alpha << " at " << c.index);
    picture.Fill(c.alpha << 24 | colour);
    TSaveImageF::DitherAlpha(picture);
    const std::uint32_t after = picture.Pixels[c.index];
    EXPECT_EQ(after >> 24, c.kept ? c.alpha : 0u);
    EXPECT_EQ(after & 0xFFFFFFu, colour);
  }
}

TEST_F(AnimatedGif, ATransparentExportWritesWholeFramesOverAClearBackground) {
  MakeBoard({0x64FF0000u, 0x05FF0000u, 0x0700FF00u}, 500);
  dialog.GifTransparent2 = true;
  const TDecodedGif gif = Export("clear.gif", true, 10);
  ASSERT_TRUE(gif.Ok);
  // Nearly clear pages look alike: the second change is none.
  ASSERT_EQ(gif.Frames.size(), 2u);
  EXPECT_EQ(gif.Frames[0].Delay, 50);
  EXPECT_EQ(gif.Frames[1].Delay, 100);
}

TEST_F(AnimatedGif, ATinyPictureStillGetsTheColourCube) {
  MakeBoard({0xFF102030u}, 100, 10, 10);
  const TDecodedGif gif = Export("tiny.gif", true, 10);
  ASSERT_TRUE(gif.Ok);
  for (int j = 0; j < 64; ++j) {
    const int r = (j % 4) * 85, g = (j / 4 % 4) * 85, b = (j / 16 % 4) * 85;
    const bool found = std::any_of(gif.Colours.begin(), gif.Colours.end(), [&](const GifColorType& c) {
      return c.Red == r && c.Green == g && c.Blue == b;
    });
    EXPECT_TRUE(found) << r << "," << g << "," << b;
  }
}

TEST_F(AnimatedGif, ThirtyFramesASecondStampOnTenMillisecondSteps) {
  // The grid is 0, 33, 66, 99 and 132 ms, and each of its times shows a new
  // page: the delays are the steps between the stamps.
  MakeBoard({0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFC00000u, 0xFFFF0000u}, 30);
  const TDecodedGif gif = Export("thirty.gif", true, 30);
  ASSERT_TRUE(gif.Ok);
  std::vector<int> stamps{0};
  for (const TDecodedFrame& frame : gif.Frames) stamps.push_back(stamps.back() + frame.Delay * 10);
  stamps.pop_back();
  EXPECT_EQ(stamps, (std::vector<int>{0, 30, 60, 90, 130}));
}

TEST_F(AnimatedGif, ADelayBeyondSixteenBitsIsSplit) {
  MakeBoard({0xFF445566u}, 700000);
  const TDecodedGif gif = Export("long.gif", true, 1);
  ASSERT_TRUE(gif.Ok);
  ASSERT_EQ(gif.Frames.size(), 2u);
  EXPECT_EQ(gif.Frames[0].Delay, 65535);
  EXPECT_EQ(gif.Frames[1].Delay, 70000 - 65535);
  EXPECT_EQ(gif.Frames[1].Width, gif.Frames[0].Width);
}

TEST_F(AnimatedGif, AFailedExportLeavesTheBoardAsItWas) {
  MakeBoard({0xFF102030u, 0xFF302010u}, 1000);
  TObj* sound = new TObj(board.get(), "Sound", kKindSound, 0);
  sound->Width = sound->Height = 8;
  board->SetPageTime(1, 0);  // lengthened to a step while exporting
  const std::vector<std::int32_t> before = *board->PageTimes;
  dialog.Fps = 10;
  EXPECT_FALSE(dialog.SaveAnimatedGif(dir.File("gone/clip.gif"), true, 40, 30));
  EXPECT_FALSE(sound->Hidden);
  EXPECT_EQ(*board->PageTimes, before);
  EXPECT_EQ(dialog.Subject, board.get());
  EXPECT_FALSE(sim.IsOfflineStepping());
}

TEST_F(AnimatedGif, AnOldFileStaysUntilTheNewOneIsWhole) {
  MakeBoard({0xFF102030u}, 100);
  const std::string path = dir.File("kept.gif");
  { std::ofstream(path) << "old"; }
  dialog.Fps = 10;
  // A picture too large for the file's 16-bit sizes is refused before writing.
  EXPECT_FALSE(dialog.SaveAnimatedGif(path, true, 70000, 10));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  // Written whole, it replaces the old file.
  EXPECT_TRUE(dialog.SaveAnimatedGif(path, true, 40, 30));
  EXPECT_TRUE(Decode(path).Ok);
}

TEST_F(AnimatedGif, TheMoviePanelWritesTheChosenPagesAsAnAnimation) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 1000);
  dialog.FileName = dir.File("lesson.gif");
  dialog.MoviePanel = true;
  dialog.FormShow();
  EXPECT_EQ(dialog.MovieKind, TMovieExportKind::AnimatedGif);
  dialog.OpenAfterSave2 = false;
  dialog.PageRange = TExportPageRange::Range;
  dialog.StartPageNo = "1";
  dialog.EndPageNo = "2";
  dialog.OKBtn2Click();
  EXPECT_TRUE(dialog.Saved);
  const TDecodedGif gif = Decode(dir.File("lesson.gif"));
  ASSERT_TRUE(gif.Ok);
  EXPECT_EQ(gif.Frames.size(), 2u);
  EXPECT_EQ(board->PageCount(), 3);

  // A range that ends before it starts is its end page alone.
  dialog.FileName = dir.File("backwards.gif");
  dialog.FormShow();
  dialog.OpenAfterSave2 = false;
  dialog.PageRange = TExportPageRange::Range;
  dialog.StartPageNo = "5";
  dialog.EndPageNo = "2";
  dialog.OKBtn2Click();
  EXPECT_TRUE(dialog.Saved);
  const TDecodedGif backwards = Decode(dir.File("backwards.gif"));
  ASSERT_TRUE(backwards.Ok);
  ASSERT_EQ(backwards.Frames.size(), 1u);
  EXPECT_EQ(backwards.Frames[0].FirstColour, 0x0000FFu);

  // The image panel writes the shown page as a still.
  dialog.FileName = dir.File("page.gif");
  dialog.MoviePanel = false;
  dialog.FormShow();
  dialog.OpenAfterSave = false;
  dialog.OKBtnClick();
  EXPECT_TRUE(dialog.Saved);
  const TDecodedGif still = Decode(dir.File("page.gif"));
  ASSERT_TRUE(still.Ok);
  EXPECT_EQ(still.Frames.size(), 1u);
}

TEST_F(AnimatedGif, ClosingTheDialogWhileItExportsKeepsTheCopyUntilTheEnd) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 1000);
  dialog.FileName = dir.File("closed.gif");
  dialog.MoviePanel = true;
  dialog.FormShow();
  dialog.OpenAfterSave2 = false;
  // Pages 1 to 2 are exported from a copy of the board.
  dialog.PageRange = TExportPageRange::Range;
  dialog.StartPageNo = "1";
  dialog.EndPageNo = "2";
  // The export serves the window's events between frames: the dialog's own
  // cancel button or its close box is pressed once frames are being taken
  // from the copy.
  desktop.OnPumpOnceReady([&] { return dialog.OwnedCopy != nullptr; }, [&] { dialog.FormClose(); });
  dialog.OKBtn2Click();
  EXPECT_TRUE(dialog.Saved);
  const TDecodedGif gif = Decode(dir.File("closed.gif"));
  ASSERT_TRUE(gif.Ok);
  EXPECT_EQ(gif.Frames.size(), 2u);
  // Closed, the dialog keeps no copy once the export is over.
  EXPECT_EQ(dialog.OwnedCopy, nullptr);
  EXPECT_EQ(dialog.Subject, board.get());
  EXPECT_EQ(board->PageCount(), 3);
}

}  // namespace
