// The run engine's faces and the run state the part tree reads follow the
// one engine of the process, and answer as a process without runs when
// there is none.

#include <gtest/gtest.h>

#include <memory>

#include "model/Obj.h"
#include "model/RunState.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"
#include "script/RunStatements.h"
#include "script/run/SimMain.h"

namespace {

// RunInProgress and RunLive read whichever engine exists at the moment. A pause keeps both true
// and a stop clears both.
TEST(RunFaces, RunStateFollowsTheEngineThroughStartPauseAndStop) {
  auto board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  {
    TSimMainF sim;
    EXPECT_FALSE(RunInProgress());
    EXPECT_FALSE(RunLive());
    RunControl().StartRun(board.get());
    EXPECT_TRUE(RunInProgress());
    EXPECT_TRUE(RunLive());
    EXPECT_EQ(RunControl().GetRunRoot(), board.get());

    RunControl().TogglePause();
    EXPECT_TRUE(RunControl().IsRunPaused());
    EXPECT_TRUE(RunInProgress()) << "a paused run is still a run";
    EXPECT_TRUE(RunLive());
    RunControl().TogglePause();
    EXPECT_FALSE(RunControl().IsRunPaused());

    RunControl().StopRun(true, true);
    EXPECT_FALSE(RunInProgress());
    EXPECT_FALSE(RunLive());

    // A second run is started so that only the engine's end at the close of this scope can end it.
    RunControl().StartRun(board.get());
    ASSERT_TRUE(RunInProgress());
  }
  EXPECT_FALSE(RunInProgress()) << "an engine that goes takes its run along";
  EXPECT_FALSE(RunLive());
  EXPECT_EQ(RunControl().GetRunRoot(), nullptr);
}

// While an engine lives, SelectPart writes its SelectedPart. Once it is gone, selection, start
// requests and queries fall back to fixed answers: no part, no run, step 0, speed 100, a pointer
// with no targets and key text -1.
TEST(RunFaces, WithoutAnEngineNothingIsSelectedAndRequestsAreDropped) {
  auto board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(board.get(), "part", kKindText, 0);
  {
    TSimMainF sim;
    SelectPart(part);
    EXPECT_EQ(sim.SelectedPart, part);
    EXPECT_EQ(SelectedPart(), part);
  }
  EXPECT_EQ(SelectedPart(), nullptr) << "the selection went with its engine";
  SelectPart(part);
  EXPECT_EQ(SelectedPart(), nullptr);
  RunControl().StartRun(board.get());
  EXPECT_FALSE(RunInProgress());
  EXPECT_EQ(RunControl().GetStepCount(), 0u);
  EXPECT_EQ(RunControl().GetRunSpeed(), 100);
  // The pointer query still returns an object, so callers need not test for null.
  const TPointerState* pointer = RunPointer().ActivePointer();
  ASSERT_NE(pointer, nullptr);
  EXPECT_EQ(pointer->HoveredPart.Get(), nullptr);
  EXPECT_EQ(pointer->DragTarget.Get(), nullptr);
  EXPECT_EQ(RunStatements().KeyDownTextOf(part), "-1");
}

}  // namespace
