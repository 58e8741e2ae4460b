// Figures as a board draws them: a 200-point outline of lines and arcs,
// stroked by a 20-pixel round brush pen (its brush laid on the pen's colour,
// its edges softened) and filled by a radial gradient, painted
// as a board's render pass paints a part (over its bounds, through its own
// picture) into a 1920 x 1080 page, against cairo stroking and filling the
// same path with a 20-pixel line and a radial gradient in the same run, and
// against the same figure drawn on one thread alone (its bands of rows not
// shared out). Wall time is what a user waits; the CPU time of the whole
// process shows what the bands cost the machine. Then the bucket's click fill
// of half of a 3840 x 2160 drawing plane (timed alone).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Rect.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/DrawObjData.h"
#include "parts/FigureSplit.h"
#include "parts/PaintObjData.h"
#include "parts/PartKinds.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kPoints = 200;

// A star-like outline around the centre: every third point bends an arc.
std::vector<TFigurePoint> Outline() {
  std::vector<TFigurePoint> points;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * M_PI * i / kPoints;
    const double r = (i % 2 ? 380 : 460) + (i % 3 == 1 ? 25 : 0);
    points.push_back({i % 3 == 1 ? TPointFlag::Arc : TPointFlag::Line, r * std::cos(a), r * std::sin(a) * 0.9});
  }
  points.push_back(points.front());
  points.back().Flag = TPointFlag::Line;
  return points;
}

struct TFigureScene {
  TFigureScene() {
    RegisterPartKinds();
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    root->Width = kW, root->Height = kH;
    figure = new TObj(root.get(), "fig", kKindFigure, 0);
    data = figure->GetTypeData<TDrawObjData>();
    data->Points = Outline();
    TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
    pen->ScaleX = pen->ScaleY = 20.0 / 32;
    auto* penData = pen->GetTypeData<TPenObjData>();
    penData->Style = static_cast<std::uint8_t>(TPenShape::RoundBrush);
    penData->Color = 0xFF2040C0;
    penData->BrushOnBackground = 1;
    penData->BackColor = 0xFF2040C0;
    penData->Softness = 30;
    TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
    auto* paintData = paint->GetTypeData<TPaintObjData>();
    paintData->FillType = static_cast<std::uint8_t>(TFillType::RadialGradient);
    paintData->TwoColors = 1;
    paintData->Color = 0xFFFFC000;
    paintData->SecondColor = 0xFF00A040;
    data->RefreshTools();
    data->UpdateSize();
    bounds = figure->CalcBounds(root.get(), 1, 1, &transform);
  }
  TFileM fileM{64};
  std::unique_ptr<TObj> root;
  TObj* figure = nullptr;
  TDrawObjData* data = nullptr;
  TPartTransform transform;
  TRect bounds;
};

// oneThread: the figure drawn in one band of rows.
void FigureRuns(benchmark::State& state, bool oneThread) {
  static TFigureScene scene;
  const TFigureSplit kept = FigureSplit();
  if (oneThread) FigureSplit().MostBands = 1;
  TImg image(TRect{-kW / 2, -kH / 2, kW - kW / 2, kH - kH / 2});
  for (auto _ : state) {
    std::memset(image.Pixels, 0, sizeof(std::uint32_t) * kW * kH);
    scene.figure->DrawPart(image, IntersectRects(scene.bounds, image.Bounds), scene.transform, scene.root.get(), 1,
                           1);
  }
  std::uint64_t inked = 0;
  for (std::int64_t i = 0; i < std::int64_t{kW} * kH; ++i) inked += (image.Pixels[i] >> 24) != 0;
  FigureSplit() = kept;
  if (inked < 100000) state.SkipWithError("the figure drew almost nothing");
}

// The same path for cairo: arcs through the same three points.
void CairoPath(cairo_t* cr, const std::vector<TFigurePoint>& points) {
  cairo_move_to(cr, points[0].X + kW / 2, points[0].Y + kH / 2);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TFigurePoint& p = points[i];
    if (p.Flag == TPointFlag::Arc && i + 1 < points.size()) {
      const TFigurePoint& a = points[i - 1];
      const TFigurePoint& b = points[i + 1];
      // The circle through a, p and b.
      const double d = 2 * (a.X * (p.Y - b.Y) + p.X * (b.Y - a.Y) + b.X * (a.Y - p.Y));
      if (std::fabs(d) > 1e-9) {
        const double a2 = a.X * a.X + a.Y * a.Y, p2 = p.X * p.X + p.Y * p.Y, b2 = b.X * b.X + b.Y * b.Y;
        const double cx = (a2 * (p.Y - b.Y) + p2 * (b.Y - a.Y) + b2 * (a.Y - p.Y)) / d;
        const double cy = (a2 * (b.X - p.X) + p2 * (a.X - b.X) + b2 * (p.X - a.X)) / d;
        const double r = std::hypot(a.X - cx, a.Y - cy);
        const double t0 = std::atan2(a.Y - cy, a.X - cx), t1 = std::atan2(b.Y - cy, b.X - cx);
        const double cross = (p.X - a.X) * (b.Y - a.Y) - (p.Y - a.Y) * (b.X - a.X);
        if (cross < 0)
          cairo_arc(cr, cx + kW / 2, cy + kH / 2, r, t0, t1);
        else
          cairo_arc_negative(cr, cx + kW / 2, cy + kH / 2, r, t0, t1);
        ++i;
        continue;
      }
    }
    cairo_line_to(cr, p.X + kW / 2, p.Y + kH / 2);
  }
  cairo_close_path(cr);
}

