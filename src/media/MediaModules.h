#pragma once

#include <memory>

class TWaveM;

// The program's sound modules: the mixer (`WaveM`) made at start-up, the
// MIDI player made by the first MIDI part that plays. While they live the
// run engine reaches them (pause, end of a run, speed).
class TMediaModules {
 public:
  TMediaModules();
  ~TMediaModules();
  TMediaModules(const TMediaModules&) = delete;
  TMediaModules& operator=(const TMediaModules&) = delete;

 private:
  std::unique_ptr<TWaveM> wave_;
};

// The mixer's own 10 ms timer, which the application runs: every run mixes
// the playing sounds on ahead of what the output has played, whether the
// run loop ticks or waits (a modal dialog). Long work that does not let the
// event loop turn (a paint, a save) leaves the output playing what was
// mixed ahead, about three seconds.
bool MixerTimerNeeded();
void RunMixerTimer();

// The 100 ms module timers of the mixer and the MIDI player; the
// application runs them.
void RunMediaModuleTimers();
// Whether those timers have anything to do now (a sound or MIDI output runs).
bool MediaModuleTimersNeeded();
