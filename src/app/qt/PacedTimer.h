#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

#include "script/run/SimMain.h"

// A timer that wakes the program only as often as its owner needs. Before
// the event loop waits for events it asks its owner how often ticks are
// needed now and follows the answer: every busy interval, every idle
// interval (none: stopped) or not at all. Whatever changes the answer runs
// in an event, and the loop asks after every event, so the timer is right
// before the program can sleep. Coming back from a longer pause, the first
// tick comes as soon as the busy interval has passed since the last one.
//
// With follow activity set, an event delivered to anything else makes the
// next tick due at the busy interval even when the owner answers idle: the
// tick catches up with what the event changed (the window's title, say) as
// promptly as a timer that never slowed down.
class TPacedTimer : public QObject {
 public:
  struct TIntervals {
    int BusyMs = 10;
    // 0: no ticks while idle.
    int IdleMs = 0;
    bool FollowActivity = false;
    // Whether another timer's tick counts as such an event.
    bool TimersAreActivity = true;
  };

  TPacedTimer(TIntervals intervals, std::function<TTickPace()> pace, std::function<void()> tick,
              Qt::TimerType type = Qt::CoarseTimer);
  ~TPacedTimer() override;
  TPacedTimer(const TPacedTimer&) = delete;
  TPacedTimer& operator=(const TPacedTimer&) = delete;

  // The interval the timer runs at now (0: stopped).
  int CurrentInterval() const { return Interval; }
  // Sets the timer by the owner's answer now (the event loop does this
  // before it waits).
  void Follow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fire();

  const TIntervals Intervals;
  std::function<TTickPace()> Pace;
  std::function<void()> Tick;
  QTimer Timer;
  QElapsedTimer SinceTick;
  int Interval = 0;
  // An event reached something else since the last tick.
  bool Activity = true;
};
