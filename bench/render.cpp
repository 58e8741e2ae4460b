// A full-HD board page with 50 image, text and executable parts, rotated and
// scaled so that every one takes the bilinear path, ten of them nested in
// others: the time of one render pass, against copying the page's pixels
// with memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "storage/FileM.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kParts = 50;
constexpr int kNested = 10;

struct TBoard {
  TFileM files;
  std::unique_ptr<TObj> root = bench_board::MixedBoard(kWidth, kHeight, kParts, kNested);
};

void BM_RenderPage(benchmark::State& state) {
  TBoard& board = MadeOnce<TBoard>();
  TImg background(kWidth, kHeight);
  background.Fill(0xFFF0F0F0);
  TImg page(background);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(page.Pixels, background.Pixels, std::size_t(kWidth) * kHeight * 4);
    state.ResumeTiming();
    board.root->Draw(board.root.get(), page, -1, 1, 1);
    benchmark::DoNotOptimize(page.Pixels[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: copying the page's pixels once.
void BM_MemcpyPage(benchmark::State& state) {
  std::vector<std::uint32_t> from(std::size_t(kWidth) * kHeight, 0xFF102030u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_MemcpyPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto render = reporter.Against("BM_RenderPage/real_time", "BM_MemcpyPage/real_time"))
      std::printf("\nOne page render (%d x %d, %d parts, %d nested): %.2f ms, %.1f times a memcpy of its pixels\n",
                  kWidth, kHeight, kParts, kNested, render->Ours, render->Ratio());
  });
}
