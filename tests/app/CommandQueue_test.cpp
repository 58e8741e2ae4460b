#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

// Runs the real commands, and two of its own: 80 posts command 81, 79
// throws; every command run is noted.
class TTestMainForm : public TMainForRunF {
 public:
  void ExecuteCommand(TEventData& item) override {
    Ran.push_back(item.Code);
    if (item.Code == 80) PostCommand(nullptr, 0, 81);
    if (item.Code == 79) throw std::runtime_error("command failed");
    TMainForRunF::ExecuteCommand(item);
  }
  std::vector<int> Ran;
};

class CommandQueue : public ::testing::Test {
 protected:
  CommandQueue() { main.ShownBoard = board.get(); }
  ~CommandQueue() override {
    ResetMessagePumpGuard();
    BusyDepth = 0;
    RunInProgress = false;
    RunLive = false;
  }

  TRecordingDesktop desktop;
  TFileM fileM{64};
  TTestMainForm main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(board.get(), "part", kKindExe, 0);
};

TEST_F(CommandQueue, OnlyABlockingCodeIntoAnEmptyQueueBlocksInput) {
  struct TCase {
    std::vector<int> codes;
    bool blocked;
  };
  for (const TCase& c : {TCase{{9}, false}, TCase{{8}, true}, TCase{{0}, true}, TCase{{77}, true},
                         TCase{{78}, false}, TCase{{200}, false}, TCase{{9, 8}, false}, TCase{{8, 9}, true}}) {
    main.CommandQueue.clear();
    main.InputBlocked = false;
    for (int code : c.codes) main.PostCommand(nullptr, 0, code);
    EXPECT_EQ(main.InputBlocked, c.blocked) << "first code " << c.codes.front();
    EXPECT_TRUE(main.WorkPending);
  }
}

TEST_F(CommandQueue, CommandsPostedDuringAPassRunInTheNextPass) {
  main.PostCommand(nullptr, 0, 80);
  main.PostCommand(nullptr, 0, 200);
  main.ProcessPending();
  EXPECT_EQ(main.Ran, (std::vector<int>{80, 200}));
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_FALSE(main.InputBlocked);
  EXPECT_TRUE(main.WorkPending);
  main.ProcessPending();
  EXPECT_EQ(main.Ran, (std::vector<int>{80, 200, 81}));
  EXPECT_TRUE(main.CommandQueue.empty());
}

TEST_F(CommandQueue, AThrowingCommandResetsTheInputStateAndLeavesTheRestQueued) {
  main.PostCommandText(nullptr, part, "first", 17);
  main.PostCommand(nullptr, 0, 79);
  main.PostCommandText(nullptr, part, "second", 17);
  main.ButtonsDown = 1;
  main.ProcessPending();
  EXPECT_EQ(part->Name, "first");
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.ButtonsDown, 0);
  EXPECT_EQ(BusyDepth, 0);
  EXPECT_FALSE(main.ExecutingCommands);
  main.ProcessPending();
  EXPECT_EQ(part->Name, "second");
}

TEST_F(CommandQueue, HoldsKeepTheQueueAndTheWorkPending) {
  main.PostCommand(nullptr, 0, 40);
  for (int hold = 0; hold < 3; ++hold) {
    SCOPED_TRACE(hold);
    if (hold == 0) BusyDepth = 1;
    if (hold == 1) dm.PaintNesting = 1;
    if (hold == 2) BlockMessagePump();
    main.WorkPending = false;
    main.ProcessPending();
    EXPECT_TRUE(main.WorkPending);
    EXPECT_TRUE(main.Ran.empty());
    BusyDepth = 0, dm.PaintNesting = 0;
    ResetMessagePumpGuard();
  }
  main.ProcessPending();
  EXPECT_EQ(main.Ran, std::vector<int>{40});
}

TEST_F(CommandQueue, CountsOnlyMatchingCommands) {
  main.PostCommand(1, part, 44);
  main.PostCommand(1, part, 44);
  main.PostCommand(2, part, 44);
  main.PostCommand(1, board.get(), 44);
  main.PostCommand(1, part, 45);
  EXPECT_EQ(main.CountQueuedCommands(1, part, 44), 2);
}

TEST_F(CommandQueue, CommandsOnPartsThatLeftTheBoardDoNothing) {
  TObj* other = new TObj(board.get(), "other", kKindExe, 0);
  main.PostCommandText(nullptr, other, "renamed", 17);
  delete other;
  std::unique_ptr<TObj> stray = std::make_unique<TObj>(nullptr, "stray", kKindExe, 0);
  main.PostCommandText(nullptr, stray.get(), "renamed", 17);
  main.ProcessPending();
  EXPECT_EQ(stray->Name, "stray");
  EXPECT_TRUE(main.CommandQueue.empty());
}

TEST_F(CommandQueue, SelectingAndDeselectingThroughTheQueue) {
  main.PostCommand(part, -1, 67);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, part);
  main.PostCommand(nullptr, 0, 40);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, nullptr);
}

TEST_F(CommandQueue, ExitWithoutSavingEndsTheRunAndClosingClosesTheWindow) {
  sim.StartRun(board.get());
  dm.AutoSaveMode = 3;
  main.PostCommand(nullptr, 0, 18);
  main.ProcessPending();
  EXPECT_TRUE(main.Closing);
  EXPECT_TRUE(sim.StopRequested);
  sim.StopRun(true, true);

  TTestMainForm other;
  other.ShownBoard = board.get();
  other.PostCommand(nullptr, 0, 10);
  other.ProcessPending();
  EXPECT_TRUE(other.Closing);
  EXPECT_TRUE(other.CloseRequested);
}

}  // namespace
