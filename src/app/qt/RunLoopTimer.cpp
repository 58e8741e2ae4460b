#include "app/qt/RunLoopTimer.h"

#include "media/MediaModules.h"
#include "script/run/SimMain.h"

TRunLoopTimer::TRunLoopTimer() {
  Timer.setInterval(10);
  Timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Timer, &QTimer::timeout, [] {
    if (SimMainF && SimMainF->SimMainLoopTimerEnabled) SimMainF->SimMainLoopTimerTimer();
  });
  Timer.start();
  MediaTimer.setInterval(100);
  QObject::connect(&MediaTimer, &QTimer::timeout, [] { RunMediaModuleTimers(); });
  MediaTimer.start();
}
