// The WMV export read back with FFmpeg: frame count and times on the 10 ms
// grid, the WMV2 and WMA2 streams, the profiles a board is offered and the
// sizes written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/MovieProbe.h"
#include "support/TempDir.h"
#include "ui/ScriptModulesTest.h"
#include "ui/panels/SaveWMVF.h"

namespace {

// Fixture that builds boards of single-colour pages and exports them with a TSaveWMVF dialog into
// a temporary folder.
class WmvExport : public ScriptModulesTest {
 protected:

  // Pages alternate colours: even pages 0xFFFF8020, odd pages 0xFF2040FF, each lasting ms. Calling
  // it again replaces the board and repoints Subject at the new one.
  void MakeBoard(int pages, int ms, int width, int height) {
    std::vector<std::uint32_t> colours;
    for (int page = 0; page < pages; ++page) colours.push_back(page % 2 ? 0xFF2040FFu : 0xFFFF8020u);
    board = ColourPagesBoard(colours, ms, width, height);
    dialog.Subject = board.get();
    dialog.OpenFolder = false;
  }

  // Listed holds indexes into TSaveWMVF::Profiles(); this maps them to the profile names.
  std::vector<std::string> ListedNames() const {
    std::vector<std::string> names;
    for (const int i : dialog.Listed) names.push_back(TSaveWMVF::Profiles()[static_cast<std::size_t>(i)].Name);
    return names;
  }

  // Members are destroyed in reverse order, so the dialog, whose Subject points at board, is
  // destroyed before the board it points at.
  TTempDir dir;
  std::unique_ptr<TObj> board;
  TSaveWMVF dialog;
};

TEST_F(WmvExport, TwoSecondsAtThirtyFramesAreSixtyFramesOnTheTenMillisecondGrid) {
  ASSERT_TRUE(dialog.ErrorText.empty()) << dialog.ErrorText;
  MakeBoard(2, 1000, 40, 30);
  dialog.FileName = dir.File("lesson");
  dialog.OkBtnClick();
  EXPECT_TRUE(dialog.ErrorText.empty()) << dialog.ErrorText;
  // FileName was given without an extension; the file read back is that name with ".wmv" added.
  const TMovieProbe probe(dir.File("lesson.wmv"));
  ASSERT_TRUE(probe.Opened);
  EXPECT_EQ(probe.Container, "asf");
  EXPECT_EQ(probe.VideoCodec, AV_CODEC_ID_WMV2);
  EXPECT_EQ(probe.AudioCodec, AV_CODEC_ID_WMAV2);
  // The board's own size rounded up to whole blocks of 4.
  EXPECT_EQ(probe.Width, 40);
  // 30 rounds up to 32, the next multiple of 4. A width of 40 already is one.
  EXPECT_EQ(probe.Height, 32);
  // 2 seconds at 30 fps gives 2000 / 33.3 = 60 frames.
  ASSERT_EQ(probe.FrameMs.size(), 60u);
  for (std::size_t i = 0; i < probe.FrameMs.size(); ++i) EXPECT_EQ(probe.FrameMs[i] % 10, 0) << i << " at " << probe.FrameMs[i] << " after " << (i ? probe.FrameMs[i - 1] : -1);
  // The times match the ideal times rounded down to 10 ms: frame 1 at 33.3 gives 30, frame 4 at
  // 133.3 gives 130, and frame 59 at 1966.7 gives 1960.
  EXPECT_EQ(probe.FrameMs[1], 30);
  EXPECT_EQ(probe.FrameMs[4], 130);
  EXPECT_EQ(probe.FrameMs.back(), 1960);
  EXPECT_EQ(probe.DecodedFrames, 60);
  EXPECT_NEAR(probe.AudioSeconds, 2.0, 0.1);
  // After the export the simulation is no longer stepping offline.
  EXPECT_FALSE(sim.IsOfflineStepping());
}

// A page that stands still is written once and shown again; every frame
// still shows its own page's picture, the first frame after a turn the new
// page's.
TEST_F(WmvExport, EveryFrameShowsThePageOfItsTime) {
  MakeBoard(3, 500, 64, 48);
  dialog.FileName = dir.File("pages");
  dialog.OkBtnClick();
  ASSERT_TRUE(dialog.ErrorText.empty()) << dialog.ErrorText;
  const TMovieProbe probe(dir.File("pages.wmv"));
  ASSERT_TRUE(probe.Opened);
  // Three pages of 500 ms make 1500 ms, which is 45 frames at 30 fps.
  ASSERT_EQ(probe.FrameMs.size(), 45u);
  ASSERT_EQ(probe.Centres.size(), probe.FrameMs.size());
  // Compares only the low three bytes, ignoring alpha, and allows up to 24 per channel for the
  // codec's loss of colour.
  const auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 24) return false;
    return true;
  };
  for (std::size_t i = 0; i < probe.FrameMs.size(); ++i) {
    // The page is time / 500. For example, 510 ms is page 1 and blue, while 1000 ms is page 2 and
    // orange again. Alpha is left off to match near.
    const std::uint32_t page = (probe.FrameMs[i] / 500) % 2 ? 0x2040FFu : 0xFF8020u;
    EXPECT_TRUE(near(probe.Centres[i], page)) << "frame " << i << " at " << probe.FrameMs[i] << " ms shows "
                                              << std::hex << probe.Centres[i];
  }
}

// A 1024 x 768 board lists two profiles, and none of them is the 320 x 240 profile.
TEST_F(WmvExport, ProfilesSmallerThanTheBoardAndBelowTheirFloorAreNotListed) {
  MakeBoard(1, 1000, 1024, 768);
  dialog.FormShow();
  const std::vector<std::string> names = ListedNames();
  EXPECT_EQ(names.size(), 2u);
  for (const std::string& name : names) EXPECT_EQ(name.find("320x240"), std::string::npos) << name;
  ASSERT_GE(dialog.Selected, 0);
  // The richest profile is chosen.
  EXPECT_EQ(TSaveWMVF::Profiles()[static_cast<std::size_t>(dialog.Listed[static_cast<std::size_t>(dialog.Selected)])]
                .Width,
            1280);
  EXPECT_EQ(dialog.DescriptionText.substr(0, 31), "( 1024x768 30fps,2128Kbps ,Vide");
}

TEST_F(WmvExport, AWantedSizeIsRoundedUpToWholeBlocks) {
  MakeBoard(1, 1000, 100, 100);
  dialog.FormShow();
  // Rounded up to multiples of 4: 641 becomes 644 and 479 becomes 480.
  dialog.WantedWidth = 641;
  dialog.WantedHeight = 479;
  std::int32_t w = 0, h = 0;
  dialog.OutputSize(w, h);
  EXPECT_EQ(w, 644);
  EXPECT_EQ(h, 480);
}

TEST_F(WmvExport, TenHoursAreTheLongestMovie) {
  // Two pages of 18,000,000 ms make exactly 10 hours. Making page 1 one millisecond longer puts
  // the total 1 ms over the limit.
  MakeBoard(2, 18'000'000, 16, 16);
  board->SetPageTime(1, 18'000'001);
  dialog.FileName = dir.File("long");
  dialog.OkBtnClick();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "Total time is too long. (over 10 hours)");
  // The limit is checked before writing, so no path is recorded.
  EXPECT_TRUE(dialog.WrittenPath.empty());
}

}  // namespace
