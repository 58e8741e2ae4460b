#pragma once

// The program's own main window in a benchmark: the Qt application on the
// offscreen platform with one 3840 x 2160 screen, the global modules over a
// board file and the run loop's timers running as in the program. The window
// records the end of each of its paints.

#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/qt/MainView.h"
#include "app/qt/RunLoopTimer.h"
#include "platform/qt/QtDesktop.h"

namespace bench_window {

// Sets the process up as the program is on a desktop, before the
// application exists: the offscreen platform (unless another was asked for)
// with a screen large enough for every board size measured, and a home
// folder of its own so that no settings of the user are read or written.
inline void PrepareProcess() {
  const std::string folder = bench_board::TempFolder();
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 0);
  if (!getenv("QT_QPA_PLATFORM")) {
    const std::string config = folder + "/screens.json";
    std::ofstream(config) << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2160,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
  }
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
  QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
  QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
}

// The machine's load lives with the other helpers of every benchmark.
using ::MachineLoad;

// When paints ended and what they covered.
struct TPaintLog {
  struct TPaint {
    TBenchClock::time_point End;
    QRegion Region;
  };
  std::vector<TPaint> Paints;

  void Add(const QRegion& region) { Paints.push_back({TBenchClock::now(), region}); }
  // The end of the first paint after `since` that covered the pixel.
  std::optional<TBenchClock::time_point> Covered(TBenchClock::time_point since, const QPoint& pixel) const {
    for (const TPaint& paint : Paints)
      if (paint.End >= since && paint.Region.contains(pixel)) return paint.End;
    return std::nullopt;
  }
  void Clear() { Paints.clear(); }
};

// The program's main window class, unchanged, telling the log when a paint
// has ended.
class TTimedMainView : public TMainView {
 public:
  TTimedMainView(TMainForRunF& form, TPaintLog& log) : TMainView(form), Log(log) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    TMainView::paintEvent(event);
    Log.Add(event->region());
  }

 private:
  TPaintLog& Log;
};

// Runs the event loop for the time given, as the idle program does.
inline void RunEvents(double milliseconds) {
  const auto end = TBenchClock::now() + std::chrono::duration<double, std::milli>(milliseconds);
  // Wakes the loop when the time is up (and again, should it come early).
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(static_cast<int>(milliseconds) + 1);
  while (TBenchClock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the pixel was covered by a paint that ended
// after `since`; the milliseconds from `since` to that paint's end, or a
// negative number after a second without one.
inline double MillisecondsToPaint(const TPaintLog& log, TBenchClock::time_point since, const QPoint& pixel) {
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(1000);
  for (;;) {
    if (const auto end = log.Covered(since, pixel))
      return std::chrono::duration<double, std::milli>(*end - since).count();
    if (TBenchClock::now() - since > std::chrono::seconds(1)) return -1;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// The program as `main` runs it, over a board file, its window at a client
// size of width x height.
class TProgramWindow {
 public:
  TProgramWindow(const std::string& boardPath, int width, int height)
      : Start(TBenchClock::now()),
        Modules(bench_board::TempFolder() + "/tarmola-run", "\"" + boardPath + "\""),
        View(*MainForRunF, Paints) {
    View.resize(width, height);
    Desktop.SetMainForm(&View);
    View.show();
    // The start timer opens the board.
    for (int waited = 0; waited < 5000 && (MainForRunF->PaintState() != 0 || !MainForRunF->RunActive()); waited += 20)
      RunEvents(20);
    View.resize(width, height);
    RunEvents(300);
  }
  ~TProgramWindow() { Desktop.SetMainForm(nullptr); }

  bool Started() const { return MainForRunF->PaintState() == 0 && MainForRunF->RunActive(); }
  // Milliseconds since the program began to start.
  double StartMs() const { return std::chrono::duration<double, std::milli>(TBenchClock::now() - Start).count(); }
  TMainForRunF& Form() { return *MainForRunF; }
  TTimedMainView& Window() { return View; }

  // Declared before the window, which writes into it.
  TPaintLog Paints;

 private:
  TBenchClock::time_point Start;
  TQtDesktop Desktop;
  TGlobalModules Modules;
  TTimedMainView View;
  TRunLoopTimer RunLoop;
};

}  // namespace bench_window
