// The AVI export read back with FFmpeg: frame counts, times and pictures of
// boards played offline, the files a split makes, the sound stream, and the
// old files and the board left as they were after a refusal or a cancel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "core/Progress.h"
#include "parts/ImageObjData.h"
#include "platform/ModalResult.h"
#include "support/MovieProbe.h"
#include "support/TempDir.h"
#include "ui/ScriptModulesTest.h"
#include "ui/panels/MovieFrames.h"
#include "ui/panels/SaveAVIF.h"
#include "ui/panels/SaveImageF.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Within what Microsoft Video 1's 5 bits a channel keep.
bool NearColour(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
  return true;
}

class AviExport : public ScriptModulesTest {
 protected:
  AviExport() { dialog.OpenAfterSave = false; }

  // A picture board whose pages show the colours, each page lasting ms.
  void MakeBoard(const std::vector<std::uint32_t>& colours, int ms, int width = 40, int height = 32) {
    board = ColourPagesBoard(colours, ms, width, height);
    dialog.Subject = board.get();
    dialog.FormShow();
    dialog.OpenAfterSave = false;
  }

  TTempDir dir;
  std::unique_ptr<TObj> board;
  TSaveAVIF dialog;
};

TEST_F(AviExport, FfmpegReadsEveryFrameOfThePagesPlayedOffline) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, 1000);
  dialog.FileName = dir.File("lesson.avi");
  dialog.UseMinMaxTime = false;
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_TRUE(dialog.Saved);
  EXPECT_FALSE(dialog.ExportFailed);
  const TMovieProbe probe(dir.File("lesson.avi"));
  ASSERT_TRUE(probe.Opened);
  EXPECT_EQ(probe.Streams, 1);  // no sound part, no sound stream
  EXPECT_EQ(probe.VideoCodec, AV_CODEC_ID_MSVIDEO1);
  EXPECT_EQ(probe.Width, 40);
  EXPECT_EQ(probe.Height, 32);
  ASSERT_EQ(probe.FrameMs.size(), 30u);
  EXPECT_EQ(probe.FrameMs.back(), 2900);
  ASSERT_EQ(probe.Centres.size(), 30u);
  // Each page shows for its second, in page order.
  EXPECT_PRED2(NearColour, probe.Centres[0], 0xFF0000u);
  EXPECT_PRED2(NearColour, probe.Centres[15], 0x00FF00u);
  EXPECT_PRED2(NearColour, probe.Centres[29], 0x0000FFu);
  EXPECT_FALSE(sim.IsOfflineStepping());
  EXPECT_EQ(dialog.Subject, board.get());
}

TEST_F(AviExport, ASplitWritesNumberedFilesAndDropsStaleOnes) {
  MakeBoard({0xFF808080u, 0xFF404040u, 0xFF202020u}, 120000, 16, 16);
  dialog.Fps = 1;
  dialog.FileName = dir.File("unit.avi");
  // Left by an earlier, longer export.
  std::ofstream(dir.File("unit_2.avi")) << "old";
  std::ofstream(dir.File("unit_3.avi")) << "old";
  ASSERT_TRUE(dialog.OKBtnClick());
  ASSERT_TRUE(dialog.Saved);
  EXPECT_EQ(dialog.Written, (std::vector<std::string>{dir.File("unit.avi"), dir.File("unit_1.avi")}));
  EXPECT_EQ(TMovieProbe(dir.File("unit.avi")).FrameMs.size(), 240u);
  EXPECT_EQ(TMovieProbe(dir.File("unit_1.avi")).FrameMs.size(), 120u);
  EXPECT_FALSE(fs::exists(dir.File("unit_2.avi")));
  EXPECT_FALSE(fs::exists(dir.File("unit_3.avi")));
}

TEST_F(AviExport, TenHoursAndAMillisecondAreRefusedWithNothingWritten) {
  MakeBoard({0xFF808080u, 0xFF404040u}, 18'000'000);
  board->SetPageTime(1, 18'000'001);
  dialog.FileName = dir.File("long.avi");
  EXPECT_FALSE(dialog.OKBtnClick());
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "全体の時間が10時間を超えているため保存出来ません。分割して下さい。");
  EXPECT_FALSE(fs::exists(dir.File("long.avi")));
}

