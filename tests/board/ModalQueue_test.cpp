// Commands queued from inside a modal form run at once when only the form's
// own holds keep the queue waiting, and the holds come back afterwards.

#include "core/BusyGuard.h"
#include "board/ModalQueue.h"

#include <gtest/gtest.h>

#include "core/Messages.h"
#include "script/run/SimMain.h"
#include "support/NeutralEngineHost.h"

namespace {

// Sees what holds the queue when the queue is run.
class TQueueWatch : public TNeutralEngineHost {
 public:
  TQueueWatch() { SetEngineHost(this); }
  ~TQueueWatch() override { SetEngineHost(nullptr); }
  void RunPendingCommands() override {
    ++Runs;
    BusyWhenRun = BusyGuard().Depth();
    InTickWhenRun = SimMainF->InMainLoop;
  }
  int Runs = 0;
  int BusyWhenRun = -1;
  bool InTickWhenRun = true;
};

TEST(ModalQueue, TheFormsOwnHoldsAreLoweredForTheQueueAndPutBack) {
  TSimMainF sim;
  ASSERT_EQ(SimMainF, &sim);
  struct TCase {
    int Busy;
    bool InTick;
    bool Runs;
  } cases[] = {
      // Nothing holds the queue: it runs at its next pass, not from here.
      {0, false, false},
      {1, false, true},
      // A form opened from the run loop's tick: the tick is suspended in it.
      {1, true, true},
      {0, true, true},
      // A form inside a rendering or a save: the queue keeps waiting.
      {2, true, false},
      {2, false, false},
  };
  for (const TCase& c : cases) {
    TQueueWatch watch;
    BusyGuard().SetDepth(c.Busy);
    sim.InMainLoop = c.InTick;
    RunQueuedCommandsFromModal();
    EXPECT_EQ(watch.Runs, c.Runs ? 1 : 0) << c.Busy << c.InTick;
    if (c.Runs) {
      EXPECT_EQ(watch.BusyWhenRun, 0) << c.Busy << c.InTick;
      EXPECT_FALSE(watch.InTickWhenRun) << c.Busy << c.InTick;
    }
    EXPECT_EQ(BusyGuard().Depth(), c.Busy);
    EXPECT_EQ(sim.InMainLoop, c.InTick);
  }
  BusyGuard().SetDepth(0);
  sim.InMainLoop = false;

  // Inside a modal form nothing else runs the queue: the window's input goes
  // to the form.
  TQueueWatch watch;
  auto* form = reinterpret_cast<TDesktopControl*>(0x10);
  ShowModalTracked(form, [] {
    RunQueuedCommandsFromModal();
    return 0;
  });
  EXPECT_EQ(watch.Runs, 1);
}

}  // namespace
