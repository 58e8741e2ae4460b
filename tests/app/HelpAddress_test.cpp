// The help opens at the word at the statement memo's caret while the part
// information window is the active one.

#include "app/HelpAddress.h"

#include <gtest/gtest.h>

#include <string>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "app/BoardMenus.h"
#include "app/WindowHints.h"
#include "ui/editors/HintEditF.h"

namespace {

TEST(HelpAddress, AWordBecomesTheAnchorOfAFileAddress) {
  const struct {
    const char* file;
    const char* topic;
    const char* address;
  } cases[] = {
      {"/opt/t/help/index.html", "", "/opt/t/help/index.html"},
      {"/opt/t/help/index.html", "  ", "/opt/t/help/index.html"},
      {"/opt/t/help/index.html", "@X", "file:///opt/t/help/index.html#@x"},
      {"/opt/t/help/index.html", " If ", "file:///opt/t/help/index.html#if"},
      {"/opt/t/help/index.html", "+", "file:///opt/t/help/index.html#%2B"},
      {"/opt/t/help/index.html", "a#b c", "file:///opt/t/help/index.html#a%23b%20c"},
      {"/home/a b/ヘルプ/index.html", "@y", "file:///home/a%20b/%E3%83%98%E3%83%AB%E3%83%97/index.html#@y"},
  };
  // Streaming the topic labels a failure with its case.
  for (const auto& c : cases) EXPECT_EQ(HelpAddress(c.file, c.topic), c.address) << c.topic;
}

// Builds a running board with one control part whose source holds "@x", and points the shared part
// information window at it, visible but not yet active.
class PartInfoHelp : public AppTest {
 protected:
  PartInfoHelp() {
    board = Board(400, 300);
    main.SetEditorMode(true);
    main.SetPlayOnly(false);
    part = new TObj(board, "P", kKindControl, 0);
    part->Source = "y = @x + 1;";
    sim.RunStarted = false;
    sim.StartRun(board);
    window.SetTargetPart(part);
    window.Visible = true;
    // The caret right before "@x".
    window.EquSelection = {4, 0};
  }
  // The window comes from HintEditF() by reference, so it is hidden and deactivated here to leave
  // nothing for the next test.
  ~PartInfoHelp() override {
    window.Visible = window.Active = false;
    sim.StopRun(true, true);
  }
  // Gives the first queued launch, or an empty string when none was queued, so the checks fail
  // instead of reading an empty vector.
  std::string Launched() {
    const std::vector<std::string> queued = fileM.QueuedLaunches();
    return queued.empty() ? std::string() : queued.front();
  }

  TProgramHosts hosts;
  THintEditF& window = HintEditF();
  TObj* board = nullptr;
  TObj* part = nullptr;
};

TEST_F(PartInfoHelp, TheActiveWindowGivesTheWordAtItsCaret) {
  // Being visible is not enough: while the window is inactive no topic is taken.
  EXPECT_EQ(PartInfoHelpTopic(), "");
  window.Active = true;
  EXPECT_EQ(PartInfoHelpTopic(), "@x");
  main.Menus().ShowHelp();
  const std::string launched = Launched();
  // Guards the substr below, which needs at least three characters.
  ASSERT_GE(launched.size(), 3u);
  // rfind from position 0 checks only the prefix.
  EXPECT_EQ(launched.rfind("file://", 0), 0u) << launched;
  EXPECT_EQ(launched.substr(launched.size() - 3), "#@x");
}

TEST_F(PartInfoHelp, AnotherActiveWindowOpensThePageItself) {
  // The window is not made active here, so the address carries no anchor.
  main.Menus().ShowHelp();
  const std::string launched = Launched();
  EXPECT_EQ(launched.find('#'), std::string::npos) << launched;
  EXPECT_NE(launched.find("help/index.html"), std::string::npos) << launched;
}

// The hint window that comes up with the help never stands empty.
TEST_F(PartInfoHelp, TheHintWindowComesUpWithText) {
  // The text is cleared first, so any text found afterwards comes from ShowHelp.
  main.Hints().HintWin().SetText("");
  main.Menus().ShowHelp();
  EXPECT_TRUE(main.Hints().HintWin().Visible);
  EXPECT_NE(main.Hints().HintWin().Text.find("ｵﾝﾗｲﾝﾍﾙﾌﾟを開きます"), std::string::npos) << main.Hints().HintWin().Text;
  main.Hints().HintWin().Hide();
}

}  // namespace
