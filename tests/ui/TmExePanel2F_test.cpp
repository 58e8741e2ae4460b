// The editor pop-up panels: cancelling every panel, the save type panel and
// the save-as it posts, the grid panel's parsing and its standard button,
// the memo, the cutter's checks and auto-close, and the settings folder.

#include "ui/panels/TmExePanel2F.h"

#include <filesystem>
#include <fstream>

#include "parts/ImageObjData.h"
#include "platform/ModalResult.h"
#include "support/FakeClock.h"
#include "ui/ShownBoardFixture.h"

namespace {

using M = TPanel2Mode;

class EditorPanels : public ShownBoardTest {
 protected:
  // The board fixture is 200 x 100, which the cutter test's background picture matches.
  EditorPanels() : ShownBoardTest(200, 100) {
  }
  // The panel answered as a user would: shown, then the action.
  void Answer(std::function<void(TTmExePanel2F&)> action) {
    // Registers the handler the desktop runs when the panel is shown modally; a Result of -1
    // becomes a modal cancel and anything else becomes OK.
    desktop.AnswerPanel<TTmExePanel2F>([action](TTmExePanel2F& panel) {
      panel.FormShow();
      action(panel);
      return panel.Result == -1 ? kModalCancel : kModalOk;
    });
  }
  // The caption and enabled state of each button the panel offered.
  std::vector<std::pair<std::string, bool>> Offered(M mode) {
    std::vector<std::pair<std::string, bool>> offered;
    Answer([&](TTmExePanel2F& panel) {
      // Every button is recorded with its caption and enabled state before the panel is cancelled,
      // so nothing is chosen.
      for (const TPanel2Button& b : panel.Buttons) offered.emplace_back(b.Caption, b.Enabled);
      panel.CancelClick();
    });
    panel.Ask(mode);
    return offered;
  }

  TTmExePanel2F panel;
};

TEST_F(EditorPanels, CancelOrClosingLeavesNoChoiceInEveryMode) {
  for (M mode : {M::SaveType, M::Exit, M::MailMemo, M::Grid, M::LoadSettings, M::SaveSettings, M::Cutter,
                 M::Camera}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Result is preset to 1 each time, so the expected -1 shows that Ask itself resets it, both
    // when CancelClick runs and when no handler acts.
    panel.Result = 1;
    Answer([](TTmExePanel2F& p) { p.CancelClick(); });
    EXPECT_EQ(panel.Ask(mode), -1);
    // Closed by other means (Escape, the title bar), with no handler run.
    panel.Result = 1;
    EXPECT_EQ(panel.Ask(mode), -1);
  }
}

TEST_F(EditorPanels, ARecordFileRenamesTheFirstSaveButtonWhichStillAnswersOne) {
  struct TCase {
    const char* path;
    const char* caption;
  };
  // Only a path ending in .tmr, in either letter case, switches the first button to the second
  // caption; a .jpeg path and an empty path keep the first. In both cases the button still answers
  // 1.
  for (const TCase& c : {TCase{"/b/board.jpeg", "別名保存 (標準形式)"}, TCase{"/b/take.tmr", "記録ファイル保存"},
                         TCase{"/b/TAKE.TMR", "記録ファイル保存"}, TCase{"", "別名保存 (標準形式)"}}) {
    SCOPED_TRACE(c.path);
    panel.DocumentPath = c.path;
    std::string caption;
    Answer([&](TTmExePanel2F& p) {
      caption = p.Buttons.at(0).Caption;
      p.ButtonClick(0);
    });
    EXPECT_EQ(panel.Ask(M::SaveType), 1);
    EXPECT_EQ(caption, c.caption);
  }
}

TEST_F(EditorPanels, TheSaveTypeChosenIsPostedAsTheBoardsSaveAs) {
  // Buttons 0 to 3 map to save kinds 1, 3, 2 and 7 in that order, and each choice posts one Save
  // command for the board.
  const int kinds[] = {1, 3, 2, 7};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    main.CommandQueue.clear();
    desktop.AnswerPanel<TTmExePanel2F>([i](TTmExePanel2F& p) {
      p.FormShow();
      p.ButtonClick(i);
      return kModalOk;
    });
    AskSaveAsKind("/b/board.jpeg");
    ASSERT_EQ(main.CommandQueue.size(), 1u);
    EXPECT_EQ(main.CommandQueue[0].Code, TCommandCode::Save);
    EXPECT_EQ(main.CommandQueue[0].Data.Number, kinds[i]);
    EXPECT_EQ(main.CommandQueue[0].Argument.Part.Get(), board);
  }
  main.CommandQueue.clear();
  AskSaveAsKind("/b/board.jpeg");  // cancelled
  EXPECT_TRUE(main.CommandQueue.empty());
}

