// Opening the eraser panel on a 3840 x 2160 board: deciding which clear
// buttons can act scans the whole drawing plane (doubled for fine drawing)
// and the page's background picture. The worst case is timed: an empty
// drawing and a background whose only ink is its last pixel, so that both
// scans run to the end. The yardstick is one memcpy of the plane and the
// picture in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "WorstCaseLayers.h"
#include "ui/panels/TmExePanel.h"

namespace {

void BM_EraserPanelButtonStates(benchmark::State& state) {
  PanelBoard();  // the panel's button states follow the board the engine shows
  TTmExePanelF panel;
  for (auto _ : state) {
    panel.ClearChoice();
    panel.Mode = TTmExePanelF::kEraserMode;
    panel.FormShow();
    benchmark::DoNotOptimize(panel.EraseBKEnabled);
  }
  if (panel.EraseAllEnabled || !panel.EraseBKEnabled) state.SkipWithError("the board is not the worst case");
}
BENCHMARK(BM_EraserPanelButtonStates)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPlaneAndPicture(benchmark::State& state) { TimeCopyOfLayers(state, PanelBoard()); }
BENCHMARK(BM_CopyPlaneAndPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto states =
            reporter.Against("BM_EraserPanelButtonStates/real_time", "BM_CopyPlaneAndPicture/real_time"))
      std::printf("\nEraser panel on %d x %d (plane %d x %d): %.2f ms to decide the buttons (goal: under 50 ms), "
                  "%.2f times one memcpy of the plane and the picture (%.2f ms)\n",
                  kPanelBoardWidth, kPanelBoardHeight, PanelBoard().dm.DrawWidth, PanelBoard().dm.DrawHeight,
                  states->Ours, states->Ratio(), states->Peer);
  });
}
