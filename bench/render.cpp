// A full-HD board page with 50 parts rendered through the render pass: 40
// pictures on the page, rotated and scaled (the bilinear path), and a chain
// of 10 nested ones. The parts paint their pictures as image parts do, through
// their transform. Printed against copying the same number of pixels with
// memcpy in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::map<const TObj*, std::unique_ptr<TImg>>& Pictures() {
  static std::map<const TObj*, std::unique_ptr<TImg>> pictures;
  return pictures;
}

void PaintPicture(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int opacity) {
  const auto found = Pictures().find(&part);
  if (found == Pictures().end()) return;
  const std::array<double, 6> inverse{m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
  found->second->DrawTransformedTo(target, rect, inverse, opacity, 0, 0);
}

TObj* AddPicture(TObj* parent, int index, double x, double y, double scale, double angle) {
  TObj* part = new TObj(parent, "p", kKindExe, 0);
  part->Width = 240, part->Height = 180;
  part->SetX(x);
  part->SetY(y);
  part->SetScaleX(scale);
  part->SetScaleY(scale);
  part->SetAngle(angle);
  auto picture = std::make_unique<TImg>(part->Width, part->Height);
  FillMixed(*picture, static_cast<std::uint32_t>(index + 1));
  Pictures()[part] = std::move(picture);
  return part;
}

struct TBoard {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TBoard() {
    SetPartPainter(PaintPicture);
    root->Width = kWidth, root->Height = kHeight;
    for (int i = 0; i < 40; ++i) {
      const double x = (i % 8) * 230.0 - 800, y = 400 - (i / 8) * 200.0;
      AddPicture(root.get(), i, x, y, 0.7 + 0.1 * (i % 7), (i % 5 - 2) * std::numbers::pi / 9);
    }
    TObj* parent = root.get();
    for (int i = 0; i < 10; ++i) parent = AddPicture(parent, 40 + i, i == 0 ? 600 : 30, i == 0 ? -300 : 10, 0.95, 0.1);
  }
};

TBoard& Board() {
  static TBoard board;
  return board;
}

void BM_RenderPage(benchmark::State& state) {
  TBoard& board = Board();
  TImg img(kWidth, kHeight);
  for (auto _ : state) {
    img.Fill(0xFFFFFFFF);
    board.root->Draw(board.root.get(), img, -1, 1, 1);
    benchmark::DoNotOptimize(img.Pixels);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint32_t> from(std::size_t{kWidth} * kHeight, 0xFF808080u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("RenderPage", BM_RenderPage)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Memcpy", BM_Memcpy)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto render = reporter.Time("RenderPage"), copy = reporter.Time("Memcpy");
  if (render && copy)
    std::printf("\nfull page render: %.2f ms (aim: under 10 ms), %.1f times a memcpy of the same pixels\n",
                *render, *render / *copy);
  benchmark::Shutdown();
  return 0;
}