TEST_F(EditorPanels, GridEntriesAreReadAsNumbersAndHeldToWhatTheGridCanDraw) {
  struct TCase {
    const char* spacing;
    const char* transparency;
    std::int32_t storedSpacing;
    std::int32_t storedTransparency;
  };
  // Entries are read as whole numbers, and non-numeric text, including "12x", stores 0. A spacing
  // below 0 becomes 0, and transparency is held within 0..255, so 300 gives 255 and -1 gives 0.
  for (const TCase& c : {TCase{"15", "128", 15, 128}, TCase{"なし", "0", 0, 0}, TCase{"abc", "12x", 0, 0},
                         TCase{"-5", "300", 0, 255}, TCase{"100", "-1", 100, 0}}) {
    SCOPED_TRACE(c.spacing);
    Answer([&](TTmExePanel2F& p) {
      // Panel row 1 edits grid style 0.
      p.GridRows[1].SpacingText = c.spacing;
      p.GridRows[1].TransparencyText = c.transparency;
      p.GridOkClick();
      // A Result of 0 makes Answer report OK.
      p.Result = 0;
    });
    panel.Ask(M::Grid);
    EXPECT_EQ(dm.GridStyles[0].Spacing, c.storedSpacing);
    EXPECT_EQ(dm.GridStyles[0].Transparency, c.storedTransparency);
  }
}

TEST_F(EditorPanels, GridColoursShowSwappedAndGoBackAsTheyWere) {
  // Panel row 2 shows grid style 11.
  dm.GridStyles[11].Color1 = 0x123456;
  dm.GridStyles[11].Spacing = 7;
  std::int32_t shown = 0;
  Answer([&](TTmExePanel2F& p) {
    shown = p.GridRows[2].Color1;
    p.GridRows[2].Color2 = 0x0000FF;  // red, as the shapes show colours
    p.GridOkClick();
  });
  panel.Ask(M::Grid);
  // Colours are shown with the first and third bytes swapped (0x123456 appears as 0x563412) and
  // are swapped back on OK, so an entered 0x0000FF is stored as 0xFF0000.
  EXPECT_EQ(shown, 0x563412);
  EXPECT_EQ(dm.GridStyles[11].Color1, 0x123456);
  EXPECT_EQ(dm.GridStyles[11].Color2, 0xFF0000);
  EXPECT_EQ(dm.GridStyles[11].Spacing, 7);  // the frames have no spacing box
}

TEST_F(EditorPanels, TheGridsStandardButtonActsAtOnceTheMemosWaitsForOk) {
  BoardConfig standard;
  standard.SetDefaultGrid(-1);
  dm.GridStyles[0].Spacing = 77;
  Answer([](TTmExePanel2F& p) {
    // The grid's default button writes the standard grid styles at once, so the Cancel that
    // follows does not undo them.
    p.SetDefaultGridClick();
    p.CancelClick();
  });
  panel.Ask(M::Grid);
  EXPECT_EQ(dm.GridStyles, standard.GridStyles);

  dm.MailText = "ours";
  Answer([](TTmExePanel2F& p) {
    EXPECT_EQ(p.MemoText, "ours");
    // The memo's default only fills the panel; the stored mail text changes only through
    // MemoOkClick.
    p.SetDefaultMemoClick();
    p.CancelClick();
  });
  panel.Ask(M::MailMemo);
  EXPECT_EQ(dm.MailText, "ours");
  Answer([](TTmExePanel2F& p) {
    p.SetDefaultMemoClick();
    p.MemoOkClick();
  });
  panel.Ask(M::MailMemo);
  EXPECT_EQ(dm.MailText, BoardConfig{}.MailText);
}

