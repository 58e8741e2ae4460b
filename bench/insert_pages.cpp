// Adding a 100-page source of 20 picture parts a page to a 10-page board as
// pages (placement code 120), against copying the same source whole with
// TObj::CreateCopy: both copy every part and every page state once, so a
// ratio far above 1 would show work that grows with the pages squared.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchEngine.h"
#include "BenchPictures.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "app/Placement.h"
#include "app/PartPlacement.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {

// A fresh board of kBoardPages pages receives kSourcePages pages of kPartsPerPage parts: 100 * 20
// = 2,000 parts a run.
constexpr int kBoardPages = 10;
constexpr int kSourcePages = 100;
constexpr int kPartsPerPage = 20;

// Built once through MadeOnce; the source is reused unchanged by both benchmarks.
struct TWindow : TBenchEngine {
  TCommToBLinkF hub;
  std::unique_ptr<TObj> source = std::make_unique<TObj>(nullptr, "source", kKindImage, 0);

  TWindow() {
    source->Width = 1920, source->Height = 1080;
    // Pages 1 to 99 are inserted, giving kSourcePages pages with the first.
    for (int p = 1; p < kSourcePages; ++p) source->InsertPage(p, "", -1);
    TImg picture(64, 48);
    FillMixed(picture, 3);
    for (int p = 0; p < kSourcePages; ++p) {
      for (int i = 0; i < kPartsPerPage; ++i) {
        // Each part is made with the source as parent, on page p.
        auto* part = new TObj(source.get(), "part", kKindImage, p);
        part->Width = 64, part->Height = 48;
        // Every part gets the same 64 x 48 picture as frame 0.
        part->TypeData->SetFrameImage(0, &picture, nullptr);
        TObjPageState* state = part->GetPageState(p);
        // X runs from -700 (i = 0) to 630 (i = 19) in steps of 70; Y is the page number.
        state->X = i * 70 - 700, state->Y = p;
      }
    }
  }

  // Drops the shown and attached board before SetBoardRoot swaps in a new root, then attaches and
  // shows the new board.
  void NewBoard() {
    main.SetShownBoard(nullptr);
    dm.AttachBoard(nullptr);
    main.SetBoardRoot(std::make_unique<TObj>(nullptr, "board", kKindImage, 0));
    TObj* board = main.BoardRoot();
    board->Width = 1920, board->Height = 1080;
    for (int p = 1; p < kBoardPages; ++p) board->InsertPage(p, "", -1);
    dm.AttachBoard(board);
    main.SetShownBoard(board);
  }
};

void BM_AddAllAsPages(benchmark::State& state) {
  TWindow& w = MadeOnce<TWindow>();
  for (auto _ : state) {
    state.PauseTiming();
    // A new 10-page board each iteration, built outside the timing.
    w.NewBoard();
    state.ResumeTiming();
    w.main.Placement().InsertObjects(w.source.get(), w.main.ShownBoard(), PlacementNumber(TPlacement::AddAllAsPages), {0, 0});
    benchmark::DoNotOptimize(w.main.ShownBoard()->PageCount());
  }
}
// Three iterations on wall time; the names the reporter looks up carry these as
// "/iterations:3/real_time".
BENCHMARK(BM_AddAllAsPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reference: the same source copied whole.
void BM_CreateCopy(benchmark::State& state) {
  TWindow& w = MadeOnce<TWindow>();
  for (auto _ : state) {
    // The copy is freed at the end of each iteration.
    std::unique_ptr<TObj> copy(TObj::CreateCopy(nullptr, w.source.get(), false, -1));
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_CreateCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // Against pairs the two runs; when both exist, the insert time is printed with its ratio to
    // copying.
    if (const auto pages =
            reporter.Against("BM_AddAllAsPages/iterations:3/real_time", "BM_CreateCopy/iterations:3/real_time"))
      std::printf("\n%d pages of %d parts added to a %d-page board: %.1f ms, %.2f times copying the source whole\n",
                  kSourcePages, kPartsPerPage, kBoardPages, pages->Ours, pages->Ratio());
  });
}
