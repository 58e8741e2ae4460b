// The drawing layer's hot paths: one segment of a pen stroke on a 3840 x 2160
// plane (the high-resolution plane of a 1920 x 1080 board), and a bucket fill
// of a whole empty 1920 x 1080 plane, against one plain pass over the same
// plane that tests and writes every pixel once (the least any fill must do).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "board/TmExeDM.h"
#include "board/gestures/Brush.h"
#include "board/gestures/PenSettings.h"

namespace {

// An engine drawing into a plane of its own, over a white board image.
struct TPlane {
  TPlane(std::int32_t width, std::int32_t height, std::int32_t boardWidth, std::int32_t boardHeight)
      : Block(2 * static_cast<std::size_t>(height + 2) * width + 4, 0) {
    engine.DrawWidth = width;
    engine.DrawHeight = height;
    engine.ChangedPlaneOffset = static_cast<std::int64_t>(height + 2) * width;
    engine.DrawBuffer = Block.data();
    engine.GestureFaces().Trace().Allocate(static_cast<std::size_t>(height + 2) * width + 4);
    engine.BoardWidth = boardWidth;
    engine.BoardHeight = boardHeight;
    engine.FrontImage = std::make_unique<TImg>(boardWidth, boardHeight);
    std::fill(engine.FrontImage->Pixels,
              engine.FrontImage->Pixels + static_cast<std::int64_t>(boardWidth) * boardHeight, 0xFFFFFFFFu);
  }
  void Clear() { std::memset(Block.data(), 0, Block.size()); }
  TLayerPlane Drawing() { return {Block.data(), engine.DrawWidth, engine.DrawHeight, engine.ChangedPlaneOffset, false}; }

  std::vector<std::uint8_t> Block;
  TTmExeDM engine;
};

// The plain pen's brush at a radius of r plane pixels.
TBrush PenBrush(double r) {
  TPenSettings pen;
  pen.Tool = ToolButtonCode::Pen0;
  pen.Kind = TPenKind::Pen;
  TBrush brush;
  brush.SetPen(pen);
  brush.SetInk(0xC0, 0xC0);
  brush.SetWidth(r);
  return brush;
}

// A stroke across the plane in segments of about 12 plane pixels (a quick
// stroke sampled every 10 ms); each iteration draws the next segment.
void BM_PenSegment(benchmark::State& state, double radius) {
  static TPlane plane(3840, 2160, 1920, 1080);
  TBrush brush = PenBrush(radius);
  const TLayerPlane target = plane.Drawing();
  TStrokeTrace& trace = plane.engine.GestureFaces().Trace();
  std::int32_t x = 400, y = 2000, step = 0;
  for (auto _ : state) {
    const std::int32_t nx = x + 24, ny = y + ((step++ & 8) ? 6 : -6);
    brush.DrawLine(target, &trace, x, y, nx, ny);
    x = nx;
    y = ny;
    if (x > 7000) {
      x = 400;
      y = (y + 200) % 4000 + 100;
    }
  }
  benchmark::DoNotOptimize(plane.Block.data());
}

void BM_FloodFill(benchmark::State& state) {
  TPlane plane(1920, 1080, 1920, 1080);
  std::int64_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    plane.Clear();
    state.ResumeTiming();
    filled = plane.engine.FloodFill(960, 540, 0xC3, 0xFFFFFFFF);
  }
  if (filled != 1920 * 1080) state.SkipWithError("the fill did not cover the plane");
  SetPixelRate(state, 1920.0 * 1080.0);
}

// The reference: every pixel tested as the fill tests it and written once,
// row by row, with no seeds and no runs.
void BM_OnePass(benchmark::State& state) {
  TPlane plane(1920, 1080, 1920, 1080);
  TTmExeDM& engine = plane.engine;
  for (auto _ : state) {
    state.PauseTiming();
    plane.Clear();
    state.ResumeTiming();
    for (std::int32_t y = 0; y < 1080; ++y)
      for (std::int32_t x = 0; x < 1920; ++x)
        if (TTmExeDM::ColorsClose(engine.ComposedColorAt(x, y), 0xFFFFFFFF)) {
          const std::int64_t i = static_cast<std::int64_t>(y) * 1920 + x;
          engine.DrawBuffer[i] = 0xC3;
          engine.DrawBuffer[i + engine.ChangedPlaneOffset] = 1;
        }
  }
  benchmark::DoNotOptimize(plane.Block.data());
  SetPixelRate(state, 1920.0 * 1080.0);
}

}  // namespace

int main(int argc, char** argv) {
  for (int radius : {2, 5, 20})
    benchmark::RegisterBenchmark(("PenSegment/3840x2160/r" + std::to_string(radius)).c_str(), BM_PenSegment,
                                 static_cast<double>(radius))
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Fill/1920x1080", BM_FloodFill)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("OnePass/1920x1080", BM_OnePass)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    reporter.PrintSpeedups("bucket fill relative to one plain pass (above 1 is faster):", "Fill", "OnePass");
  });
}
