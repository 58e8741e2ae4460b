#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/BusyGuard.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "journal/UndoHistory.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

// A code without a name: the queue runs it as nothing.
constexpr TCommandCode Unnamed(int number) { return static_cast<TCommandCode>(number); }
constexpr TCommandCode kThrows = Unnamed(79);
constexpr TCommandCode kPostsAnother = Unnamed(80);
constexpr TCommandCode kPosted = Unnamed(81);

// Runs the real commands, and two of its own, on codes the queue runs as
// nothing: one posts another, one throws; every command run is noted.
class TTestMainForm : public TMainForRunF {
 public:
  void ExecuteCommand(TEventData& item) override {
    Ran.push_back(CodeNumber(item.Code));
    if (item.Code == kPostsAnother) PostCommand(nullptr, 0, kPosted);
    if (item.Code == kThrows) throw std::runtime_error("command failed");
    TMainForRunF::ExecuteCommand(item);
  }
  std::vector<int> Ran;
};

class CommandQueue : public ::testing::Test {
 protected:
  CommandQueue() { main.ShownBoard = board.get(); }
  ~CommandQueue() override {
    ResetMessagePumpGuard();
    BusyGuard().SetDepth(0);
    sim.RunInProgress = false;
    sim.RunLive = false;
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
  using C = TCommandCode;
  struct TCase {
    std::vector<C> codes;
    bool blocked;
  };
  for (const TCase& c : {TCase{{C::PopupMenu}, false}, TCase{{C::Save}, true}, TCase{{C::ShowCommandDialog}, true},
                         TCase{{Unnamed(77)}, true}, TCase{{Unnamed(78)}, false}, TCase{{Unnamed(200)}, false},
                         TCase{{C::PopupMenu, C::Save}, false}, TCase{{C::Save, C::PopupMenu}, true}}) {
    main.CommandQueue.clear();
    main.InputBlocked = false;
    for (C code : c.codes) main.PostCommand(nullptr, 0, code);
    EXPECT_EQ(main.InputBlocked, c.blocked) << "first code " << CodeNumber(c.codes.front());
    EXPECT_TRUE(main.WorkPending);
  }
}

TEST_F(CommandQueue, CommandsPostedDuringAPassRunInTheNextPass) {
  main.PostCommand(nullptr, 0, kPostsAnother);
  main.PostCommand(nullptr, 0, Unnamed(200));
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
  main.PostCommandText(nullptr, part, "first", TCommandCode::RenamePart);
  main.PostCommand(nullptr, 0, kThrows);
  main.PostCommandText(nullptr, part, "second", TCommandCode::RenamePart);
  main.ButtonsDown = 1;
  main.ProcessPending();
  EXPECT_EQ(part->Name, "first");
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.ButtonsDown, 0);
  EXPECT_EQ(BusyGuard().Depth(), 0);
  EXPECT_FALSE(main.ExecutingCommands);
  main.ProcessPending();
  EXPECT_EQ(part->Name, "second");
}

TEST_F(CommandQueue, HoldsKeepTheQueueAndTheWorkPending) {
  main.PostCommand(nullptr, 0, TCommandCode::StopRecording);
  for (int hold = 0; hold < 3; ++hold) {
    SCOPED_TRACE(hold);
    if (hold == 0) BusyGuard().SetDepth(1);
    if (hold == 1) dm.PaintNesting = 1;
    if (hold == 2) BlockMessagePump();
    main.WorkPending = false;
    main.ProcessPending();
    EXPECT_TRUE(main.WorkPending);
    EXPECT_TRUE(main.Ran.empty());
    BusyGuard().SetDepth(0), dm.PaintNesting = 0;
    ResetMessagePumpGuard();
  }
  main.ProcessPending();
  EXPECT_EQ(main.Ran, std::vector<int>{CodeNumber(TCommandCode::StopRecording)});
}

TEST_F(CommandQueue, CountsOnlyMatchingCommands) {
  main.PostCommand(1, part, TCommandCode::DeleteFromPage);
  main.PostCommand(1, part, TCommandCode::DeleteFromPage);
  main.PostCommand(2, part, TCommandCode::DeleteFromPage);
  main.PostCommand(1, board.get(), TCommandCode::DeleteFromPage);
  main.PostCommand(1, part, TCommandCode::JoinCarriedConnectors);
  EXPECT_EQ(main.CountQueuedCommands(1, part, TCommandCode::DeleteFromPage), 2);
}

TEST_F(CommandQueue, CommandsOnPartsThatLeftTheBoardDoNothing) {
  TObj* other = new TObj(board.get(), "other", kKindExe, 0);
  main.PostCommandText(nullptr, other, "renamed", TCommandCode::RenamePart);
  delete other;
  std::unique_ptr<TObj> stray = std::make_unique<TObj>(nullptr, "stray", kKindExe, 0);
  main.PostCommandText(nullptr, stray.get(), "renamed", TCommandCode::RenamePart);
  main.ProcessPending();
  EXPECT_EQ(stray->Name, "stray");
  EXPECT_TRUE(main.CommandQueue.empty());
}

TEST_F(CommandQueue, ARenameThroughTheQueueIsReportedAndUndone) {
  TRecordingBoardHost shown;
  shown.Shown = board.get();
  TCommToBLinkF hub;
  SetChangeHub(&hub);
  main.PostCommandText(nullptr, part, "renamed", TCommandCode::RenamePart);
  main.ProcessPending();
  ASSERT_EQ(part->Name, "renamed");
  hub.RequestUndo();
  UndoHistoryOf(&hub)->RunPendingUndo();
  EXPECT_EQ(part->Name, "part");
}

TEST_F(CommandQueue, SelectingAndDeselectingThroughTheQueue) {
  main.PostCommand(part, -1, TCommandCode::ReselectPart);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, part);
  main.PostCommand(nullptr, 0, TCommandCode::StopRecording);
  main.ProcessPending();
  EXPECT_EQ(sim.SelectedPart, nullptr);
}

TEST_F(CommandQueue, ExitWithoutSavingEndsTheRunAndClosingClosesTheWindow) {
  sim.StartRun(board.get());
  dm.AutoSaveMode = 3;
  main.PostCommand(nullptr, 0, TCommandCode::ExitByAutoSaveMode);
  main.ProcessPending();
  EXPECT_TRUE(main.Closing);
  EXPECT_TRUE(sim.StopRequested);
  sim.StopRun(true, true);

  TTestMainForm other;
  other.ShownBoard = board.get();
  other.PostCommand(nullptr, 0, TCommandCode::CloseWindow);
  other.ProcessPending();
  EXPECT_TRUE(other.Closing);
  EXPECT_TRUE(other.CloseRequested);
}

}  // namespace
