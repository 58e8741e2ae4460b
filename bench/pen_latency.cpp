// Pen latency without the display: one pointer move of a pen stroke, from the
// call to the finished window picture of the changed area (the drawing plane
// updated, the board painted there with every overlay, as the window's paint
// pass asks for it), with high-resolution drawing on, at 1920 x 1080 and
// 3840 x 2160; against painting the whole board. The drawing-only figure
// (the plane composed over a copy of the rendered board) is kept beside it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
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
  TMainForRunEngineHost engineHost{main};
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
    main.BoardOriginX = -w / 2, main.BoardOriginY = -h / 2;
    main.EditorMode = true;
    for (std::int64_t i = 0; i < std::int64_t{w} * h; ++i)
      rendered.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 2654435761u) & 0x3F3F3F);
    std::memcpy(shown.Pixels, rendered.Pixels, sizeof(std::uint32_t) * static_cast<std::size_t>(w) * h);
    std::memcpy(dm.FrontImage->Pixels, rendered.Pixels, sizeof(std::uint32_t) * static_cast<std::size_t>(w) * h);
    dm.CurrentTool = ToolButtonCode::Pen0;
    dm.PenKind[1] = 1;
    dm.PenSize[1] = 3;  // 3 board pixels, 6 plane pixels
    dm.PenColor[1] = 0x2040C0;
    dm.PenOptions[1] = 0;
    dm.PointerDown(Point().first, Point().second, 1, nullptr);
    dm.PaintDirtyRect();
  }

  // A figure-eight across the board, 6 to 10 pixels a move.
  std::pair<double, double> Point() const {
    const double t = step * 0.004;
    return {width / 2.0 + width * 0.4 * std::sin(t), height / 2.0 + height * 0.4 * std::sin(2 * t)};
  }

  void Move() {
    ++step;
    const auto [x, y] = Point();
    dm.PointerMove(x, y, 1, nullptr);
    // A real stroke keeps only one stroke's points.
    if (dm.StrokePoints.size() > 100000) dm.StrokePoints.clear();
  }

  // The drawing alone: the rendered board with the plane composed over it.
  void ComposeDirtyArea() {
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

TPenBoard& Board(int width, int height) {
  static TPenBoard hd(1920, 1080), uhd(3840, 2160);
  return width == 1920 && height == 1080 ? hd : uhd;
}

// The window's path: the move, then the paint of the pending area with the
// overlays.
void BM_PenSegment(benchmark::State& state) {
  TPenBoard& board = Board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::int64_t painted = 0;
  for (auto _ : state) {
    board.Move();
    std::unique_ptr<TImg> picture = board.dm.PaintDirtyRect();
    if (picture) painted += std::int64_t{picture->Width} * picture->Height;
    benchmark::DoNotOptimize(picture);
  }
  state.counters["px/move"] = static_cast<double>(painted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PenSegment)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PenSegmentDrawingOnly(benchmark::State& state) {
  TPenBoard& board = Board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    board.Move();
    board.ComposeDirtyArea();
  }
  benchmark::DoNotOptimize(board.shown.Pixels[0]);
}
BENCHMARK(BM_PenSegmentDrawingOnly)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The whole board painted with its overlays, after a long stroke.
void BM_FullRepaint(benchmark::State& state) {
  TPenBoard& board = Board(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 2000; ++i) board.Move();
  board.dm.DirtyRectValid = 0;
  const TRect all = board.dm.FrontImage->Bounds;
  for (auto _ : state) benchmark::DoNotOptimize(board.dm.PaintBoard(all, false));
}
BENCHMARK(BM_FullRepaint)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nOne pen segment to the painted window area (aim: under 1 ms at 1920 x 1080, 3 ms at 3840 x 2160)\n");
  for (const char* size : {"1920/1080", "3840/2160"}) {
    const auto segment = reporter.Time(std::string("BM_PenSegment/") + size + "/real_time");
    const auto full = reporter.Time(std::string("BM_FullRepaint/") + size + "/real_time");
    if (segment && full)
      std::printf("  %-10s %.4f ms a segment, full repaint %.3f ms: %.4f of it (%.0f times faster)\n", size,
                  *segment / 1000, *full / 1000, *segment / *full, *full / *segment);
  }
  benchmark::Shutdown();
  return 0;
}
