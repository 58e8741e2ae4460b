// The input dialog's panels driven through their handlers, as the view
// drives them.

#include "ui/panels/InputDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "support/NeutralEngineHost.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// A window that keeps the commands posted to it.
class TPostingHost : public TNeutralEngineHost {
 public:
  // Only the command code is kept; the two values are dropped.
  void PostCommand(TCommandValue, TCommandValue, TCommandCode code) override { posted.push_back(code); }
  std::vector<TCommandCode> posted;
};

// The board is 1280x720, which is the size the x1 item of the size list returns.
class InputDlg : public ::testing::Test {
 protected:
  InputDlg() {
    SetEngineHost(&host);
    board.Width = 1280;
    board.Height = 720;
    // Pages 1 to 9 are inserted and page 2 is made current. The page-range defaults start at 2 and
    // the shuffle runs to the last page, 9.
    for (int i = 1; i < 10; ++i) board.InsertPage(i, "", -1);
    board.SetPagePosition(2);
    dm.AttachBoard(&board);
  }
  // The engine host is cleared here so that nothing posts to host after the fixture, which owns
  // it, is destroyed.
  ~InputDlg() override { SetEngineHost(nullptr); }
  // Mode is set before FormShow because FormShow prepares the panel for the current mode.
  TInputDlgF& Show(TInputMode mode) {
    dialog.Mode = mode;
    dialog.FormShow();
    return dialog;
  }

  TRecordingDesktop desktop;
  TTempDir folder;
  TFileM fileM{64};
  TPostingHost host;
  TObj board{nullptr, "Board", kKindImage, -1};
  TTmExeDM dm;
  TInputDlgF dialog;
};

// OK is enabled only on an exact, case-sensitive match: "Ab12" and "ab1" leave it off.
TEST_F(InputDlg, PasswordOkFollowsTheEntryExactly) {
  dialog.ExpectedPassword = "Ab1";
  Show(TInputMode::Password);
  EXPECT_TRUE(dialog.SavePasswordVisible);
  EXPECT_TRUE(dialog.SavePasswordChecked);
  const std::vector<std::pair<const char*, bool>> typing{{"A", false}, {"Ab", false}, {"Ab1", true},
                                                          {"Ab12", false}, {"ab1", false}};
  for (const auto& [text, enabled] : typing) {
    dialog.MaskEdit1Change(text);
    EXPECT_EQ(dialog.PasswordOkEnabled, enabled) << text;
  }
  // Enter with a wrong text is passed on; OK with one clears the entry and stays.
  EXPECT_FALSE(dialog.MaskEdit1KeyPress());
  // The entry is still "ab1" here, so OK clears the text and leaves the dialog open.
  dialog.PasswordOkBtnClick();
  EXPECT_EQ(dialog.PasswordText, "");
  EXPECT_FALSE(dialog.CloseRequested);
  EXPECT_FALSE(dialog.PasswordCorrect);

  // With saving unchecked, a correct Enter closes the dialog and no password file is created.
  dialog.SavePasswordChecked = false;
  dialog.PasswordFile = folder.File("b_Password.txt");
  dialog.MaskEdit1Change("Ab1");
  EXPECT_TRUE(dialog.MaskEdit1KeyPress());
  EXPECT_TRUE(dialog.PasswordCorrect);
  EXPECT_TRUE(dialog.CloseRequested);
  // Not asked to remember: no file.
  EXPECT_FALSE(std::ifstream(dialog.PasswordFile).good());
}

// The folder does not exist, so the save fails. One message box gives the path, and the password
// still counts as correct.
TEST_F(InputDlg, APasswordFileThatCannotBeWrittenIsReportedAndTheBoardOpens) {
  dialog.ExpectedPassword = "x";
  dialog.PasswordFile = folder.File("no such folder/b_Password.txt");
  Show(TInputMode::Password);
  dialog.MaskEdit1Change("x");
  dialog.PasswordOkBtnClick();
  EXPECT_TRUE(dialog.PasswordCorrect);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "ﾃｷｽﾄﾌｧｲﾙへの保存が出来ません。\n" + dialog.PasswordFile +
                                         "\n\nﾊﾟｽﾜｰﾄﾞの保存は行われませんでした。");
}

TEST_F(InputDlg, ThePasswordWithoutTheSaveOptionHidesIt) {
  Show(TInputMode::PasswordNoSave);
  EXPECT_FALSE(dialog.SavePasswordVisible);
  EXPECT_FALSE(dialog.SavePasswordChecked);
}

