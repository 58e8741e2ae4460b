// Painting the board's overlays over the area of one pen segment (the
// drawing shrunk from the high-resolution plane, the tool buttons) against
// painting the whole board, at full HD and at 4K.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchEngine.h"
#include "BenchSupport.h"
#include "ProgramStart.h"
#include "model/Obj.h"

namespace {

struct TPaintedBoard : TBenchEngine {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);

  TPaintedBoard(int width, int height) {
    root->Width = width, root->Height = height;
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    main.Viewport().ClientW = width, main.Viewport().ClientH = height;
    main.Viewport().BoardOriginX = -width / 2, main.Viewport().BoardOriginY = -height / 2;
    dm.FrontImage->Fill(0xFFFFFFFF);
    // Handwriting: a diagonal band of ink across the plane.
    for (std::int64_t y = 0; y < dm.DrawHeight; ++y)
      for (std::int64_t x = y; x < y + 6 && x < dm.DrawWidth; ++x) dm.DrawBuffer[y * dm.DrawWidth + x] = 0xC0;
  }
};

TPaintedBoard& Board(int width) {
  static TPaintedBoard hd(1920, 1080), uhd(3840, 2160);
  return width == 1920 ? hd : uhd;
}

// A segment of a few pixels grown by the brush margin, where the ink is.
void BM_PaintSegment(benchmark::State& state) {
  TPaintedBoard& board = Board(static_cast<int>(state.range(0)));
  TRect area{300, 300, 312, 310};
  board.dm.InvalidateStrokeRect(area);
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(area));
}
BENCHMARK(BM_PaintSegment)->Arg(1920)->Arg(3840)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PaintWholeBoard(benchmark::State& state) {
  TPaintedBoard& board = Board(static_cast<int>(state.range(0)));
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all));
}
BENCHMARK(BM_PaintWholeBoard)->Arg(1920)->Arg(3840)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    for (int width : {1920, 3840}) {
      const std::string arg = "/" + std::to_string(width) + "/real_time";
      const auto segment = reporter.Time("BM_PaintSegment" + arg);
      const auto whole = reporter.Time("BM_PaintWholeBoard" + arg);
      if (segment && whole)
        std::printf("\n%d wide: one segment's overlays %.4f ms, %.4f of painting the whole board (%.3f ms)", width,
                    *segment / 1000, *segment / *whole, *whole / 1000);
    }
    std::printf("\n");
  });
}
