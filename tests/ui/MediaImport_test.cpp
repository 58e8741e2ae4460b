// Media files as parts: movies as pages of frames with their sound, sound
// files as sound parts, pictures as one page, and what is refused.

#include <gtest/gtest.h>

#include "parts/FramePixels.h"
#include "core/ImgFiles.h"
#include "media/sound/SoundObjData.h"
#include "media/sound/WaveM.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "ui/MediaClips.h"
#include "ui/panels/DShow.h"

namespace {

class MediaImport : public testing::Test {
 protected:
  std::string Clip(const TClipSpec& spec, const std::string& name = "clip.mkv") {
    const std::string path = dir.File(name);
    EXPECT_TRUE(WriteClip(path, spec));
    return path;
  }

  // The import with the dialog answered by action.
  std::unique_ptr<TObj> Import(const std::string& path, std::function<int(TDShowF&)> action, bool soundOnly = false) {
    desktop.AnswerPanel<TDShowF>(std::move(action));
    return std::unique_ptr<TObj>(dialog.Import(path, nullptr, soundOnly));
  }

  static int ImportAll(TDShowF& d) {
    d.OkBtnClick();
    return kModalOk;
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  TWaveM mixer;
  TTempDir dir;
  TDShowF dialog;
};

int Grey(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }

}  // namespace

// A 720-line movie while the board keeps movies at 480 lines: 853 x 480.
TEST_F(MediaImport, MoviesHigherThan480LinesAreReduced) {
  const std::string path = Clip({1280, 720, 0.4, 0.2});
  std::unique_ptr<TObj> part = Import(path, ImportAll);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(part->Name, "clip");
  EXPECT_EQ(part->Width, 853);
  EXPECT_EQ(part->Height, 480);
  dialog.KeepMovieSize = true;
  part = Import(path, ImportAll);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Width, 1280);
  EXPECT_EQ(part->Height, 720);
}

// Frames at the chosen rate: each page shows the last frame of the movie at
// or before its time; the pages last equally long and play once from the
// first.
TEST_F(MediaImport, EachPageShowsTheLastFrameAtOrBeforeItsTime) {
  // Frames every 0.3 s for 1.2 s; taken every 0.2 s (5 a second).
  std::unique_ptr<TObj> part = Import(Clip({32, 24, 1.2, 0.3}), [](TDShowF& d) {
    EXPECT_EQ(d.FpsBar, 5);
    EXPECT_EQ(d.FpsEdit, " 5.00");
    d.OkBtnClick();
    return kModalOk;
  });
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->PageCount(), 6);
  const int expected[] = {0, 0, 10, 20, 20, 30};  // frames 0, 0, 1, 2, 2, 3
  for (int page = 0; page < 6; ++page) {
    EXPECT_EQ(Grey(FramePixel(part.get(), page, 5, 5)), expected[page]) << page;
    EXPECT_EQ(part->GetPageTime(page), 200) << page;
  }
  EXPECT_EQ(part->AutoZeroPage, 1);
  EXPECT_EQ(part->AnimMode, 3);
  EXPECT_EQ(part->AnimCount, 1);
  EXPECT_EQ(part->DispAnim, 0);
}

// With sound: a cover page 0 with the first frame, the frames from page 1,
// and the hidden sound part "Sound" on page 1 holding the sound.
TEST_F(MediaImport, AMovieWithSoundGetsACoverAndAHiddenSoundPart) {
  std::unique_ptr<TObj> part = Import(Clip({32, 24, 1.0, 0.2, 22050, 2}), ImportAll);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->PageCount(), 6);
  EXPECT_EQ(part->GetPageTime(0), 0);
  EXPECT_EQ(Grey(FramePixel(part.get(), 0, 1, 1)), 0);
  EXPECT_EQ(Grey(FramePixel(part.get(), 1, 1, 1)), 0);
  EXPECT_EQ(Grey(FramePixel(part.get(), 2, 1, 1)), 10);
  ASSERT_EQ(part->Children.size(), 1u);
  TObj* sound = part->Children[0];
  EXPECT_EQ(sound->Name, "Sound");
  EXPECT_EQ(sound->Kind, kKindSound);
  EXPECT_EQ(sound->Local, 1);
  EXPECT_EQ(sound->PagePos, 1.0);
  EXPECT_EQ(part->PagePos, 0.0);
  EXPECT_EQ(part->StatesOf(0), nullptr);
  ASSERT_NE(part->StatesOf(1), nullptr);
  EXPECT_EQ(part->StatesOf(1)->front()->Child, sound);
  auto* data = sound->GetTypeData<TSoundObjData>();
  EXPECT_EQ(static_cast<std::uint32_t>(data->GetFormatCode()), 0x22005622u);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(*data->Stream()));
  EXPECT_EQ(header.PcmBytes, 22050u * 4);
}

