// Painting a full-HD board with the six part buttons shown, against the same
// paint without them; and opening the board menu on a board of 1000 pages
// (its items prepared and its window built), against copying the menu's
// tree.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchEngine.h"
#include "BenchSupport.h"
#include "ProgramStart.h"
#include "app/qt/PopupViews.h"
#include "model/Obj.h"

namespace {

struct TBoard : TBenchEngine {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = nullptr;

  TBoard(int width, int height, int pages) {
    root->Width = width, root->Height = height;
    while (root->PageCount() < pages) root->Pages.push_back(TPageEntry{});
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    main.Viewport().ClientW = width, main.Viewport().ClientH = height;
    main.Viewport().BoardOriginX = -width / 2, main.Viewport().BoardOriginY = -height / 2;
    main.SetShownBoard(root.get());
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

// The menu on the board itself lists the board's pages.
TBoard& MenuBoard() {
  static TBoard board(1920, 1080, 1000);
  board.sim.SelectPart(nullptr);
  return board;
}

void BM_PaintWithQuickButtons(benchmark::State& state) {
  TBoard& board = PaintBoard();
  board.dm.ShowQuickButtons(TQuickKind::Part, 900, 600);
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all));
  board.dm.HideQuickButtons();
}
BENCHMARK(BM_PaintWithQuickButtons)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintWithoutQuickButtons(benchmark::State& state) {
  TBoard& board = PaintBoard();
  board.dm.HideQuickButtons();
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all));
}
BENCHMARK(BM_PaintWithoutQuickButtons)->Unit(benchmark::kMillisecond)->UseRealTime();

// The menu prepared and its window built and laid out, as it is before it
// shows.
void BM_OpenMenuOn1000Pages(benchmark::State& state) {
  TBoard& board = MenuBoard();
  for (auto _ : state) {
    board.dm.TmPopupMenuPopup();
    QMenu menu;
    const auto items = FillBoardMenu(menu, board.dm.TmPopupMenu, board.main);
    benchmark::DoNotOptimize(menu.sizeHint());
    benchmark::DoNotOptimize(items.size());
  }
  state.counters["page items"] = static_cast<double>(FindMenuItem(board.dm.TmPopupMenu, "SelectPageMItem")->Children.size() - 4);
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
  // The menu's window is built without a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto with =
            reporter.Against("BM_PaintWithQuickButtons/real_time", "BM_PaintWithoutQuickButtons/real_time"))
      std::printf("\nPainting 1920 x 1080 with six quick buttons: %.3f ms, %.3f x the paint without them (goal < 1.1)",
                  with->Ours, with->Ratio());
    if (const auto menu = reporter.Against("BM_OpenMenuOn1000Pages/real_time", "BM_CopyMenuTree/real_time"))
      std::printf("\nOpening the menu on 1000 pages: %.3f ms (goal < 5 ms), %.2f x copying its tree", menu->Ours / 1000,
                  menu->Ratio());
    std::printf("\n");
  });
}
