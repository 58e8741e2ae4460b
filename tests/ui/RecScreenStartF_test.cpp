// The recording settings dialog and the capture form's recording: the
// remembered choices, Cancel, and a recording that becomes the form's part.

#include "ui/capture/RecScreenStartF.h"

#include <string>
#include <vector>

#include "board/EngineFixture.h"
#include "media/FakeRecordingSource.h"
#include "media/capture/RecordingTitle.h"
#include "model/Obj.h"
#include "support/FakeCaptureWindows.h"
#include "ui/capture/RecScreenF.h"

namespace {

// Each case has to come back unchanged after loading it into the dialog's controls and reading it
// out again; quiet combines its start and stop codes with kNoPrintScreenBit.
TEST(RecordingSettings, TheControlsKeepTheRememberedChoices) {
  struct TCase {
    const char* name;
    TRecordingSettings settings;
  };
  TRecordingSettings quiet;
  quiet.mousePartName = "ﾏｳｽ大";
  quiet.cursorDisplay = 2;
  quiet.stopCode = static_cast<std::int32_t>(TRecordingStop::NumLock) | kNoPrintScreenBit;
  quiet.soundChoice = 12;
  quiet.startCode = static_cast<std::int32_t>(TRecordingStart::MouseButton) | kNoPrintScreenBit;
  quiet.speedChoice = 7;
  TRecordingSettings none;
  none.mousePartName.clear();
  // A cursor display of -1 and sound choice 0 make sure a "nothing" choice also comes back
  // unchanged.
  none.cursorDisplay = -1;
  none.soundChoice = 0;
  for (const TCase& c : {TCase{"program start", TRecordingSettings{}}, TCase{"every other choice", quiet},
                         TCase{"nothing shown or heard", none}}) {
    SCOPED_TRACE(c.name);
    TRecScreenStartF dialog;
    dialog.LoadSettings(c.settings);
    // The mouse list is filled after loading, with the remembered name, so the name has to be
    // found in the list to be read back.
    dialog.FillMouseList(c.settings.mousePartName);
    const TRecordingSettings back = dialog.StoredSettings();
    EXPECT_EQ(back.mousePartName, c.settings.mousePartName);
    EXPECT_EQ(back.cursorDisplay, c.settings.cursorDisplay);
    EXPECT_EQ(back.stopCode, c.settings.stopCode);
    EXPECT_EQ(back.soundChoice, c.settings.soundChoice);
    EXPECT_EQ(back.startCode, c.settings.startCode);
    EXPECT_EQ(back.speedChoice, c.settings.speedChoice);
  }
}

// A name not in the list selects entry 0, "なし". The default button then brings every value back to
// those of a default-constructed TRecordingSettings.
TEST(RecordingSettings, AnUnknownMousePartNameChoosesNoneAndDefaultsAreTheStartValues) {
  TRecScreenStartF dialog;
  dialog.FillMouseList("ﾏｳｽ特大");
  EXPECT_EQ(dialog.MouseIndex, 0);
  EXPECT_EQ(dialog.MouseItems[0], "なし");
  dialog.SetDefaultBtnClick();
  const TRecordingSettings back = dialog.StoredSettings();
  const TRecordingSettings start;
  EXPECT_EQ(back.mousePartName, start.mousePartName);
  EXPECT_EQ(back.cursorDisplay, start.cursorDisplay);
  EXPECT_EQ(back.stopCode, start.stopCode);
  EXPECT_EQ(back.soundChoice, start.soundChoice);
  EXPECT_EQ(back.startCode, start.startCode);
  EXPECT_EQ(back.speedChoice, start.speedChoice);
}

// Registers the fake recording source and saves the global remembered settings; the destructor
// restores both, so one test's choices never reach another.
class FormRecording : public EngineTest {
 protected:
  FormRecording() : windows({0, 0, 640, 480}) {
    board = Attached(640, 480);
    desktop.screen = std::make_unique<TImg>(640, 480);
    desktop.screen->Fill(0xFF204060u);
    SetRecordingSource(&source);
    saved = RecScreenSettings();
  }
  ~FormRecording() override {
    SetRecordingSource(nullptr);
    RecScreenSettings() = saved;
  }

