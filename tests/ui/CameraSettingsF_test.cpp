// The camera settings dialog: filled from a camera part's text, size and
// flags or from the board's default words, applied to the part or written
// back as the defaults, and its standard button.

#include "ui/camera/CameraSettingsF.h"

#include <gtest/gtest.h>

#include "board/EngineFixture.h"
#include "model/Obj.h"
#include "platform/ModalResult.h"
#include "ui/panels/TmDialogF.h"
#include "ui/panels/TmExePanel2F.h"

namespace {

// The dialog writes its defaults into the four words held here, not into the board. It is told the
// board's 1024 x 768 size, so that sizes can be held to the board's 4:3 aspect and the full-screen
// entry can be matched.
class CameraSettingsDialog : public EngineTest {
 protected:
  CameraSettingsDialog() {
    board = Attached(1024, 768);
    dialog.Defaults = &words;
    dialog.BoardWidth = 1024;
    dialog.BoardHeight = 768;
  }
  TObj* CameraPart(int width, int height, const std::string& text) {
    auto* part = new TObj(board, "Camera", kKindExe, 0);
    part->SetSize(width, height, nullptr);
    part->Text = text;
    return part;
  }

  TObj* board = nullptr;
  // These start as all zeros, and loading the defaults from zeros shows the standard values.
  std::array<std::int32_t, 4> words{};
  TCameraSettingsF dialog;
};

// The first field is the interval, and 320x240 picks recording item 1. ReqSize 640,480 picks
// capture item 2. TrColor 16777216 (0x1000000) gives a colour tag of 0, the first colour item. The
// unscaled 640 x 480 part shows as display item 2.
TEST_F(CameraSettingsDialog, APartsTextFillsIntervalRecordingSizeCaptureSizeAndColour) {
  TObj* part = CameraPart(640, 480, "1,320x240,ReqSize=640,480,TrColor=16777216");
  dialog.LoadSettings(part, false);
  EXPECT_EQ(dialog.Caption, "カメラ設定 - Camera");
  EXPECT_EQ(dialog.Interval, "1");
  EXPECT_EQ(dialog.RecordingItem, 1);
  EXPECT_EQ(dialog.CaptureItem, 2);
  EXPECT_EQ(dialog.ColourTag, 0u);
  EXPECT_EQ(dialog.ColourItem, 0);
  EXPECT_EQ(dialog.DisplayItem, 2);
}

// The shown size is the part's size times its scale. For example, 640 x 0.5 gives 320x240, item 1,
// and 320 x 3.2 gives the board's 1024x768, the full-screen item 3. A shown or requested size that
// no item has gets its own bracketed entry, at 7 or 14.
TEST_F(CameraSettingsDialog, ShownAndRequestedSizesPickTheirItemsOrAnOwnEntry) {
  struct Case {
    int width, height;
    double scale;
    std::string text;
    int display;
    std::string displayText;
    int capture;
    std::string captureText;
  };
  for (const Case& c : {Case{640, 480, 0.5, "", 1, "320x240", 2, "640x480"},
                        Case{320, 240, 3.2, "", 3, "全画面", 1, "320x240"},
                        Case{123, 45, 1.0, "0.2,320x240,ReqSize=1280,720", 7, "(123x45)", 12, "1280x720"},
                        Case{640, 360, 1.0, "x,ReqSize=700,500", 6, "640x360", 14, "(700x500)"}}) {
    TObj* part = CameraPart(c.width, c.height, c.text);
    part->SetScaleX(c.scale);
    part->SetScaleY(c.scale);
    dialog.LoadSettings(part, false);
    ASSERT_GT(dialog.DisplayItems.size(), static_cast<std::size_t>(c.display));
    ASSERT_GT(dialog.CaptureItems.size(), static_cast<std::size_t>(c.capture));
    EXPECT_EQ(dialog.DisplayItem, c.display) << c.width << "x" << c.height;
    EXPECT_EQ(dialog.DisplayItems[static_cast<std::size_t>(c.display)], c.displayText);
    EXPECT_EQ(dialog.CaptureItem, c.capture) << c.text;
    EXPECT_EQ(dialog.CaptureItems[static_cast<std::size_t>(c.capture)], c.captureText);
    // A text whose first number is none: the standard interval.
    if (c.text.empty() || c.text[0] == 'x') {
      EXPECT_EQ(dialog.Interval, "0.2");
    }
  }
}

// A 1280 x 720 capture on the 4:3 board is held to 720 high and 720 x 4 / 3 = 960 wide. The part
// is given that size, and its scale of 640 / 960 makes it show at the chosen 640 x 480. The text
// gets the new ReqSize and the size of recording item 3.
TEST_F(CameraSettingsDialog, OkGivesThePartItsSizeScaleWordAndTextHeldToTheBoardsAspect) {
  TObj* part = CameraPart(320, 240, "");
  dialog.LoadSettings(part, false);
  dialog.CaptureItem = 12;  // 1280 x 720 on a 4:3 board
  dialog.DisplayItem = 2;   // 640 x 480
  dialog.MirrorLeftRight = true;
  dialog.Transparent = true;
  dialog.TrColorComboBoxChange(2);  // green
  dialog.Interval = "0.5";
  dialog.RecordingItem = 3;
  dialog.OKBtnClick();
  EXPECT_TRUE(dialog.SettingsApplied);
  EXPECT_EQ(part->Width, 960);
  EXPECT_EQ(part->Height, 720);
  EXPECT_EQ(part->Text, "0.5,800x600,ReqSize=960,720,TrColor=16842496");
  EXPECT_EQ(part->Tag16, 0x1100);
  EXPECT_DOUBLE_EQ(part->GetLocalScaleX(), 640.0 / 960);
  EXPECT_EQ(part->Memo, "下側のボタンで録画と一時停止が出来ます。");
  // Loaded again, the dialog shows what OK gave.
  dialog.LoadSettings(part, false);
  EXPECT_EQ(dialog.CaptureItem, 14);
  EXPECT_EQ(dialog.ColourItem, 2);
  EXPECT_TRUE(dialog.MirrorLeftRight);
  EXPECT_FALSE(dialog.MirrorTopBottom);
  EXPECT_EQ(dialog.RecordingItem, 3);
}

// On defaults, the first word's low bytes hold the display item and, above it, the capture item:
// 0x0502 for capture 5 and display 2, and later 0x0906 for 9 and 6. The second word holds the
// interval in hundredths, so 0.2 is stored as 20 and 1.5 as 150.
TEST_F(CameraSettingsDialog, TheDefaultsAreReadAndWrittenAsTheBoardsFourWords) {
  dialog.LoadSettings(nullptr, true);
  EXPECT_EQ(dialog.CaptureItem, 5);
  EXPECT_EQ(dialog.DisplayItem, 2);
  EXPECT_EQ(dialog.Interval, "0.2");
  EXPECT_EQ(dialog.RecordingItem, 1);
  EXPECT_EQ(dialog.ColourTag, 0xFFFFFFu);
  EXPECT_TRUE(dialog.MatchScreen);
  dialog.OKBtnClick();
  EXPECT_EQ(words, (std::array<std::int32_t, 4>{static_cast<std::int32_t>(0x80000502u), 20, 0x20000, 0x1FFFFFF}));
  dialog.CaptureItem = 9;
  dialog.DisplayItem = 6;
  dialog.MirrorTopBottom = true;
  dialog.MatchScreen = false;
  dialog.Interval = "1.5";
  dialog.RecordingItem = 0;
  dialog.TrColorComboBoxChange(4);
  dialog.OKBtnClick();
  EXPECT_EQ(words, (std::array<std::int32_t, 4>{static_cast<std::int32_t>(0x81800906u), 150, 0x10000, 0x10000FF}));
  dialog.LoadSettings(nullptr, true);
  EXPECT_EQ(dialog.CaptureItem, 9);
  EXPECT_EQ(dialog.DisplayItem, 6);
  EXPECT_TRUE(dialog.MirrorTopBottom);
  EXPECT_FALSE(dialog.MatchScreen);
  EXPECT_EQ(dialog.Interval, "1.5");
  EXPECT_EQ(dialog.RecordingItem, 0);
  EXPECT_EQ(dialog.ColourItem, 4);
}

// Loading the defaults before each typed value starts every round from the same words. Each of
// these values ends up as 1 hundredth.
TEST_F(CameraSettingsDialog, AnIntervalBelowAHundredthOrNoNumberIsStoredAsOneHundredth) {
  for (const char* typed : {"0.001", "abc", "-3"}) {
    dialog.LoadSettings(nullptr, true);
    dialog.Interval = typed;
    dialog.OKBtnClick();
    EXPECT_EQ(words[1], 1) << typed;
  }
}

// The standard button only resets the fields. The words stay as they were until OK.
TEST_F(CameraSettingsDialog, TheStandardButtonShowsTheStandardValuesAndStoresNothing) {
  words = {static_cast<std::int32_t>(0x81800906u), 150, 0x10000, 0x10000FF};
  const auto before = words;
  dialog.LoadSettings(nullptr, true);
  dialog.SetDefaultBtnClick();
  EXPECT_EQ(dialog.CaptureItem, 5);
  EXPECT_EQ(dialog.Interval, "0.2");
  EXPECT_EQ(words, before);
}

// The part is deleted while the dialog still has it loaded. OK must then neither apply settings
// nor fall back to writing the defaults, with or without the standard button pressed first.
TEST_F(CameraSettingsDialog, OkForAPartThatWentWhileOpenWritesNoDefaults) {
  words = {static_cast<std::int32_t>(0x81800906u), 150, 0x10000, 0x10000FF};
  const auto before = words;
  for (const bool standardFirst : {false, true}) {
    TObj* part = CameraPart(320, 240, "");
    dialog.LoadSettings(part, false);
    delete part;
    if (standardFirst) dialog.SetDefaultBtnClick();
    dialog.Interval = "3";
    dialog.OKBtnClick();
    EXPECT_FALSE(dialog.SettingsApplied) << standardFirst;
    EXPECT_EQ(words, before) << standardFirst;
  }
}

// The first answer presses the camera panel's settings button. The second must then see the dialog
// opened with no part, on the defaults. Its interval of 2 is stored as 200 hundredths in the
// engine's camera defaults.
TEST_F(CameraSettingsDialog, TheCameraPanelsSettingsButtonOpensTheDialogOnTheDefaults) {
  int shown = 0;
  desktop.AnswerPanel<TTmExePanel2F>([](TTmExePanel2F& panel) {
    panel.FormShow();
    for (std::size_t i = 0; i < panel.Buttons.size(); ++i) {
      if (panel.Buttons[i].Caption != "カメラの設定") continue;
      EXPECT_TRUE(panel.Buttons[i].Enabled);
      panel.ButtonClick(i);
    }
    return kModalOk;
  });
  desktop.AnswerPanel<TCameraSettingsF>([&](TCameraSettingsF& shownDialog) {
    ++shown;
    EXPECT_EQ(shownDialog.EditedPart.Get(), nullptr);
    EXPECT_EQ(shownDialog.Caption, "カメラ設定");
    shownDialog.Interval = "2";
    shownDialog.OKBtnClick();
    return kModalOk;
  });
  TmDialogF().Click(TDialogButton::PageBackCamera, false);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dm.CameraDefaults[1], 200);
}

}  // namespace
