// An illustration as the program renders it when it is loaded or its box
// changes: an enhanced metafile of 300 shapes (filled ellipses, filled
// five-pointed stars with an outline, and polylines six pixels wide) played
// into a 1600 x 1200 raster, against cairo filling and stroking the same
// shapes without antialiasing in the same run. Then the whole rendering of
// the part (play, transparency key, compact raster and pixel cache), timed
// alone.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../tests/parts/MetafileBytes.h"
#include "BenchSupport.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/MetafilePlayer.h"
#include "parts/MetafileReader.h"
#include "parts/PartKinds.h"
#include "parts/WMFObjData.h"
#include "storage/FileM.h"

namespace {

constexpr int kW = 1600, kH = 1200;
constexpr int kEach = 100;

struct TShape {
  enum { Ellipse, Star, Line } Kind;
  std::uint32_t Rgb;
  std::vector<double> Xy;  // ellipse: left, top, right, bottom
};

std::vector<TShape> Shapes() {
  std::vector<TShape> shapes;
  for (int i = 0; i < kEach; ++i) {
    const double cx = 80 + (i * 137) % (kW - 160), cy = 80 + (i * 211) % (kH - 160);
    const std::uint32_t rgb = 0x102030u * static_cast<std::uint32_t>(i % 7 + 1) & 0xFFFFFF;
    shapes.push_back({TShape::Ellipse, rgb, {cx - 70, cy - 50, cx + 70, cy + 50}});
    std::vector<double> star;
    for (int k = 0; k < 10; ++k) {
      const double a = M_PI * k / 5, r = k % 2 ? 30 : 75;
      star.push_back(std::round(cx + 40 + r * std::cos(a)));
      star.push_back(std::round(cy + 30 + r * std::sin(a)));
    }
    shapes.push_back({TShape::Star, rgb ^ 0xFFFFFF, star});
    std::vector<double> line;
    for (int k = 0; k < 8; ++k) {
      line.push_back(std::round(cx - 100 + 30 * k));
      line.push_back(std::round(cy + (k % 2 ? 40 : -40)));
    }
    shapes.push_back({TShape::Line, rgb, line});
  }
  return shapes;
}

std::vector<std::uint8_t> SceneMetafile(const std::vector<TShape>& shapes) {
  TEmfBytes e;
  int slot = 1;
  for (const TShape& s : shapes) {
    std::vector<std::int64_t> values{0, 0, 0, 0, static_cast<std::int64_t>(s.Xy.size() / 2)};
    for (double v : s.Xy) values.push_back(static_cast<std::int64_t>(v));
    switch (s.Kind) {
      case TShape::Ellipse:
        e.Brush(slot, 0, s.Rgb).Select(slot).Select(0x80000008);
        e.Record(TEmfRecord::Ellipse, {static_cast<std::int64_t>(s.Xy[0]), static_cast<std::int64_t>(s.Xy[1]),
                                       static_cast<std::int64_t>(s.Xy[2]), static_cast<std::int64_t>(s.Xy[3])});
        break;
      case TShape::Star: {
        e.Brush(slot, 0, s.Rgb).Select(slot).Select(0x80000007);
        e.RecordValues(TEmfRecord::Polygon, values);
        break;
      }
      case TShape::Line:
        e.Pen(slot, 0, 6, s.Rgb).Select(slot);
        e.RecordValues(TEmfRecord::Polyline, values);
        break;
    }
    e.Record(TEmfRecord::DeleteObject, {slot});
    slot = slot % 8 + 1;
  }
  return e.Bytes(0, 0, kW * 10, kH * 10);
}

void CairoColour(cairo_t* cr, std::uint32_t rgb) {
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void BM_Play(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = SceneMetafile(Shapes());
  const TMetafileInfo info = ReadMetafileInfo(bytes);
  TImg image(TRect{0, 0, kW, kH});
  for (auto _ : state) {
    image.Fill(0xFF00FFFFu);
    PlayMetafile(bytes, info, image);
    benchmark::DoNotOptimize(image.Pixels[kW * kH / 2]);
  }
  SetPixelRate(state, double{kW} * kH);
}

void BM_Cairo(benchmark::State& state) {
  const std::vector<TShape> shapes = Shapes();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 0, 1, 1);
    cairo_paint(cr);
    for (const TShape& s : shapes) {
      CairoColour(cr, s.Rgb);
      if (s.Kind == TShape::Ellipse) {
        cairo_save(cr);
        cairo_translate(cr, (s.Xy[0] + s.Xy[2]) / 2, (s.Xy[1] + s.Xy[3]) / 2);
        cairo_scale(cr, (s.Xy[2] - s.Xy[0]) / 2, (s.Xy[3] - s.Xy[1]) / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        continue;
      }
      cairo_move_to(cr, s.Xy[0], s.Xy[1]);
      for (std::size_t i = 2; i + 1 < s.Xy.size(); i += 2) cairo_line_to(cr, s.Xy[i], s.Xy[i + 1]);
      if (s.Kind == TShape::Star) {
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
      } else {
        cairo_set_line_width(cr, 6);
      }
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[0]);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  SetPixelRate(state, double{kW} * kH);
}

void BM_RenderPart(benchmark::State& state) {
  TFileM fileM{64};
  RegisterPartKinds();
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(root.get(), "W", kKindIllustration, 0);
  auto* data = part->GetTypeData<TWMFObjData>();
  data->LoadMetafileBytes(SceneMetafile(Shapes()), kW, kH);
  for (auto _ : state) data->RenderRaster();
  SetPixelRate(state, double{kW} * kH);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Metafile/300-shapes-1600x1200", BM_Play)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Cairo/300-shapes-1600x1200", BM_Cairo)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("IllustrationRender/1600x1200", BM_RenderPart)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedups("metafile playing relative to cairo (above 1 is faster):", "Metafile", "Cairo");
  benchmark::Shutdown();
  return 0;
}
