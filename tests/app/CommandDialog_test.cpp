// The command dialog: its buttons' commands and requests, its drag-release,
// its closing by the pointer and the exit choices.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "net/Net.h"
#include "app/ExitPanelAnswer.h"
#include "app/CommandQueue.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"
#include "storage/VFile.h"
#include "ui/panels/TmDialogF.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmNewF.h"

namespace {

using B = TDialogButton;
using Q = TCommandCode;

// Each test starts with the shared dialog shown at time kShownAt over a board of 400 by 300.
class CommandDialog : public AppTest {
 protected:
  CommandDialog() {
    board = LaidOutBoard(400, 300);
    dialog.FormShow(kShownAt);
  }
  // Returns the queued codes and empties the queue, so each check sees only what was posted since
  // the last call.
  std::vector<Q> Queued() {
    std::vector<Q> codes;
    for (const TEventData& item : main.Commands().Queued()) codes.push_back(item.Code);
    main.Commands().Clear();
    return codes;
  }
  // The show time. The timer checks pass times relative to it, so kShownAt + 700 is 700 ms after
  // the dialog appeared.
  static constexpr int kShownAt = 10'000;
  // The dialog rectangle handed to every timer check. Its width is 357 − 100 = 257 and its height
  // is 394 − 100 = 294.
  const TDesktopRect bounds{100, 100, 357, 394};

  TProgramHosts hosts;
  TObj* board = nullptr;
  TTmDialogF& dialog = TmDialogF();
};

TEST_F(CommandDialog, NewQueuesTheNewButtonByIdAndStaysOpenUntilItRuns) {
  dialog.Click(B::New, true);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, Q::RunQueuedButtonCommand);
  EXPECT_EQ(main.Commands().Queued().front().Text, "New");
  EXPECT_FALSE(dialog.CloseRequested);
  // When the queue runs it, the new and add dialog opens and this one closes.
  main.ProcessPending();
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_TRUE(Queued().empty());
  ASSERT_FALSE(desktop.panels().empty());
  EXPECT_EQ(desktop.panels().back(), typeid(TTmNewF));
}

// answer registers the reply to the next two-choice panel: it checks the caption, then clicks
// every button whose result is the given choice.
TEST_F(CommandDialog, CameraPanelAddsACameraPartOrTakesTheCameraAsBackground) {
  auto answer = [this](TPanel2Result choice) {
    desktop.AnswerPanel<TTmExePanel2F>([choice](TTmExePanel2F& panel) {
      panel.FormShow();
      EXPECT_EQ(panel.Caption, "カメラ");
      for (std::size_t i = 0; i < panel.Buttons.size(); ++i)
        if (panel.Buttons[i].Result == choice) panel.ButtonClick(i);
      return kModalOk;
    });
  };
  answer(TPanel2Result::CameraPart);
  dialog.WindowModeBtnClick(B::PageBackCamera);
  TObj* camera = nullptr;
  // The script that makes it a camera part takes effect when the board runs.
  for (TObj* child : board->Children)
    if (child->Kind == kKindExe && child->Source.find("\"*CaptureImage.sys\"") != std::string::npos) camera = child;
  ASSERT_NE(camera, nullptr);
  EXPECT_DOUBLE_EQ(camera->PagePos, 0.1) << "a new camera part is live";
  EXPECT_NE(camera->Text.find("ReqSize="), std::string::npos);
  EXPECT_EQ(TmExeDM->ChosenPageMode, -1);

  // The dialog is shown again and the queue emptied, so only the second choice's posts are
  // inspected.
  dialog.FormShow(kShownAt);
  Queued();
  answer(TPanel2Result::CameraBackground);
  dialog.WindowModeBtnClick(B::PageBackCamera);
  EXPECT_EQ(TmExeDM->ChosenPageMode, 3);
  const std::vector<Q> queued = Queued();
  EXPECT_NE(std::find(queued.begin(), queued.end(), Q::StartBoardCamera), queued.end());
  // TmExeDM is shared beyond this test, so its page mode is put back to -1.
  TmExeDM->ChosenPageMode = -1;
}

TEST_F(CommandDialog, ADragLetGoOutsideRunsNothingAndInsideRunsTheButton) {
  // The last two arguments match the width and height of bounds (257, 294). A release at x 257
  // counts as outside, so nothing runs; a release at (0, 293) is inside, so Save is queued. Both
  // close the dialog.
  dialog.BtnEndDrag(B::Save, 257, 10, 257, 294);
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_TRUE(Queued().empty());
  dialog.FormShow(kShownAt);
  dialog.BtnEndDrag(B::Save, 0, 293, 257, 294);
  EXPECT_TRUE(dialog.CloseRequested);
  EXPECT_EQ(Queued(), std::vector<Q>{Q::Save});
}

