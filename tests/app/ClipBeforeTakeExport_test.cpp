// A take saved as a GIF or a movie first asks for the clip settings: a
// cancel brings the finishing panel back, and the area, size, frames a
// second and repeats chosen reach the export.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>

#include "app/AppFixture.h"
#include "app/RecordTakeHost.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/FramePixels.h"
#include "parts/ImageObjData.h"
#include "platform/ModalResult.h"
#include "ui/panels/SaveClipF.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

constexpr int kFinishGif = 3;
constexpr int kFinishSave = 2;

class ClipBeforeTakeExport : public AppTest {
 protected:
  ClipBeforeTakeExport() { Board(400, 300); }

  void AnswerFinishPanel(int choice) {
    desktop.AnswerPanel<TTmExePanel3F>([choice](TTmExePanel3F& panel) {
      panel.Choice = choice;
      return kModalOk;
    });
  }

  TRecordTakeHost takes{main};
};

TEST_F(ClipBeforeTakeExport, ACancelledClipShowsThePanelAgainAndTheChosenClipShapesTheGif) {
  AnswerFinishPanel(kFinishGif);
  desktop.AnswerPanel<TSaveClipF>([](TSaveClipF& clip) {
    clip.FormShow();
    return kModalCancel;
  });
  AnswerFinishPanel(kFinishGif);
  bool gifMode = false;
  desktop.AnswerPanel<TSaveClipF>([&gifMode, this](TSaveClipF& clip) {
    gifMode = clip.GifMode;
    EXPECT_EQ(clip.Target, main.BoardRoot());
    clip.FormShow();
    clip.AreaComboBoxChange(1);
    clip.SaveSizeSelectCBoxChange(2);
    clip.LoopCountCBoxChange(3);
    clip.OKBtnClick();
    return kModalOk;
  });
  TTakeFinishChecks checks;
  EXPECT_EQ(takes.RunFinishPanel("記録終了", checks), kFinishGif);
  EXPECT_TRUE(gifMode);
  // The export shows the centre half of the board.
  EXPECT_EQ(sim.ZoomRect, (TRect{100, 75, 300, 225}));

  TObj record(nullptr, "record", kKindImage, -1);
  record.Width = 400;
  record.Height = 300;
  StoreSolidFrame(&record, 0, 0xFF336699u);
  record.SetPageTime(0, 200);
  const std::string path = folder.File("take.gif");
  ASSERT_TRUE(takes.ExportTakeAsGif(record, path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(bytes.size(), 13u);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  // Half of the centre half: 100 x 75.
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8, 100);
  EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8, 75);
  // Three showings repeat twice.
  const std::size_t loop = bytes.find("NETSCAPE2.0");
  ASSERT_NE(loop, std::string::npos);
  EXPECT_EQ(static_cast<unsigned char>(bytes[loop + 13]), 2);
  // The next export starts from the whole board again.
  EXPECT_EQ(sim.ZoomRect, TRect{});
}

TEST_F(ClipBeforeTakeExport, SavingAsARecordFileAsksNoClip) {
  AnswerFinishPanel(kFinishSave);
  TTakeFinishChecks checks;
  EXPECT_EQ(takes.RunFinishPanel("記録終了", checks), kFinishSave);
  ASSERT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(desktop.panels()[0], typeid(TTmExePanel3F));
}

}  // namespace
