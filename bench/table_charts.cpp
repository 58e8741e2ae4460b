// Charts of a table part at the size classes use: a 1000 x 800 part showing
// all 999 rows as a line chart with markers and as a stacked bar chart of
// three series, rendered as a page paint asks for it; against pixman
// drawing the same polyline (as trapezoids) and the same rectangles. One
// value-drag step on the line chart (no rendering until the next paint)
// against a full render.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kRows = 999;
constexpr int kSeries = 3;

// Each series is a sine wave between 10 and 90, shifted by one radian per column; for example, row
// 0 gives 50 in column 0 and about 83.66 in column 1.
double Value(int column, int row) { return 50 + 40 * std::sin(row * 0.05 + column); }

struct TChartBoard {
  TFileM files;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "chart", kKindTable, 0);
  TTableObjData& table = *part->GetTypeData<TTableObjData>();

  // Fills the three columns with 999 values each, written with std::to_string's six decimals, and
  // sets the first display item to the chosen chart kind. The y range 0 to 100 covers one series
  // (10 to 90). The range 0 to 300 covers a stack of three, which is at most 270.
  explicit TChartBoard(TDisplayKind kind) {
    root->Width = kWidth, root->Height = kHeight;
    part->Width = kWidth, part->Height = kHeight;
    table.Settings.fontname = "ＭＳ ゴシック";
    table.SetTableSize(kSeries, kRows, false);
    for (int c = 0; c < kSeries; ++c)
      for (int r = 0; r < kRows; ++r) table.Cells[static_cast<std::size_t>(c * kRows + r)] = std::to_string(Value(c, r));
    TTableDispItem& item = table.DispItems[0];
    // Only the line chart gets 4-pixel markers, and only the bar chart stacks its series.
    item.disptype = static_cast<std::uint32_t>(kind);
    item.linetype = 1;
    item.linewidth = 2;
    item.imgtype = 1;
    item.imgsize = kind == TDisplayKind::Line ? 4 : 0;
    item.stack = kind == TDisplayKind::Bar;
    item.ymin = "0";
    item.ymax = kind == TDisplayKind::Bar ? "300" : "100";
    root->ApplyPagePosition(2, nullptr);
  }
  void Paint(TImg& page) { part->DrawPart(page, page.Bounds, TPartTransform{}, root.get(), 1, 1); }
};

// Each board is built on its first use and then kept for the process, so the render benchmark and
// the drag benchmark share the same line board.
TChartBoard& LineBoard() {
  static TChartBoard board(TDisplayKind::Line);
  return board;
}
TChartBoard& BarBoard() {
  static TChartBoard board(TDisplayKind::Bar);
  return board;
}

// A data change is reported before every paint, as the table render benchmark does. The
// kept-picture benchmark there leaves this out.
void Render(benchmark::State& state, TChartBoard& board) {
  TImg page(kWidth, kHeight);
  for (auto _ : state) {
    board.table.OnDataChanged(nullptr, 0);
    board.Paint(page);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
}

void BM_LineChartRender(benchmark::State& state) { Render(state, LineBoard()); }
BENCHMARK(BM_LineChartRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StackedBarRender(benchmark::State& state) { Render(state, BarBoard()); }
BENCHMARK(BM_StackedBarRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same polylines as trapezoids of two-pixel segments plus a
// 4-pixel square per point, and the same bars as filled rectangles.
struct TPeer {
  // The vector owns the pixels and the pixman image draws straight into them, with a stride of 4
  // bytes per pixel. The vector is declared first, so it exists before the image. The destructor
  // unrefs the image before the vector is freed.
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight);
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * 4);
  pixman_image_t* colour = nullptr;

  TPeer() {
    const pixman_color_t blue{0, 0, 0xFFFF, 0xFFFF};
    // This solid blue source is used as the colour of every trapezoid.
    colour = pixman_image_create_solid_fill(&blue);
  }
  ~TPeer() {
    pixman_image_unref(colour);
    pixman_image_unref(image);
  }
  // The whole image is filled with white using SRC, so each run starts from the same picture.
  void Clear() {
    const pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const pixman_rectangle16_t all{0, 0, kWidth, kHeight};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &white, 1, &all);
  }
  // Maps rows 0 to 998 onto x 0 to 999; for example, row 499 lands at about 499.5.
  static double X(int row) { return row * (kWidth - 1.0) / (kRows - 1); }
  // Makes one trapezoid and one marker per pair of neighbouring rows in each series, so 3 × 998 =
  // 2994 of each.
  void Lines() {
    Clear();
    std::vector<pixman_trapezoid_t> traps;
    std::vector<pixman_rectangle16_t> marks;
    for (int c = 0; c < kSeries; ++c)
      for (int r = 0; r + 1 < kRows; ++r) {
        const double x0 = X(r), x1 = X(r + 1);
        // The scale is 8 pixels per unit, matching the 0 to 100 range: a value of 50 gives y =
        // 400.
        const double y0 = kHeight - Value(c, r) * 8, y1 = kHeight - Value(c, r + 1) * 8;
        // The band is widened by a pixel above and below the segment.
        const double top = std::min(y0, y1) - 1, bottom = std::max(y0, y1) + 1;
        pixman_trapezoid_t t;
        t.top = pixman_double_to_fixed(top);
        t.bottom = pixman_double_to_fixed(bottom);
        // The left edge runs from the first point's end of the band to the other end. For example,
        // y0 = 400 and y1 = 420 give top 399 and bottom 421, so p1 is at 399 and p2 at 421. The
        // right edge is the same line moved 2 pixels to the right.
        t.left.p1 = {pixman_double_to_fixed(x0 - 1), pixman_double_to_fixed(y0 == top + 1 ? top : bottom)};
        t.left.p2 = {pixman_double_to_fixed(x1 - 1), pixman_double_to_fixed(y0 == top + 1 ? bottom : top)};
        t.right.p1 = {pixman_double_to_fixed(x0 + 1), t.left.p1.y};
        t.right.p2 = {pixman_double_to_fixed(x1 + 1), t.left.p2.y};
        traps.push_back(t);
        // The 4 × 4 square is centred on the segment's first point, with its corner truncated to
        // int16.
        marks.push_back({static_cast<std::int16_t>(x0 - 2), static_cast<std::int16_t>(y0 - 2), 4, 4});
      }
    pixman_composite_trapezoids(PIXMAN_OP_OVER, colour, image, PIXMAN_a8, 0, 0, 0, 0,
                                static_cast<int>(traps.size()), traps.data());
    const pixman_color_t red{0xFFFF, 0, 0, 0xFFFF};
    // The markers are filled after the lines are composited, so they are drawn over them.
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &red, static_cast<int>(marks.size()), marks.data());
  }
  // Each row stacks three 1-pixel-wide bars at kHeight / 300 pixels per unit. For example, row 0's
  // first bar (value 50) gets top 666 and height 133, and the next bar starts from base 50.
  void Bars() {
    Clear();
    std::vector<pixman_rectangle16_t> bars;
    for (int r = 0; r < kRows; ++r) {
      double base = 0;
      for (int c = 0; c < kSeries; ++c) {
        const double top = base + Value(c, r);
        bars.push_back({static_cast<std::int16_t>(X(r)), static_cast<std::int16_t>(kHeight - top * kHeight / 300), 1,
                        static_cast<std::uint16_t>((top - base) * kHeight / 300)});
        base = top;
      }
    }
    const pixman_color_t green{0, 0xFFFF, 0, 0xFFFF};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &green, static_cast<int>(bars.size()), bars.data());
  }
};

