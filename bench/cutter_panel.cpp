// Opening the scissors' panel on a 3840 x 2160 board: its window is built and
// shown (offscreen), and deciding which conversions it offers scans the whole
// drawing plane and the page's background picture. The worst case is timed:
// an empty drawing and a background whose only ink is its last pixel, so
// that both scans run to the end. The yardstick is one memcpy of the plane
// and the picture in the same run.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "WorstCaseLayers.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/qt/TmExePanel2View.h"

namespace {

void BM_ShowCutterPanel(benchmark::State& state) {
  PanelBoard();  // the panel looks at the board the engine shows
  TTmExePanel2F panel;
  panel.Mode = static_cast<int>(TPanel2Mode::Cutter);
  for (auto _ : state) {
    TTmExePanel2View view(panel, nullptr);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(panel.BackgroundEmpty);
  }
  if (!panel.FrontEmpty || panel.BackgroundEmpty) state.SkipWithError("the board is not the worst case");
}
BENCHMARK(BM_ShowCutterPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPlaneAndPicture(benchmark::State& state) { TimeCopyOfLayers(state, PanelBoard()); }
BENCHMARK(BM_CopyPlaneAndPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The panel's window is built without a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto shown = reporter.Against("BM_ShowCutterPanel/real_time", "BM_CopyPlaneAndPicture/real_time"))
      std::printf("\nCutter panel on %d x %d: %.2f ms to show (goal: under 50 ms), %.2f times one memcpy of the plane "
                  "and the picture (%.2f ms)\n",
                  kPanelBoardWidth, kPanelBoardHeight, shown->Ours, shown->Ratio(), shown->Peer);
  });
}
