// A freehand scissors cut around the left half of a 1920 x 1080 board drawn
// at double resolution, with 20 parts and strokes on the page: the whole
// command against rendering the page once at the board's size. The heap is
// set up as the program sets it, and the drawing's snapshot is taken where
// the program takes it, as the scissors are pressed, not by the cut.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchBoard.h"
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "platform/HeapSettings.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kParts = 20;

struct TCutBoard : TBenchEngine {
  std::unique_ptr<TObj> root;

  // A fresh page: the parts, strokes across the drawing and the loop.
  void Reset() {
    dm.AttachBoard(nullptr);
    root = bench_board::MixedBoard(kWidth, kHeight, kParts, 4);
    for (TObj* child : root->Children) child->RunFlags |= kRunShown;
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    dm.SelectPageDrawData();
    const std::int32_t w = dm.DrawWidth, h = dm.DrawHeight;
    for (std::int32_t y = 40; y < h - 40; y += 90)
      for (std::int32_t x = 40; x < w - 40; ++x) dm.DrawBuffer[static_cast<std::int64_t>(y) * w + x] = 0xC3;
    // The scissors' press keeps the drawing as it is before the stroke.
    dm.SaveDrawSnapshot();
    dm.CutRegion().Mask.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h + 2), 0);
    const std::int32_t left = 20, top = 20, right = w / 2, bottom = h - 20;
    for (std::int32_t x = left; x <= right; ++x)
      dm.CutRegion().Mask[static_cast<std::size_t>(top * w + x)] = dm.CutRegion().Mask[static_cast<std::size_t>(bottom * w + x)] = 0xC0;
    for (std::int32_t y = top; y <= bottom; ++y)
      dm.CutRegion().Mask[static_cast<std::size_t>(y * w + left)] = dm.CutRegion().Mask[static_cast<std::size_t>(y * w + right)] = 0xC0;
    dm.CutRegion().Width = w;
    dm.CutRegion().Height = h;
    dm.CutRegion().Rect = dm.Press().StrokeBounds = {10, 10, kWidth / 2, kHeight - 10};
    dm.CurrentTool = ToolButtonCode::Scissors;
  }
};

void BM_FreehandCut(benchmark::State& state) {
  TCutBoard& board = MadeOnce<TCutBoard>();
  for (auto _ : state) {
    state.PauseTiming();
    board.Reset();
    state.ResumeTiming();
    board.dm.CutClosedStroke(0);
    benchmark::DoNotOptimize(board.root->Children.size());
  }
}
BENCHMARK(BM_FreehandCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// Reference: the same page rendered once at the board's size.
void BM_RenderPage(benchmark::State& state) {
  TCutBoard& board = MadeOnce<TCutBoard>();
  board.Reset();
  TImg image(kWidth, kHeight);
  for (auto _ : state) {
    image.Fill(0);
    board.root->Draw(board.root.get(), image, -1, 1, 1);
    benchmark::DoNotOptimize(image.Pixels[0]);
  }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the program does at its start.
  KeepHeapBetweenUses();
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto cut = reporter.Against("BM_FreehandCut/iterations:8/real_time", "BM_RenderPage/real_time")) {
      std::printf("\nA freehand cut over half of a %d x %d board with %d parts: %.1f ms, %.2f times one page render "
                  "(%.1f ms), load %s\n",
                  kWidth, kHeight, kParts, cut->Ours, cut->Ratio(), cut->Peer, MachineLoad().c_str());
      PrintGoal("cuts: a freehand cut over half of a 1920 x 1080 high-resolution board with 20 parts within 5 x one page "
                "render",
                Figure(cut->Ours, 1, "ms"), Figure(cut->Peer, 1, "ms page render"), cut->Ratio(), cut->Ratio() < 5);
    }
    MadeOnce<TCutBoard>().dm.AttachBoard(nullptr);
  });
}