  TFakeCaptureWindows windows;
  TFakeClock clock{36000000};
  TFakeRecordingSource source{clock};
  TRecordingSettings saved;
  TObj* board = nullptr;
};

// Cancel in the settings dialog closes the form with no part, adds no child to the board and never
// grabs a frame.
TEST_F(FormRecording, CancelInTheSettingsClosesTheFormWithoutRecording) {
  TRecScreenF form;
  form.ParentPart = board;
  ASSERT_TRUE(form.GrabScreen());
  desktop.AnswerPanel<TRecScreenStartF>([](TRecScreenStartF& dialog) {
    dialog.CancelBtnClick();
    return 2;
  });
  const std::size_t before = board->Children.size();
  form.RecScreenStartBtnClick();
  EXPECT_TRUE(form.CloseRequested);
  EXPECT_FALSE(form.ResultPart);
  EXPECT_EQ(board->Children.size(), before);
  EXPECT_EQ(source.grabs, 0);
}

// The fake source turns the left 20 columns white after 120 of elapsed time, and Escape is pressed
// at 400, which stops the recording chosen below.
TEST_F(FormRecording, ARecordingWithoutAMicrophoneWarnsAndStillGetsItsSoundPage) {
  TRecScreenF form;
  form.ParentPart = board;
  ASSERT_TRUE(form.GrabScreen());
  form.SetSelection({10, 10, 50, 40});
  source.picture = [](int elapsed, int x, int) { return elapsed > 120 && x < 20 ? 0xFFFFFFFFu : 0xFF000000u; };
  source.presses[TRecordingKey::Escape] = {400};
  // The titles the program shows while the source is polled, in order.
  std::vector<std::string> titles;
  // Records a title only when it differs from the last one noted, so the list holds each change of
  // title in order.
  const auto noteTitle = [&] {
    if (titles.empty() || titles.back() != RecordingTitle()) titles.push_back(RecordingTitle());
  };
  int depthWhileRecording = 0;
  // Notes the hiding depth while the source is polled; it is one deeper than when the form is only
  // open.
  source.pointer = [&](int elapsed) {
    depthWhileRecording = windows.hiddenDepth;
    noteTitle();
    return TRecordedPointer{7, 15 + elapsed / 100, 20};
  };
  source.buttons = [&](int) {
    noteTitle();
    return 0;
  };
  desktop.AnswerPanel<TRecScreenStartF>([](TRecScreenStartF& dialog) {
    dialog.Stop = TRecordingStop::Escape;
    dialog.SpeedIndex = 0;
    dialog.SoundIndex = 1;
    dialog.MouseIndex = 0;
    dialog.RecStartBtnClick();
    return 1;
  });
  form.RecScreenStartBtnClick();
  // Hiding is 2 during recording and goes back to 1 afterwards, the level of the still-open form.
  EXPECT_EQ(depthWhileRecording, 2);
  EXPECT_EQ(windows.hiddenDepth, 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"[開始待ち(PrintScreen)]", "[録画中]"}));
  EXPECT_EQ(RecordingTitle(), "");
  ASSERT_TRUE(form.ResultPart);
  TObj* part = form.ResultPart.Get();
  EXPECT_EQ(part->Parent, board);
  EXPECT_EQ(part->Width, 40);
  EXPECT_GE(part->PageCount(), 3);
  ASSERT_FALSE(desktop.boxes().empty());
  // The first box has to begin with the message about the recording device.
  EXPECT_EQ(desktop.boxes()[0].text.rfind("録音デバイスが開けません。", 0), 0u);
  bool hasSound = false;
  for (TObj* child : part->Children) hasSound |= child->Name == "Sound" && child->Kind == kKindSound;
  EXPECT_TRUE(hasSound);
  // The stop key chosen in the dialog is kept in the global remembered settings.
  EXPECT_EQ(RecScreenSettings().stopCode, static_cast<std::int32_t>(TRecordingStop::Escape));
  EXPECT_TRUE(form.CloseRequested);
}

}  // namespace