// A sound file: a sound part that plays when clicked.
TEST_F(MediaImport, ASoundFileGivesASoundPartThatPlaysOnAClick) {
  std::unique_ptr<TObj> part = Import(Clip({0, 0, 0.5, 0, 11025, 1}, "voice.mka"), [](TDShowF& d) {
    EXPECT_FALSE(d.FpsEnabled);
    d.OkBtnClick();
    return kModalOk;
  });
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Kind, kKindSound);
  EXPECT_EQ(part->Name, "voice");
  EXPECT_EQ(part->Text, "ｸﾘｯｸでｻｳﾝﾄﾞを再生します。");
  EXPECT_EQ(part->MouseModes & 0x0F, 3);
  EXPECT_EQ(part->Local, 0);
  TSoundHeader header;
  ASSERT_TRUE(header.Read(*part->GetTypeData<TSoundObjData>()->Stream()));
  EXPECT_EQ(header.PcmBytes, 2u * 5512);
}

// Start and stop bars at the same place: frames, but no sound.
TEST_F(MediaImport, EqualBarsImportFramesButNoSound) {
  std::unique_ptr<TObj> part = Import(Clip({32, 24, 1.0, 0.2, 22050, 1}), [](TDShowF& d) {
    d.StartBar = 50;
    d.StartScrollBarChange();
    EXPECT_EQ(d.StopBar, 100);
    d.StopBar = 40;
    d.StopScrollBarChange();
    EXPECT_EQ(d.StartBar, 40);
    EXPECT_EQ(d.StartEdit, "00:00.40");
    d.OkBtnClick();
    return kModalOk;
  });
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_TRUE(part->Children.empty());
  EXPECT_EQ(Grey(FramePixel(part.get(), 0, 1, 1)), 20);
}

// The frame rate offered: 5 a second up to 100 s, then 3000 frames spread
// over the movie, at least one a second.
TEST_F(MediaImport, LongMoviesOfferFewerFramesASecond) {
  const std::pair<double, int> cases[] = {{60, 5}, {200, 15}, {1000, 3}, {5000, 1}};
  for (const auto& [seconds, fps] : cases) {
    SCOPED_TRACE(seconds);
    Import(Clip({16, 16, seconds, 10}), [fps](TDShowF& d) {
      EXPECT_EQ(d.FpsBar, fps);
      d.CancelBtnClick();
      return kModalCancel;
    });
    EXPECT_TRUE(dialog.ClosedWithoutImport);
  }
}

// A picture: one page of its full size at once, without the dialog.
TEST_F(MediaImport, APictureIsOneFullSizePage) {
  TImg picture(700, 600);
  picture.Fill(0xFF336699);
  const std::string path = dir.File("photo.png");
  ASSERT_TRUE(SavePngFile(picture, path, false));
  std::unique_ptr<TObj> part(dialog.Import(path, nullptr, false));
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(desktop.panels().empty());
  EXPECT_EQ(part->Width, 700);
  EXPECT_EQ(part->Height, 600);
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(FramePixel(part.get(), 0, 10, 10), 0xFF336699u);
}

// Excluded extensions (in any case) give none without opening the file;
// unreadable files and a closed dialog give none.
TEST_F(MediaImport, RefusedFilesGiveNone) {
  for (const char* name : {"notes.PDF", "a.Exe", "board.tmr", "deck.pptx"}) {
    const std::string path = Clip({32, 24, 0.4, 0.2}, name);
    EXPECT_EQ(dialog.Import(path, nullptr, false), nullptr) << name;
  }
  EXPECT_TRUE(desktop.progressChanges().empty());
  EXPECT_TRUE(desktop.panels().empty());
  EXPECT_EQ(dialog.Import(dir.File("missing.mkv"), nullptr, false), nullptr);
  TTempFile junk({'n', 'o', 't', ' ', 'm', 'e', 'd', 'i', 'a'});
  EXPECT_EQ(dialog.Import(junk.Path, nullptr, false), nullptr);
  EXPECT_TRUE(desktop.panels().empty());
  EXPECT_EQ(Import(Clip({32, 24, 0.4, 0.2}), [](TDShowF& d) {
              d.CancelBtnClick();
              return kModalCancel;
            }),
            nullptr);
  EXPECT_TRUE(dialog.ClosedWithoutImport);
}

TEST(MediaImportTime, FormatsMinutesAndSeconds) {
  EXPECT_EQ(TDShowF::FormatTime(0), "00:00.00");
  EXPECT_EQ(TDShowF::FormatTime(75.5), "01:15.50");
  EXPECT_EQ(TDShowF::FormatTime(3600.25), "60:00.25");
}
