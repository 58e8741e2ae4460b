// Painting a rendered 1000 x 800 text part turned 30 degrees at scale 0.7,
// from its pixel cache "!2", against drawing the same pixels through the same
// transform from memory.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/PicturePainter.h"
#include "parts/TextObjData.h"
#include "storage/FileM.h"
#include "storage/ImgRawStream.h"

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kTargetWidth = 1280;
constexpr int kTargetHeight = 1024;

// Builds the forward map scale 0.7 and turn pi/6 about the target's centre (640, 512): fa = fe =
// 0.7 cos 30° ≈ 0.606, fd = -fb = 0.35; InvertForward then fills the ia to if_ terms that the
// reference reads.
TPartTransform Turned() {
  const double a = std::numbers::pi / 6, s = 0.7;
  TPartTransform t;
  t.fa = s * std::cos(a), t.fb = -s * std::sin(a), t.fc = kTargetWidth / 2.0;
  t.fd = s * std::sin(a), t.fe = s * std::cos(a), t.ff = kTargetHeight / 2.0;
  t.InvertForward();
  return t;
}

// Members are built in declaration order, so root exists before part is made under it and part
// before its type data is fetched.
struct TBoard {
  TFileM files;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "text", kKindText, 0);
  TTextObjData* data = part->GetTypeData<TTextObjData>();

  TBoard() {
    data->AutoSize = 0;
    // The size is set before SetText and again after it, so the part is 1000 x 800 when
    // MarkChanged and the first Paint run.
    part->Width = kWidth, part->Height = kHeight;
    std::string text;
    for (int line = 0; line < 11; ++line) text += "板書のテキスト部品 Text part " + std::to_string(line) + "\r\n";
    data->SetText(text, 50, nullptr);
    part->Width = kWidth, part->Height = kHeight;
    data->MarkChanged(nullptr);
    TImg target(TRect{0, 0, kTargetWidth, kTargetHeight});
    data->Paint(target, target.Bounds, Turned(), 255);  // renders and fills the cache
  }
};

// Both benchmarks share the board MadeOnce builds, whose constructor has already filled the cache,
// so each timed Paint draws from the cache instead of rendering.
void BM_PaintTurnedTextPart(benchmark::State& state) {
  TBoard& board = MadeOnce<TBoard>();
  TImg target(TRect{0, 0, kTargetWidth, kTargetHeight});
  // The backdrop is filled once; each iteration paints the same region over it.
  target.Fill(0xFFF0F0F0);
  const TPartTransform t = Turned();
  for (auto _ : state) {
    board.data->Paint(target, target.Bounds, t, 255);
    benchmark::DoNotOptimize(target.Pixels[0]);
  }
  // 0.49 is 0.7 squared, the area the scaled part covers in target pixels: 1000 × 800 × 0.49 =
  // 392,000 pixels per iteration.
  SetPixelRate(state, double(kWidth) * kHeight * 0.49);
}
BENCHMARK(BM_PaintTurnedTextPart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the part's pixels already in memory, drawn through the same
// transform into the same target pixels.
void BM_DrawTransformedPixels(benchmark::State& state) {
  TBoard& board = MadeOnce<TBoard>();
  const TRect box{0, 0, kWidth, kHeight};
  // The cached stream is read into memory once, outside the timing, so the loop measures only the
  // transformed draw.
  const TImg pixels = ImgFromRawStream(board.data->PixelCache.get(), box, box);
  TImg target(TRect{0, 0, kTargetWidth, kTargetHeight});
  target.Fill(0xFFF0F0F0);
  const TPartTransform t = Turned();
  TPicturePlacement placement;
  // PlacePicture works out placement.Target, the target rectangle the turned part lands in, which
  // bounds the draw below.
  PlacePicture(target.Bounds, t, kWidth, kHeight, placement);
  // The map is the inverse coefficients, and the centre passed with it is the part's own (500,
  // 400).
  const std::array<double, 6> map = {t.ia, t.ib, t.ic, t.id, t.ie, t.if_};
  for (auto _ : state) {
    pixels.DrawTransformedTo(target, placement.Target, map, 255, kWidth / 2.0, kHeight / 2.0);
    benchmark::DoNotOptimize(target.Pixels[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight * 0.49);
}
BENCHMARK(BM_DrawTransformedPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // The line is printed only when both real-time results were found; the ratio is set against
    // the aim of 1.3.
    if (const auto paint = reporter.Against("BM_PaintTurnedTextPart/real_time", "BM_DrawTransformedPixels/real_time"))
      std::printf("\nCached %d x %d text part turned 30 degrees at 0.7: %.2f ms, %.2f times DrawTransformedTo of the "
                  "same pixels (%.2f ms; aim under 1.3)\n",
                  kWidth, kHeight, paint->Ours, paint->Ratio(), paint->Peer);
  });
}