TEST_F(CommandDialog, ThePointerClosesItOnlyAfterEnteringAndAfter750Ms) {
  // near is 15 px past the right edge at 357 and far is 32 px past it, so the close margin lies
  // between the two.
  const TDesktopPoint inside{200, 200}, near{340 + 32, 200}, far{357 + 32, 200};
  // Too early: nothing counts, not even the pointer inside.
  dialog.DialogMouseCheckTimerTimer(inside, bounds, kShownAt + 700);
  dialog.DialogMouseCheckTimerTimer(far, bounds, kShownAt + 720);
  EXPECT_FALSE(dialog.PointerEntered);
  EXPECT_FALSE(dialog.CloseRequested);
  // Never entered: a pointer far away and a right press do not close it.
  desktop.mouseButtons.right.down = true;
  dialog.DialogMouseCheckTimerTimer(far, bounds, kShownAt + 800);
  EXPECT_FALSE(dialog.CloseRequested);
  desktop.mouseButtons.right.down = false;
  // Entered, then within the margin, then beyond it.
  dialog.DialogMouseCheckTimerTimer(inside, bounds, kShownAt + 900);
  EXPECT_TRUE(dialog.PointerEntered);
  dialog.DialogMouseCheckTimerTimer(near, bounds, kShownAt + 1000);
  EXPECT_FALSE(dialog.CloseRequested);
  dialog.DialogMouseCheckTimerTimer(far, bounds, kShownAt + 1100);
  EXPECT_TRUE(dialog.CloseRequested);
}

TEST_F(CommandDialog, ARightPressAfterEnteringClosesIt) {
  dialog.DialogMouseCheckTimerTimer({200, 200}, bounds, kShownAt + 800);
  // The check reads pressedSince, not down, so a press that started after entering closes the
  // dialog.
  desktop.mouseButtons.right.pressedSince = true;
  dialog.DialogMouseCheckTimerTimer({200, 200}, bounds, kShownAt + 900);
  EXPECT_TRUE(dialog.CloseRequested);
}

TEST_F(CommandDialog, AJoinedBoardMayChooseOnlyTheFileBackground) {
  TNetF net;
  NetF = &net;
  net.State = TShareState::Joined;
  dialog.FormShow(kShownAt);
  // The network object is local, so the global is cleared before checking; the enabled states were
  // set when the dialog was shown.
  NetF = nullptr;
  EXPECT_FALSE(dialog.IsEnabled(B::PageBackTm));
  EXPECT_FALSE(dialog.IsEnabled(B::PageBackPC));
  EXPECT_FALSE(dialog.IsEnabled(B::PageBackCamera));
  EXPECT_TRUE(dialog.IsEnabled(B::PageBackFile));
  EXPECT_EQ(dialog.GroupCaption, "ネットワーク接続中は接続先背景を表示");
}

TEST_F(CommandDialog, WindowButtonsLeaveRequests) {
  const struct {
    B button;
    int windowMode;
    int window;
    int page;
  } cases[] = {{B::NormalWindow, 2, 0, 0}, {B::NormalWindow, 0, 7, 0}, {B::TopMostWindow, 0, 4, 0},
               {B::FullScreen, 0, 2, -1},  {B::PageBackPC, 0, -1, 1}, {B::PageBackTm, 2, -1, 0}};
  // Each row gives the button, the mode noted beforehand and the expected window and page
  // requests. For example, NormalWindow asks for 0 when coming from mode 2 and for 7 when coming
  // from mode 0. The buttons only leave requests, so nothing is queued.
  for (const auto& c : cases) {
    main.WindowModes().NoteWindowMode(c.windowMode);
    dialog.FormShow(kShownAt);
    dialog.Click(c.button, true);
    EXPECT_EQ(dm.ChosenWindowMode, c.window) << static_cast<int>(c.button) << " from " << c.windowMode;
    EXPECT_EQ(dm.ChosenPageMode, c.page) << static_cast<int>(c.button) << " from " << c.windowMode;
    EXPECT_TRUE(dialog.CloseRequested);
  }
  EXPECT_TRUE(Queued().empty());
}

