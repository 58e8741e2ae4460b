// Pen latency without the display: one pointer move of a pen stroke, from the
// call to the drawing plane updated and the changed area of the board image
// composed again (drawing over the rendered board), with high-resolution
// drawing on, at 1920 x 1080 and 3840 x 2160; against composing the drawing
// over the whole board image.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "BenchSupport.h"
#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

struct TPenBoard {
  TFileM files{64};
  TMainForRunF main;
  TSimMainF sim;
  TCommToBLinkF hub;
  TTmExeDM dm;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TImg rendered;
  TImg shown;
  int width;
  int height;
  int step = 0;

  TPenBoard(int w, int h) : rendered(w, h), shown(w, h), width(w), height(h) {
    root->Width = w, root->Height = h;
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, w, h}, w, h);
    main.ClientW = w, main.ClientH = h;
    for (std::int64_t i = 0; i < std::int64_t{w} * h; ++i)
      rendered.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0x3F3F3F);
    std::memcpy(shown.Pixels, rendered.Pixels, sizeof(std::uint32_t) * static_cast<std::size_t>(w) * h);
    dm.CurrentTool = 6;
    dm.PenKind[1] = 1;
    dm.PenSize[1] = 3;  // 3 board pixels, 6 plane pixels
    dm.PenColor[1] = 0x2040C0;
    dm.PenOptions[1] = 0;
    dm.PointerDown(Point().first, Point().second, 1, nullptr);
  }

  // A figure-eight across the board, 6 to 10 pixels a move.
  std::pair<double, double> Point() const {
    const double t = step * 0.004;
    return {width / 2.0 + width * 0.4 * std::sin(t), height / 2.0 + height * 0.4 * std::sin(2 * t)};
  }

  // The changed area of the board image: the rendered board with the drawing
  // composed over it.
  void PaintDirtyArea() {
    if (!dm.DirtyRectValid) return;
    const TRect r = dm.DirtyRect;
    dm.DirtyRectValid = 0;
    TImg area(TRect{r.left - width / 2, r.top - height / 2, r.right - width / 2, r.bottom - height / 2});
    for (std::int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(area.Pixels + static_cast<std::int64_t>(y - r.top) * area.Width,
                  rendered.Pixels + static_cast<std::int64_t>(y) * width + r.left,
                  sizeof(std::uint32_t) * static_cast<std::size_t>(r.Width()));
    dm.ComposeDrawDataIntoRegion(area);
    for (std::int32_t y = r.top; y < r.bottom; ++y)
      std::memcpy(shown.Pixels + static_cast<std::int64_t>(y) * width + r.left,
                  area.Pixels + static_cast<std::int64_t>(y - r.top) * area.Width,
                  sizeof(std::uint32_t) * static_cast<std::size_t>(r.Width()));
  }
};

void BM_PenSegment(benchmark::State& state) {
  TPenBoard board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    ++board.step;
    const auto [x, y] = board.Point();
    board.dm.PointerMove(x, y, 1, nullptr);
    board.PaintDirtyArea();
    // A real stroke keeps only one stroke's points.
    if (board.dm.StrokePoints.size() > 100000) board.dm.StrokePoints.clear();
  }
  benchmark::DoNotOptimize(board.shown.Pixels[0]);
}
BENCHMARK(BM_PenSegment)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FullRepaint(benchmark::State& state) {
  TPenBoard board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 2000; ++i) {
    ++board.step;
    const auto [x, y] = board.Point();
    board.dm.PointerMove(x, y, 1, nullptr);
  }
  for (auto _ : state) {
    std::memcpy(board.shown.Pixels, board.rendered.Pixels,
                sizeof(std::uint32_t) * static_cast<std::size_t>(board.width) * board.height);
    board.dm.ComposeDrawData(board.shown, -1);
  }
  benchmark::DoNotOptimize(board.shown.Pixels[0]);
}
BENCHMARK(BM_FullRepaint)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne pen segment against a full repaint of the drawing (times faster)\n");
  for (const char* size : {"1920/1080", "3840/2160"}) {
    const auto segment = reporter.Time(std::string("BM_PenSegment/") + size + "/real_time");
    const auto full = reporter.Time(std::string("BM_FullRepaint/") + size + "/real_time");
    if (segment && full) std::printf("  %-12s %.1f\n", size, *full / *segment);
  }
  benchmark::Shutdown();
  return 0;
}