// Both peer benchmarks share one TPeer, and each drawing starts with Clear.
void BM_PeerPolylines(benchmark::State& state) {
  for (auto _ : state) {
    MadeOnce<TPeer>().Lines();
    benchmark::DoNotOptimize(MadeOnce<TPeer>().pixels[0]);
  }
}
BENCHMARK(BM_PeerPolylines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerRectangles(benchmark::State& state) {
  for (auto _ : state) {
    MadeOnce<TPeer>().Bars();
    benchmark::DoNotOptimize(MadeOnce<TPeer>().pixels[0]);
  }
}
BENCHMARK(BM_PeerRectangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// One drag step on the line chart, alternating between two heights; the
// change waits for the next paint.
void BM_LineDragStep(benchmark::State& state) {
  // The board is painted once before the press, and nothing is painted inside the loop, so only
  // the drag handling is timed.
  TChartBoard& board = LineBoard();
  TImg page(kWidth, kHeight);
  board.Paint(page);
  const TRect box = CentredBox(kWidth, kHeight);
  // The offsets 500, 400 are the middle of a 1000 × 800 box.
  board.table.PointerDown(box.left + 500, box.top + 400, true, 0, 0);
  bool up = false;
  for (auto _ : state) {
    // The first step goes to 300, then 500, alternating from there; the release after the loop
    // ends the drag.
    up = !up;
    board.table.PointerDrag(box.left + 500, box.top + (up ? 300 : 500), 0, 0);
  }
  board.table.PointerUp(box.left + 500, box.top + 500, 0, 0);
}
// This result is in microseconds; main divides it by 1000 to compare it with the millisecond
// renders.
BENCHMARK(BM_LineDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    const auto time = [&](const char* name) { return reporter.Time(std::string(name) + "/real_time").value_or(0); };
    // A missing or zero peer time is replaced by 1e-9 instead of zero as the divisor.
    const auto ratio = [&](const char* ours, const char* peer) { return time(ours) / std::max(time(peer), 1e-9); };
    std::printf("\nLine chart with markers (%d x %d, %d rows, %d series): %.2f ms, %.2f times pixman trapezoids and squares\n",
                kWidth, kHeight, kRows, kSeries, time("BM_LineChartRender"), ratio("BM_LineChartRender", "BM_PeerPolylines"));
    std::printf("Stacked bar chart (%d rows, %d series): %.2f ms, %.2f times pixman rectangles\n", kRows, kSeries,
                time("BM_StackedBarRender"), ratio("BM_StackedBarRender", "BM_PeerRectangles"));
    // For example, a 250 µs step is 0.25 ms, which against a 20 ms render prints 0.0125.
    std::printf("Drag step on the line chart: %.3f ms (goal: under 1 ms), %.4f of a full render\n",
                time("BM_LineDragStep") / 1000, time("BM_LineDragStep") / 1000 / std::max(time("BM_LineChartRender"), 1e-9));
    const double step = time("BM_LineDragStep") / 1000, render = time("BM_LineChartRender");
    // The last argument is true only when the step takes under 1 ms.
    PrintGoal("30 table drag: one drag step on a 999-row line chart under 1 ms", Figure(step, 3, "ms"),
              Figure(render, 2, "ms render"), step / std::max(render, 1e-9), step < 1);
  });
}
