// The message window's queue, memo, speed box, line following and file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "model/Obj.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// ShowWindow makes the view visible whatever its argument and counts each call. Held stands in for
// a pressed mouse button.
class TFakeView : public TPrintFView {
 public:
  bool IsVisible() const override { return Visible; }
  void ShowWindow(bool) override {
    Visible = true;
    ++Shown;
  }
  bool MouseButtonHeld() const override { return Held; }
  bool Visible = false;
  bool Held = false;
  int Shown = 0;
};

class MessageWindow : public ::testing::Test {
 protected:
  // The view is wired in before any test body adds a line.
  MessageWindow() { print.View = &view; }
  // Each call to UpdateDispTimer is one tick of the display timer.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) print.UpdateDispTimer();
  }
  TPrintF print;
  TFakeView view;
};

// The queue stops at 10001 entries and keeps the earliest, so the last one kept is "l10000" and
// later lines are dropped.
TEST_F(MessageWindow, QueueKeepsAtMost10001Lines) {
  for (int i = 0; i < 20000; ++i) print.AddLine("l" + std::to_string(i));
  EXPECT_EQ(print.Queue.size(), 10001u);
  EXPECT_EQ(print.Queue.back(), "l10000");
}

// The first line sets the timer interval to 1. While the button is held, nothing moves to the memo
// and the flush stays pending. One tick after release shows the window, moves the line and slows
// the timer to 200.
TEST_F(MessageWindow, AHiddenWindowShowsWithinATickButNotUnderAHeldButton) {
  print.AddLine("first");
  EXPECT_EQ(print.TimerInterval, 1);
  EXPECT_TRUE(print.TimerEnabled);
  view.Held = true;
  Ticks(3);
  EXPECT_EQ(view.Shown, 0);
  EXPECT_TRUE(print.Memo.empty());
  EXPECT_TRUE(print.FlushPending);
  view.Held = false;
  Ticks(1);
  EXPECT_EQ(view.Shown, 1);
  EXPECT_EQ(print.Memo, std::vector<std::string>{"first"});
  EXPECT_EQ(print.TimerInterval, 200);
}

// Quiet lines reach the memo of a hidden window without showing it; the
// next ordinary line shows it with them.
TEST_F(MessageWindow, QuietLinesAreKeptWithoutShowingTheWindow) {
  print.AddQuietLine("bad frame 1");
  print.AddQuietLine("bad frame 2");
  EXPECT_TRUE(print.TimerEnabled);
  Ticks(3);
  EXPECT_EQ(view.Shown, 0);
  EXPECT_EQ(print.Memo, (std::vector<std::string>{"bad frame 1", "bad frame 2"}));
  EXPECT_FALSE(print.TimerEnabled);
  print.AddLine("print");
  Ticks(1);
  EXPECT_EQ(view.Shown, 1);
  EXPECT_EQ(print.Memo.back(), "print");
}

// Ten lines move per tick, so 25 lines need three ticks. At 10001 entries the memo ends in a
// marker line. After that, further lines are dropped until the memo is cleared.
TEST_F(MessageWindow, TenLinesATickAndTheMemoLimit) {
  view.Visible = true;
  for (int i = 0; i < 25; ++i) print.AddLine("l");
  Ticks(1);
  EXPECT_EQ(print.Memo.size(), 10u);
  Ticks(5);
  EXPECT_EQ(print.Memo.size(), 25u);

  for (int i = 0; i < 10001; ++i) print.AddLine("m");
  Ticks(1000);
  ASSERT_EQ(print.Memo.size(), 10001u);
  EXPECT_EQ(print.Memo.back(), "---- 10000行を超えました ----");
  EXPECT_TRUE(print.Queue.empty());
  print.AddLine("later");
  Ticks(5);
  EXPECT_EQ(print.Memo.size(), 10001u);
  print.ClearMItemClick();
  EXPECT_TRUE(print.Memo.empty());
  print.AddLine("after clear");
  Ticks(1);
  EXPECT_EQ(print.Memo, std::vector<std::string>{"after clear"});
}

// Typed text reads as a number clamped to 1..99999 and is shown with a label for its range. Text
// that is empty or not a number, such as " -5x" or "abc", gives 1.
TEST_F(MessageWindow, SpeedBox) {
  TSimMainF sim;
  const std::pair<const char*, const char*> cases[] = {
      {"250", "250:高速"}, {"0", "1:低速"},   {"", "1:低速"},      {"123456", "99999:高速"},
      {" -5x", "1:低速"},  {"100", "100:標準"}, {"50:低速", "50:低速"}, {"abc", "1:低速"},
  };
  for (const auto& [typed, shown] : cases) {
    print.ApplySpeedText(typed);
    EXPECT_EQ(print.SpeedText, shown) << typed;
  }
  EXPECT_EQ(sim.ConfiguredRunSpeed, 1);
}

// The path and the number in parentheses are found behind leading markers. The number is
// truncated, so "7.9e0" gives 7, and a line without one gives 0. A line with no path returns
// false.
TEST_F(MessageWindow, FollowingALine) {
  const struct {
    const char* Line;
    const char* Path;
    int Number;
  } cases[] = {
      {"|-/Page1/Ball(3) x = y * 2; << 変数 y による実行", "/Page1/Ball", 3},
      {"?? #12 #x board/P(  7.9e0) > text", "board/P", 7},
      {"board/P >> ゼロ除算エラー", "board/P", 0},
      {"board/Q = 3 (x)", "board/Q", 0},
  };
  for (const auto& c : cases) {
    std::string path;
    int number = -1;
    EXPECT_TRUE(TPrintF::ParseFollowLine(c.Line, path, number)) << c.Line;
    EXPECT_EQ(path, c.Path) << c.Line;
    EXPECT_EQ(number, c.Number) << c.Line;
  }
  std::string path;
  int number = 0;
  EXPECT_FALSE(TPrintF::ParseFollowLine("|-- ", path, number));

  TObj root(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  // FindLinePart looks up the part by the line's path, starting from the root, and sets the number
  // from the line.
  EXPECT_EQ(TPrintF::FindLinePart(&root, "board/P(2) > text", number), part);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(TPrintF::FindLinePart(&root, "board/None(2) > text", number), nullptr);
}

// Lines end in CR LF. The two expectations show that the bytes written depend on the memo's
// content: a line outside the first form changes the whole output and adds a three-byte prefix.
// Saving offers "print.txt" in the file dialog and writes these same bytes.
TEST_F(MessageWindow, PrintTxtBytes) {
  print.Memo = {"a > 1", "関係式"};
  EXPECT_EQ(print.MemoFileBytes(), "a > 1\r\n\x8A\xD6\x8C\x57\x8E\xAE\r\n");
  print.Memo = {"\xF0\x9F\x98\x80"};
  EXPECT_EQ(print.MemoFileBytes(), "\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n");

  TTempDir dir;
  TRecordingDesktop desktop;
  desktop.AnswerFiles({dir.File("print.txt")});
  print.Memo = {"x"};
  print.SaveMItemClick();
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_EQ(desktop.fileDialogs()[0].fileName, "print.txt");
  std::ifstream in(dir.File("print.txt"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "x\r\n");
}

// Outside a run, the reset button only queues its message.
TEST_F(MessageWindow, ResetOutsideARunOnlySaysSo) {
  TSimMainF sim;
  print.ResetBtnClick();
  ASSERT_EQ(print.Queue.size(), 1u);
  EXPECT_EQ(print.Queue[0], "ﾘｾｯﾄ動作は、実行中以外は出来ません。");
}

}  // namespace