TEST_F(AviExport, ATargetThatCannotBeWrittenSaysSoAndWritesNothing) {
  MakeBoard({0xFF808080u}, 1000);
  const std::string path = dir.File("missing/lesson.avi");
  dialog.FileName = path;
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_FALSE(dialog.Saved);
  EXPECT_TRUE(dialog.ExportFailed);
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_EQ(desktop.boxes()[0].text, "ﾌｧｲﾙ " + path + " の書込みオープンに失敗しました。\r" +
                                         "書き込み禁止か別アプリケーションで使用中の可能性があります。");
  EXPECT_FALSE(fs::exists(dir.File("missing")));
}

TEST_F(AviExport, ACancelKeepsTheOldFileAndTheBoard) {
  MakeBoard({0xFF808080u, 0xFF102030u}, 5000);
  TObj* sound = new TObj(board.get(), "Sound", kKindSound, 0);
  sound->Width = sound->Height = 8;
  const std::string path = dir.File("cancel.avi");
  std::ofstream(path) << "old movie";
  dialog.FileName = path;
  desktop.active = true;
  // The first pump comes before the progress window shows; the click
  // arrives once it is there.
  desktop.OnNextPump([this] { desktop.OnNextPump([] { ProgressF().CancelBtnClick(); }); });
  ASSERT_TRUE(dialog.OKBtnClick());
  EXPECT_FALSE(dialog.Saved);
  EXPECT_TRUE(dialog.ExportFailed);
  EXPECT_TRUE(ReadAll(path) == "old movie");
  EXPECT_FALSE(sound->Hidden);
  EXPECT_FALSE(sim.IsOfflineStepping());
  EXPECT_EQ(board->GetPageTime(0), 5000);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path), fs::directory_iterator()), 1);
}

TEST_F(AviExport, ClosingTheDialogWhileItExportsKeepsTheCopyUntilTheEnd) {
  MakeBoard({0xFFFF0000u, 0xFF00FF00u}, 1000);
  // The running board is exported from a copy.
  sim.RunRoot = board.get();
  dialog.FileName = dir.File("closed.avi");
  dialog.UseMinMaxTime = false;
  // The export serves the window's events between frames: the dialog's close
  // box is pressed once frames are being taken from the copy.
  desktop.OnPumpOnceReady([&] { return dialog.OwnedCopy != nullptr; }, [&] { dialog.FormClose(); });
  EXPECT_TRUE(dialog.OKBtnClick());
  sim.RunRoot = nullptr;
  EXPECT_TRUE(dialog.Saved);
  const TMovieProbe probe(dir.File("closed.avi"));
  ASSERT_TRUE(probe.Opened);
  ASSERT_EQ(probe.Centres.size(), 20u);
  EXPECT_PRED2(NearColour, probe.Centres[19], 0x00FF00u);
  EXPECT_EQ(dialog.OwnedCopy, nullptr);
  EXPECT_EQ(dialog.Subject, board.get());
}

TEST_F(AviExport, ASoundPartGivesAMonoSoundStreamOfTheWholeLength) {
  MakeBoard({0xFF808080u, 0xFF102030u}, 1000, 32, 24);
  TObj* sound = new TObj(board.get(), "Sound", kKindSound, 0);
  sound->Width = sound->Height = 8;
  dialog.FileName = dir.File("sound.avi");
  ASSERT_TRUE(dialog.OKBtnClick());
  ASSERT_TRUE(dialog.Saved);
  const TMovieProbe probe(dir.File("sound.avi"));
  ASSERT_TRUE(probe.Opened);
  EXPECT_EQ(probe.Streams, 2);
  EXPECT_EQ(probe.AudioCodec, AV_CODEC_ID_PCM_S16LE);
  EXPECT_EQ(probe.SampleRate, 22050);
  EXPECT_EQ(probe.Channels, 1);
  EXPECT_NEAR(probe.AudioSeconds, 2.0, 0.01);
  EXPECT_EQ(probe.FrameMs.size(), 20u);
}

TEST_F(AviExport, SettingsRoundTripInTheHeaderAndTheListOverridesThePreset) {
  MakeBoard({0xFF808080u}, 1000, 320, 240);
  dialog.Fps = 25;
  dialog.OpenAfterSave = false;
  dialog.HideMedia = false;
  dialog.SaveOptions = true;
  dialog.SizeSelectCBoxClick(3);
  dialog.StoreSettings();
  TSaveAVIF again;
  again.Subject = board.get();
  again.PresetWidth = 100;
  again.PresetHeight = 50;
  again.FileName = "dir/name.avi";
  again.FormShow();
  EXPECT_EQ(again.Fps, 25);
  EXPECT_FALSE(again.HideMedia);
  EXPECT_TRUE(again.SaveOptions);
  EXPECT_FALSE(again.OpenAfterSave);
  EXPECT_EQ(again.SizeIndex, 3);
  // "640x480以下" enlarges the 320 x 240 board.
  EXPECT_EQ(again.SaveSizeW, "640");
  EXPECT_EQ(again.SaveSizeH, "480");
  EXPECT_EQ(again.Caption, "保存 name.avi");
}