// Halving uses integer division (9999 → 4999, 1 stays 1). Text that is not a number reads as 0 and
// is raised to 1. Doubling 2000000000 stops at 2147483647, the largest int, instead of
// overflowing.
TEST_F(InputDlg, ImageSizeListActsOnTheEdits) {
  Show(TInputMode::ImageSize);
  ASSERT_GE(dialog.SizeItems.size(), 9u);
  EXPECT_EQ(dialog.SizeItems[5], "853x480");
  struct Case {
    const char* width;
    const char* height;
    int item;
    const char* w;
    const char* h;
  };
  const Case cases[] = {
      {"9999", "10", 2, "4999", "5"},     // x1/2
      {"9999", "10", 1, "19998", "20"},   // x2
      {"9999", "10", 0, "1280", "720"},   // x1: the board
      {"9999", "10", 5, "853", "480"},    // a listed size
      {"abc", "10", 1, "1", "20"},        // not a number reads as 0, raised to 1
      {"1", "1", 2, "1", "1"},            // halving never goes below 1
      {"2000000000", "5", 1, "2147483647", "10"},  // doubling stops at the largest size
  };
  for (const Case& c : cases) {
    dialog.SizeWidthText = c.width;
    dialog.SizeHeightText = c.height;
    dialog.SizeSelectCBoxClick(c.item);
    EXPECT_EQ(dialog.SizeWidthText, c.w) << c.width << " item " << c.item;
    EXPECT_EQ(dialog.SizeHeightText, c.h) << c.width << " item " << c.item;
  }
  dialog.SizeOKBtnClick();
  EXPECT_TRUE(dialog.Accepted);
  EXPECT_TRUE(dialog.CloseRequested);
}

// An unreadable target such as "x" reads as 0. Shuffle takes its own fields: the end is 9 and the
// interval 1 becomes RangeTarget.
TEST_F(InputDlg, PageRangesStartAtTheCurrentPage) {
  Show(TInputMode::PageRanges);
  EXPECT_EQ(dialog.MoveStart, "2");
  EXPECT_EQ(dialog.MoveEnd, "2");
  EXPECT_EQ(dialog.MoveTo, "0");
  EXPECT_EQ(dialog.ShuffleStart, "2");
  EXPECT_EQ(dialog.ShuffleEnd, "9");
  EXPECT_EQ(dialog.ShuffleInterval, "1");
  EXPECT_EQ(dialog.SaveStart, "2");
  EXPECT_EQ(dialog.DeleteEnd, "2");

  EXPECT_EQ(dialog.PageAction, TPageRangeAction::Cancelled);
  dialog.MoveEnd = "4";
  dialog.MoveTo = "x";
  dialog.MovePageBtnClick();
  EXPECT_EQ(dialog.PageAction, TPageRangeAction::Move);
  EXPECT_EQ(dialog.RangeStart, 2);
  EXPECT_EQ(dialog.RangeEnd, 4);
  EXPECT_EQ(dialog.RangeTarget, 0);
  dialog.ShufflePageBtnClick();
  EXPECT_EQ(dialog.PageAction, TPageRangeAction::Shuffle);
  EXPECT_EQ(dialog.RangeEnd, 9);
  EXPECT_EQ(dialog.RangeTarget, 1);
}

// Full screen stores the bare index, 5. Without it, bit 16 is added: 0x10000 | 5 = 0x10005. Each
// OK posts BeginAutoPageShow and closes the dialog.
TEST_F(InputDlg, SlideShowStoresItsSettingAndStarts) {
  Show(TInputMode::SlideShow);
  dialog.PageTimeIndex = 5;  // "2秒でスライドショー"
  EXPECT_EQ(TInputDlgF::PageTimeItems()[5], "2秒でスライドショー");
  dialog.FullScreen = true;
  dialog.SlideShowOKBtnClick();
  EXPECT_EQ(dm.SlideShowSettings, 5);
  Show(TInputMode::SlideShow);
  // Showing the dialog again resets FullScreen to false.
  EXPECT_FALSE(dialog.FullScreen);
  dialog.PageTimeIndex = 5;
  dialog.SlideShowOKBtnClick();
  EXPECT_EQ(dm.SlideShowSettings, 0x10005);
  EXPECT_EQ(host.posted, (std::vector<TCommandCode>{TCommandCode::BeginAutoPageShow, TCommandCode::BeginAutoPageShow}));
  EXPECT_TRUE(dialog.CloseRequested);
}

}  // namespace