TEST_F(CommandDialog, TheGridButtonSwitchesTheGridAndKeepsItInTheBoard) {
  // Reads GridOn back from the config stream in the board's file, so the test checks the stored
  // value and not only the live one.
  auto stored = [this] {
    BoardConfig config;
    TVFile stream(board->GetPFile(), kConfigStream);
    ReadBoardConfigFrom(stream, config, 0, 0);
    return config.GridOn;
  };
  for (const bool on : {true, false}) {
    dialog.FormShow(kShownAt);
    // Before each click the button shows the opposite of what the click sets; each click flips
    // GridOn and writes the new value to the board.
    EXPECT_EQ(dialog.IsDown(B::GridDisp), !on);
    // As the view reports a click of the grid button.
    dialog.Click(B::GridDisp, true);
    EXPECT_TRUE(dialog.CloseRequested);
    EXPECT_EQ(dm.GridOn, on ? 1 : 0);
    EXPECT_EQ(stored(), on ? 1 : 0);
  }
}

TEST_F(CommandDialog, HideOrShowToolTogglesTheBarAndAHiddenBarShownStaysShown) {
  const struct {
    std::int32_t display;
    const char* caption;
    std::int32_t after;
    bool visible;
  } cases[] = {{0, "隠す", 0x100, false}, {1, "表示", 0, true}};
  for (const auto& c : cases) {
    // The bar is set up to match each case's display setting before the caption and the toggle are
    // checked: display 0 becomes 0x100 with the bar hidden, and 1 becomes 0 with the bar shown.
    dm.ShowToolButtons(c.display == 0, false);
    BoardConfig settings = dm.Config();
    settings.ToolDisplay = c.display;
    dm.Window().ApplySettings(settings);
    dialog.FormShow(kShownAt);
    EXPECT_EQ(dialog.HideOrShowCaption, c.caption) << c.display;
    dialog.Click(B::HideOrShowTool, true);
    EXPECT_EQ(dm.ToolDisplay, c.after) << c.display;
    EXPECT_EQ(dm.ToolBar().ToolButtonsVisible, c.visible) << c.display;
  }
}

TEST_F(CommandDialog, ExitAsksOrLeavesItToTheExitCommandByTheAutoSaveMode) {
  const struct {
    int mode;
    bool named;
    bool asks;
  } cases[] = {{0, false, true}, {0, true, true},  {1, false, false}, {1, true, true},
               {2, false, false}, {2, true, false}, {3, false, false}, {3, true, false}};
  // Mode 0 always asks and mode 1 asks only when the document has a path. Modes 2 and 3 never ask
  // and queue ExitByAutoSaveMode instead; no message box appears in any case.
  for (const auto& c : cases) {
    dm.AutoSaveMode = c.mode;
    main.SetDocumentPath(c.named ? folder.File("named.tmj") : "");
    const std::size_t panels = desktop.panels().size();
    dialog.FormShow(kShownAt);
    if (c.asks) AnswerExitPanel(desktop, TPanel2Result::None);
    dialog.Click(B::Exit, true);
    const std::vector<Q> queued = Queued();
    EXPECT_EQ(desktop.panels().size() - panels, c.asks ? 1u : 0u) << c.mode << " " << c.named;
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_EQ(queued, c.asks ? std::vector<Q>{} : std::vector<Q>{Q::ExitByAutoSaveMode}) << c.mode << " " << c.named;
    EXPECT_TRUE(dialog.CloseRequested);
  }
}

TEST_F(CommandDialog, TheExitPanelsChoicesSaveThenEndQuitOrStay) {
  dm.AutoSaveMode = 0;
  main.SetDocumentPath(folder.File("named.tmj"));
  struct TCase {
    TPanel2Result choice;
    std::vector<Q> queued;
    bool stopped;
  };
  const TCase cases[] = {{TPanel2Result::SaveAndExit, {Q::Save}, false},
                         {TPanel2Result::ExitWithoutSaving, {}, true},
                         {TPanel2Result::None, {}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(ResultNumber(c.choice));
    // StopRequested is cleared for each case, so only the choice made in that pass can set it.
    sim.StopRequested = false;
    dialog.FormShow(kShownAt);
    std::string path;
    AnswerExitPanel(desktop, c.choice, &path);
    dialog.Click(B::Exit, true);
    EXPECT_EQ(path, main.DocumentPath());
    // The items are copied before Queued() clears the queue, so the Data of the posted save can
    // still be checked.
    const std::vector<TEventData> items(main.Commands().Queued().begin(), main.Commands().Queued().end());
    EXPECT_EQ(Queued(), c.queued);
    // Data not 0: the board ends once the save succeeded.
    if (!items.empty()) {
      EXPECT_NE(items.front().Data.Number, 0);
    }
    EXPECT_EQ(sim.StopRequested, c.stopped);
    EXPECT_TRUE(dialog.CloseRequested);
  }
}

}  // namespace