void BM_CairoDraw(benchmark::State& state) {
  const std::vector<TFigurePoint> points = Outline();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_radial(kW / 2.0, kH / 2.0, 0, kW / 2.0, kH / 2.0, 500);
  cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.75, 0, 1);
  cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0.63, 0.25, 1);
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    CairoPath(cr, points);
    cairo_set_source(cr, gradient);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.125, 0.25, 0.75, 1);
    cairo_set_line_width(cr, 20);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
  }
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// A plane of 3840 x 2160 split by a line down its middle: the click fills
// the left half and draws the fill's edge.
void BM_BucketHalf(benchmark::State& state) {
  constexpr std::int32_t w = 3840, h = 2160;
  std::vector<std::uint8_t> block(2 * static_cast<std::size_t>(h + 2) * w + 4, 0);
  TTmExeDM engine;
  engine.DrawWidth = w, engine.DrawHeight = h;
  engine.ChangedPlaneOffset = static_cast<std::int64_t>(h + 2) * w;
  engine.DrawBuffer = block.data();
  engine.BoardWidth = 1920, engine.BoardHeight = 1080;
  engine.FrontImage = std::make_unique<TImg>(1920, 1080);
  engine.FrontImage->Fill(0xFFFFFFFFu);
  std::int64_t filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memset(block.data(), 0, block.size());
    for (std::int32_t y = 0; y < h; ++y) block[static_cast<std::size_t>(y) * w + w / 2] = 0xC0;
    state.ResumeTiming();
    filled = engine.FloodFill(100, 100, 0xC3, 0xFFFFFFFF);
    TTmExeDM::DilateFillMask(engine.FillMask, w, h);
    engine.ApplyFillEdge(engine.FillMask, w, h, 0xC3);
  }
  if (filled != std::int64_t{w / 2} * h) state.SkipWithError("the fill did not take the left half");
  SetPixelRate(state, static_cast<double>(w) * h / 2);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Figure/200pt-arcs-brush20-radial",
                               [](benchmark::State& state) { FigureRuns(state, false); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("FigureOneThread/200pt-arcs-brush20-radial",
                               [](benchmark::State& state) { FigureRuns(state, true); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("Cairo/200pt-arcs-brush20-radial", BM_CairoDraw)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("BucketHalf/3840x2160", BM_BucketHalf)->Unit(benchmark::kMillisecond);
  // The figures' goals hold for the median of seven runs.
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    reporter.PrintSpeedups("figure drawing relative to cairo, wall time (above 1 is faster):", "Figure", "Cairo");
    reporter.PrintSpeedups("figure drawing in bands relative to one thread, wall time (above 1 is faster):", "Figure",
                           "FigureOneThread");
    reporter.PrintSpeedups("figure drawing on one thread relative to cairo, wall time (above 1 is faster):",
                           "FigureOneThread", "Cairo");
    // The names the reporter keeps: wall time, CPU time of the whole process.
    const std::string times = "/process_time/real_time";
    for (const char* name : {"Figure/200pt-arcs-brush20-radial", "FigureOneThread/200pt-arcs-brush20-radial",
                             "Cairo/200pt-arcs-brush20-radial"})
      if (const auto wall = reporter.Time(name + times), cpu = reporter.CpuTime(name + times); wall && cpu)
        std::printf("%-42s wall %.2f ms, CPU of all threads %.2f ms\n", name, *wall, *cpu);
    std::printf("machine load %s\n", MachineLoad().c_str());
    if (const auto figure = reporter.Against("Figure/200pt-arcs-brush20-radial" + times,
                                             "Cairo/200pt-arcs-brush20-radial" + times))
      PrintGoal("23 figures: 200-point figure with arcs, 20-pixel brush pen, radial fill into 1920 x 1080 under 10 ms",
                Figure(figure->Ours, 2, "ms"), "cairo stroke + fill " + Figure(figure->Peer, 2, "ms"), figure->Ratio(),
                figure->Ours < 10);
    // On one thread against cairo (which draws on one): by CPU time, which a
    // loaded machine stretches less than the wall clock.
    if (const auto oneThread = reporter.CpuAgainst("FigureOneThread/200pt-arcs-brush20-radial" + times,
                                                   "Cairo/200pt-arcs-brush20-radial" + times))
      PrintGoal("figures: the same figure on one thread within 1.2 x cairo's CPU time", Figure(oneThread->Ours, 2, "ms"),
                "cairo stroke + fill " + Figure(oneThread->Peer, 2, "ms"), oneThread->Ratio(),
                oneThread->Ours <= 1.2 * oneThread->Peer);
    if (const auto bucket = reporter.CpuTime("BucketHalf/3840x2160"))
      std::printf("bucket click filling half of 3840 x 2160: %.1f ms\n", *bucket);
  }, 7);
}
