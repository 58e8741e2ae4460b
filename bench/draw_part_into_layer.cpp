// Drawing a full-HD picture part into the pen layer of a board drawn at
// double resolution (3840 x 2160 layer): the whole command against
// rendering the part alone at the layer's scale, which it has to do first.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchEngine.h"
#include "BenchPictures.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "model/Obj.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct TLayerBoard : TBenchEngine {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindImage, 0);
  TObj* part = nullptr;

  TLayerBoard() {
    root->Width = kWidth, root->Height = kHeight;
    dm.AttachBoard(root.get());
    dm.HighResolutionDrawing = 1;
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    dm.SelectPageDrawData();
    part = new TObj(root.get(), "picture", kKindImage, 0);
    part->Width = kWidth, part->Height = kHeight;
    TImg picture(kWidth, kHeight);
    FillMixed(picture, 7);
    part->TypeData->SetFrameImage(0, &picture, nullptr);
  }
};

void BM_DrawPartIntoLayer(benchmark::State& state) {
  TLayerBoard& board = MadeOnce<TLayerBoard>();
  for (auto _ : state) {
    board.dm.DrawPartIntoLayer(board.part, 0, -1);
    benchmark::DoNotOptimize(board.dm.DrawBuffer[0]);
  }
}
BENCHMARK(BM_DrawPartIntoLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the part rendered alone into an image of the layer's size.
void BM_RenderPartAlone(benchmark::State& state) {
  TLayerBoard& board = MadeOnce<TLayerBoard>();
  TImg image(2 * kWidth, 2 * kHeight);
  for (auto _ : state) {
    image.Fill(0);
    board.part->DrawExcept(board.root.get(), image, -1, 2, 2);
    benchmark::DoNotOptimize(image.Pixels[0]);
  }
}
BENCHMARK(BM_RenderPartAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto into = reporter.Against("BM_DrawPartIntoLayer/real_time", "BM_RenderPartAlone/real_time"))
      std::printf("\nA %d x %d part into a %d x %d layer: %.1f ms, %.2f times rendering the part alone\n", kWidth,
                  kHeight, 2 * kWidth, 2 * kHeight, into->Ours, into->Ratio());
  });
}
