// The page list's work in one run-loop tick: one marked thumbnail of a
// 1280 x 720 page with 50 parts rendered and merged into the list, as the
// list shown in a 630 x 200 window renders it, against the 10 ms tick it
// must fit in (and, as a yardstick of the machine, the same page drawn at
// full size once). Goal: the thumbnail well inside the tick.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "ProgramStart.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "storage/FileM.h"
#include "ui/panels/PageSelect.h"

namespace {

constexpr double kTickMs = 10;

double gThumbnailSeconds = 0;
double gFullPageSeconds = 0;

struct TListedBoard {
  TListedBoard() : board(bench_board::MixedBoard(1280, 720, 50, 10)) {
    engine.AttachBoard(board.get());
    list.FormShow();
    list.FormResize(630, 200, 30);
    // The first pass lays the strip out and renders the current page.
    list.UpdateThumbnails(false, 0, MillisecondsOfDay());
  }
  TFileM fileM{64};
  std::unique_ptr<TObj> board;
  TTmExeDM engine;
  TPageSelectF list;
};

void BM_OneThumbnailInATick(benchmark::State& state) {
  TListedBoard listed;
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    listed.list.InvalidatePage(0);
    const auto start = TBenchClock::now();
    // Long after the last release: the tick renders.
    listed.list.UpdateThumbnails(false, MillisecondsOfDay() - 60000, MillisecondsOfDay());
    total += SecondsSince(start);
    ++passes;
  }
  gThumbnailSeconds = total / std::max(1, passes);
  state.counters["ms"] = gThumbnailSeconds * 1000;
}

void BM_FullPage(benchmark::State& state) {
  TListedBoard listed;
  TImg page(1280, 720);
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    const auto start = TBenchClock::now();
    listed.board->DrawFitted(page, 0);
    total += SecondsSince(start);
    ++passes;
    benchmark::DoNotOptimize(page.Pixels);
  }
  gFullPageSeconds = total / std::max(1, passes);
  state.counters["ms"] = gFullPageSeconds * 1000;
}

BENCHMARK(BM_OneThumbnailInATick)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FullPage)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  InitializeRepeated(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double ms = gThumbnailSeconds * 1000;
  const double ratio = ms / kTickMs;
  std::printf("full page drawn at 1280x720: %.2f ms\n", gFullPageSeconds * 1000);
  PrintGoal("page list: one thumbnail of a page with 50 parts in a run-loop tick", Figure(ms, 2, "ms"),
            Figure(kTickMs, 0, "ms (the tick)"), ratio, ratio > 0 && ratio < 0.5);
  benchmark::Shutdown();
  return 0;
}
