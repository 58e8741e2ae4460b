/*
 * Runs a QTimer whose interval is chosen again just before each wait of the event loop, by the
 * owner's pace answer. Follow() hears aboutToBlock; Fire() ticks.
 */
#include "app/qt/PacedTimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>

TPacedTimer::TPacedTimer(TIntervals intervals, std::function<TTickPace()> pace, std::function<void()> tick,
                         Qt::TimerType type)
    : Intervals(intervals), Pace(std::move(pace)), Tick(std::move(tick)) {
  Timer.setTimerType(type);
  QObject::connect(&Timer, &QTimer::timeout, this, &TPacedTimer::Fire);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TPacedTimer::Follow);
  if (Intervals.FollowActivity)
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  Follow();
}

TPacedTimer::~TPacedTimer() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TPacedTimer::eventFilter(QObject* watched, QEvent* event) {
  // Only other objects' events count, and timer events only when TimersAreActivity is set; the
  // event is never consumed.
  if (watched != &Timer && (Intervals.TimersAreActivity || event->type() != QEvent::Timer)) Activity = true;
  return false;
}

void TPacedTimer::Follow() {
  const TTickPace pace = Pace();
  int wanted = 0;
  if (pace == TTickPace::Running || (pace == TTickPace::Idle && Activity))
    wanted = Intervals.BusyMs;
  else if (pace == TTickPace::Idle)
    wanted = Intervals.IdleMs;
  // Nothing to do when the interval is the same and the timer's state already matches it (stopped
  // for 0, running otherwise).
  if (wanted == Interval && (wanted == 0) != Timer.isActive()) return;
  Interval = wanted;
  if (wanted == 0) {
    Timer.stop();
    return;
  }
  // The first tick keeps the interval since the last one (at once when it
  // has passed); Fire then sets the timer's own interval.
  const qint64 since = SinceTick.isValid() ? SinceTick.elapsed() : wanted;
  // Busy 10 ms with 4 ms since the last tick starts at 6 ms; 30 ms since starts at 0. With no tick
  // yet, since equals wanted, so the timer fires at once.
  Timer.start(static_cast<int>(std::clamp<qint64>(wanted - since, 0, wanted)));
}

void TPacedTimer::Fire() {
  // The first, shortened wait is over, so the full interval is restored.
  if (Timer.interval() != Interval && Interval > 0) Timer.setInterval(Interval);
  Activity = false;
  SinceTick.start();
  Tick();
}
