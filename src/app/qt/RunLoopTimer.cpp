#include "app/qt/RunLoopTimer.h"

#include "journal/RecSoundForRec.h"
#include "media/MediaModules.h"
#include "script/run/SimMain.h"

namespace {

// Between idle ticks: well inside the step clock's longest gap, so that no
// step is dropped.
constexpr int kIdleTickMs = 1000;

}  // namespace

void RunMainLoopTick() {
  if (SimMainF && SimMainF->SimMainLoopTimerEnabled) SimMainF->SimMainLoopTimerTimer();
}

TRunLoopTimer::TRunLoopTimer()
    : Timer({10, kIdleTickMs, true}, [] { return SimMainF ? SimMainF->TickPace() : TTickPace::Stopped; },
            RunMainLoopTick, Qt::PreciseTimer),
      MixerTimer({10, 0, false}, [] { return MixerTimerNeeded() ? TTickPace::Running : TTickPace::Stopped; },
                 [] { RunMixerTimer(); }, Qt::PreciseTimer),
      MediaTimer({100, 0, false},
                 [] { return MediaModuleTimersNeeded() ? TTickPace::Running : TTickPace::Stopped; },
                 [] { RunMediaModuleTimers(); }),
      RecSoundTimer({TRecSoundForRecF::kTimerMs, 0, false},
                    [] { return RecSoundForRecF && RecSoundForRecF->TimerNeeded() ? TTickPace::Running : TTickPace::Stopped; },
                    [] {
                      if (RecSoundForRecF) RecSoundForRecF->RecSoundForRecTimerTimer();
                    }) {}