TEST_F(EditorPanels, TheCutterOffersOnlyTheConversionsThePageHasContentFor) {
  using Offer = std::vector<std::pair<std::string, bool>>;
  const auto enabled = [](const Offer& offer) {
    std::vector<bool> on;
    for (const auto& o : offer) on.push_back(o.second);
    return on;
  };
  // Empty drawing, no background picture, no parts: only the capture.
  EXPECT_EQ(enabled(Offered(M::Cutter)), (std::vector<bool>{true, false, false, false}));

  // The four cutter buttons turn on separately: the first always, the second by a drawn mark, the
  // third by background content (a part in drag mode 5, or a picture), and the fourth here by the
  // text part.
  TObj* part = new TObj(board, "P", kKindText, 0);
  EXPECT_EQ(enabled(Offered(M::Cutter)), (std::vector<bool>{true, false, false, true}));
  // A part in the background layer counts as background.
  part->SetMouseDragMode(5, nullptr);
  EXPECT_EQ(enabled(Offered(M::Cutter)), (std::vector<bool>{true, false, true, true}));
  part->DeleteFromPage(-1, nullptr);

  Draw(3, 3, 1);
  EXPECT_EQ(enabled(Offered(M::Cutter)), (std::vector<bool>{true, true, false, true}));
  // Clearing the drawn cell empties the drawing again, so below only the picture enables the third
  // button.
  dm.DrawBuffer[3 * dm.DrawWidth + 3] = 0;

  TImg picture(200, 100);
  picture.Fill(0);
  // A single pixel that differs from the zero fill is enough for the picture to count as content.
  picture.Pixels[5] = 0xFF000000;
  board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  EXPECT_EQ(enabled(Offered(M::Cutter)), (std::vector<bool>{true, false, true, true}));
}

TEST_F(EditorPanels, TheCutterClosesWhenThePointerLeavesOrTheRightButtonIsPressedAfterEntering) {
  TFakeClock clock;
  panel.Mode = static_cast<int>(M::Cutter);
  const TDesktopRect bounds{100, 100, 300, 260};
  // Each tick passes the pointer position, the panel's bounds and the fake clock's time to the
  // timer handler.
  const auto tick = [&](int x, int y) { panel.DialogMouseCheckTimerTimer({x, y}, bounds, clock.Now()); };

  panel.FormShow();
  // At 500 ms after showing it is too early to look; by 800 ms the pointer is counted.
  clock.Advance(500);
  tick(200, 200);
  EXPECT_FALSE(panel.PointerEntered);  // too early to look
  clock.Advance(300);
  tick(500, 500);
  EXPECT_FALSE(panel.CloseRequested);  // never came in: stays
  tick(200, 200);
  EXPECT_TRUE(panel.PointerEntered);
  // The bounds' right edge is 300, so 320 lies within the 32-pixel margin and 340 lies beyond it.
  tick(320, 200);
  EXPECT_FALSE(panel.CloseRequested);  // within the 32-pixel margin
  tick(340, 200);
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(panel.Result, -1);

  panel.FormShow();
  clock.Advance(800);
  tick(200, 200);
  // A right-button press after the pointer came in also closes the panel.
  desktop.mouseButtons.right.pressedSince = true;
  tick(200, 200);
  EXPECT_TRUE(panel.CloseRequested);
}

TEST_F(EditorPanels, ACutterButtonDraggedOutsideChoosesNothing) {
  panel.Mode = static_cast<int>(M::Cutter);
  panel.FormShow();
  // BtnEndDrag with false (dropped outside) closes with Result -1; with true it answers that
  // button, which is 1 for button 0.
  panel.BtnEndDrag(0, false);
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(panel.Result, -1);
  panel.FormShow();
  panel.BtnEndDrag(0, true);
  EXPECT_EQ(panel.Result, 1);
}

TEST_F(EditorPanels, TheSettingsFolderFallsBackToTheDataFoldersSettingsThenTheDataFolder) {
  const std::string data = folder.Path;
  const std::string settings = data + "/設定";
  const std::string own = data + "/own";
  std::filesystem::create_directories(own);
  const std::string file = own + "/mine.tms";
  { std::ofstream(file) << "x"; }

  // A settings file that exists gives its own folder. An empty path falls back to the data folder
  // while no settings subfolder exists. A missing file uses the subfolder once it exists. With
  // both gone, the data folder is used.
  EXPECT_EQ(TTmExePanel2F::SettingsFolder(file, data), own);
  EXPECT_EQ(TTmExePanel2F::SettingsFolder("", data), data);  // no "設定" folder yet
  std::filesystem::create_directories(settings);
  EXPECT_EQ(TTmExePanel2F::SettingsFolder(own + "/gone.tms", data), settings);
  std::filesystem::remove_all(settings);
  std::filesystem::remove_all(own);
  EXPECT_EQ(TTmExePanel2F::SettingsFolder(file, data), data);
}

TEST_F(EditorPanels, TheSavePanelNamesTheSettingsFileItWillWrite) {
  // With no settings path set, the caption names the standard settings file that the panel would
  // write.
  main.SettingsPath.clear();
  std::string caption;
  Answer([&](TTmExePanel2F& p) {
    caption = p.Caption;
    p.CancelClick();
  });
  panel.Ask(M::SaveSettings);
  EXPECT_EQ(caption, "設定保存 - 標準設定.tms");
}

}  // namespace
