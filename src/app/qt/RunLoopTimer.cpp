/*
 * Builds four paced timers, each from its settings, a function telling whether it should run, and
 * the work of one tick; the engine's and the microphone's timers stop while their module is
 * absent.
 */
#include "app/qt/RunLoopTimer.h"

#include "journal/RecSoundForRec.h"
#include "media/MediaModules.h"
#include "script/run/SimMain.h"

// The flag is checked on every tick, so a loop switched off does no work even while its timer
// still fires.
void RunMainLoopTick() {
  if (SimMainF && SimMainF->SimMainLoopTimerEnabled) SimMainF->SimMainLoopTimerTimer();
}

TRunLoopTimer::TRunLoopTimer()
    : Timer({10, 0, true}, [] { return SimMainF ? SimMainF->TickPace() : TTickPace::Stopped; },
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
