// Painting a full-HD board with the six part buttons shown, against the same
// paint without them; and opening the board menu on a board of 1000 pages,
// against copying the menu's tree (the least any menu costs).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

struct TBoard {
  TFileM files{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = nullptr;

  TBoard(int width, int height, int pages) {
    root->Width = width, root->Height = height;
    while (root->PageCount() < pages) root->Pages.push_back(TPageEntry{});
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    main.ClientW = width, main.ClientH = height;
    main.BoardOriginX = -width / 2, main.BoardOriginY = -height / 2;
    main.ShownBoard = root.get();
    dm.FrontImage->Fill(0xFFFFFFFF);
    dm.SetDefaultButtonLayout();
    dm.ShowToolButtons(true, true);
    // A part inside a part: six buttons.
    TObj* outer = new TObj(root.get(), "outer", kKindControl, 0);
    part = new TObj(outer, "inner", kKindControl, 0);
    sim.SelectPart(part);
  }
};

TBoard& PaintBoard() {
  static TBoard board(1920, 1080, 1);
  return board;
}

TBoard& MenuBoard() {
  static TBoard board(1920, 1080, 1000);
  return board;
}

void BM_PaintWithQuickButtons(benchmark::State& state) {
  TBoard& board = PaintBoard();
  board.dm.ShowQuickButtons(TQuickKind::Part, 900, 600);
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all, false));
  board.dm.HideQuickButtons();
}
BENCHMARK(BM_PaintWithQuickButtons)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintWithoutQuickButtons(benchmark::State& state) {
  TBoard& board = PaintBoard();
  board.dm.HideQuickButtons();
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all, false));
}
BENCHMARK(BM_PaintWithoutQuickButtons)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenMenuOn1000Pages(benchmark::State& state) {
  TBoard& board = MenuBoard();
  for (auto _ : state) {
    board.dm.TmPopupMenuPopup();
    benchmark::DoNotOptimize(board.dm.TmPopupMenu.Children.size());
  }
}
BENCHMARK(BM_OpenMenuOn1000Pages)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CopyMenuTree(benchmark::State& state) {
  TBoard& board = MenuBoard();
  board.dm.TmPopupMenuPopup();
  for (auto _ : state) {
    TMenuItem copy = board.dm.TmPopupMenu;
    benchmark::DoNotOptimize(copy.Children.size());
  }
}
BENCHMARK(BM_CopyMenuTree)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto with = reporter.Time("BM_PaintWithQuickButtons/real_time");
  const auto without = reporter.Time("BM_PaintWithoutQuickButtons/real_time");
  if (with && without)
    std::printf("\nPainting 1920 x 1080 with six quick buttons: %.3f ms, %.3f x the paint without them (goal < 1.1)",
                *with, *with / *without);
  const auto menu = reporter.Time("BM_OpenMenuOn1000Pages/real_time");
  const auto copy = reporter.Time("BM_CopyMenuTree/real_time");
  if (menu && copy)
    std::printf("\nOpening the menu on 1000 pages: %.3f ms (goal < 5 ms), %.2f x copying its tree", *menu / 1000,
                *menu / *copy);
  std::printf("\n");
  benchmark::Shutdown();
  return 0;
}
