// An illustration as the program renders it when it is loaded or its box
// changes: an enhanced metafile of 300 shapes (filled ellipses, filled
// five-pointed stars with an outline, and polylines six pixels wide) turned
// into SVG by the metafile library in a child process, drawn by Qt SVG into a
// 1600 x 1200 raster, keyed and stored as the part's compact raster and pixel
// cache; against Qt SVG drawing the same SVG text, ready made, into the same
// raster in the same run. The ratio is the cost of the conversion, the child
// processes and the part's streams on top of the drawing itself; the
// conversion alone is timed as well.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <vector>

#include "../tests/parts/MetafileBytes.h"
#include "BenchSupport.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/MetafileReader.h"
#include "parts/PartKinds.h"
#include "parts/WMFObjData.h"
#include "platform/MetafileConverter.h"
#include "platform/MetafileSvg.h"
#include "platform/qt/QtMetafileRenderer.h"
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

void BM_QtSvg(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = SceneMetafile(Shapes());
  const std::optional<std::string> svg = MetafileToSvg(bytes, TMetafileKind::Enhanced);
  if (!svg) {
    state.SkipWithError("the metafile library made no SVG");
    return;
  }
  QSvgRenderer renderer(QByteArray::fromStdString(*svg));
  QImage canvas(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    renderer.render(&painter, QRectF(0, 0, kW, kH));
    painter.end();
    benchmark::DoNotOptimize(canvas.constBits()[0]);
  }
  SetPixelRate(state, double{kW} * kH);
}

void BM_Convert(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = SceneMetafile(Shapes());
  TMetafileConverter converter;
  for (auto _ : state) benchmark::DoNotOptimize(converter.ToSvg(bytes, TMetafileKind::Enhanced));
}

void BM_RenderPart(benchmark::State& state) {
  TFileM fileM{64};
  TQtMetafileRenderer metafiles;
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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::RegisterBenchmark("Illustration/300-shapes-1600x1200", BM_RenderPart)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Conversion/300-shapes", BM_Convert)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("QtSvg/300-shapes-1600x1200", BM_QtSvg)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    reporter.PrintSpeedups("illustration rendering relative to Qt SVG on a ready SVG (above 1 is faster):",
                           "Illustration", "QtSvg");
  });
}