TEST_F(AviExport, TheMoviePanelHandsOnToTheMovieDialog) {
  MakeBoard({0xFF808080u, 0xFF102030u}, 500);
  TSaveImageF panel;
  panel.MoviePanel = true;
  panel.Subject = board.get();
  panel.FileName = dir.File("panel.avi");
  panel.FormShow();
  panel.OpenAfterSave2 = false;
  panel.SaveSizeW2 = "20";
  panel.SaveSizeH2 = "16";
  desktop.AnswerPanel<TSaveAVIF>([&](TSaveAVIF& movie) {
    // Nothing stands in front of the movie dialog while the user answers it.
    EXPECT_TRUE(!desktop.progressChanges().empty() && !desktop.progressChanges().back().visible);
    movie.FormShow();
    EXPECT_EQ(movie.SaveSizeW, "20");
    EXPECT_EQ(movie.SaveSizeH, "16");
    movie.OpenAfterSave = false;
    movie.OKBtnClick();
    return kModalOk;
  });
  panel.OKBtn2Click();
  EXPECT_TRUE(panel.Saved);
  const TMovieProbe probe(dir.File("panel.avi"));
  ASSERT_TRUE(probe.Opened);
  EXPECT_EQ(probe.Width, 20);
  EXPECT_EQ(probe.FrameMs.size(), 10u);
}

TEST(MovieFrames, TimesOfFramesAndSamples) {
  // 10 frames a second over 2000 ms: 20 frames; frame 7 is due at 700 ms,
  // the last at 1900; sample 48510 (the end of a read of 4410 from 44100)
  // at 1100 ms; nothing is due at or past the end.
  EXPECT_EQ(TMovieFrames::FrameTime(2000, 7, 20), 700);
  EXPECT_EQ(TMovieFrames::FrameTime(2000, 19, 20), 1900);
  EXPECT_EQ(TMovieFrames::FrameTime(2000, 20, 20), 1999);
  EXPECT_EQ(TMovieFrames::SampleTime(2000, 48510, 88200), 1100);
  EXPECT_EQ(TMovieFrames::SampleTime(2000, 88200, 88200), 1999);
  // 30 frames a second: 33 ms steps fall back on the 10 ms grid.
  EXPECT_EQ(TMovieFrames::FrameTime(1000, 1, 30), 30);
  EXPECT_EQ(TMovieFrames::FrameTime(1000, 4, 30), 130);
}

TEST(MovieFrames, TheLastTenthOfEachFileFadesToSilence) {
  const std::int64_t file = 44100;
  std::vector<std::int16_t> block(1024, 1000);
  TMovieFrames::FadeBlock(block.data(), file, file - 4410);  // just before the fade
  EXPECT_EQ(block[0], 1000);
  TMovieFrames::FadeBlock(block.data(), file, file - 2205);  // half way in
  EXPECT_EQ(block[0], 500);
  EXPECT_LT(block[1023], block[0]);
  std::vector<std::int16_t> last(1024, 1000);
  TMovieFrames::FadeBlock(last.data(), file, file);  // the file's last block
  for (const std::int16_t v : last) EXPECT_EQ(v, 0);
}

TEST(MovieFrames, FramesAreBottomUpWithRowsPaddedToFourBytes) {
  TImg picture(3, 2);
  picture.Pixels[0] = 0xFF010203u;  // top left
  picture.Pixels[3] = 0xFF0A0B0Cu;  // bottom left
  std::vector<std::uint8_t> frame(2 * 12, 0xEE);
  TMovieFrames::ToBottomUpBgr(picture, frame.data());
  EXPECT_EQ(frame[0], 0x0C);  // the bottom row comes first, blue first
  EXPECT_EQ(frame[2], 0x0A);
  EXPECT_EQ(frame[9], 0);  // padding
  EXPECT_EQ(frame[12], 0x03);
  EXPECT_EQ(frame[14], 0x01);
}

}  // namespace
