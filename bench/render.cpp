// A full-HD board page with 50 image, text and executable parts, rotated and
// scaled so that every one takes the bilinear path, ten of them nested in
// others: the time of one render pass, against copying the page's pixels
// with memcpy.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"
#include "storage/FileM.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kParts = 50;
constexpr int kNested = 10;

TImg Picture(int w, int h, std::mt19937& random) {
  TImg image(w, h);
  const std::uint32_t a = random() | 0xFF000000u, b = random() | 0xFF000000u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
      image.Pixels[y * w + x] = edge ? 0x80000000u : ((x / 16 + y / 16) % 2 ? a : b);
    }
  return image;
}

struct TBoard {
  TFileM files;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);

  TBoard() {
    root->Width = kWidth, root->Height = kHeight;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-kWidth / 2.0, kWidth / 2.0), y(-kHeight / 2.0, kHeight / 2.0);
    std::uniform_real_distribution<double> scale(0.6, 1.4), turn(0.1, 1.4);
    std::vector<TObj*> holders;
    for (int i = 0; i < kParts; ++i) {
      const bool nested = i >= kParts - kNested;
      TObj* parent = nested ? holders[static_cast<std::size_t>(i % holders.size())] : root.get();
      const bool exe = i % 5 == 4;
      TObj* part = new TObj(parent, "p" + std::to_string(i), exe ? kKindExe : kKindImage, 0);
      part->Width = 240, part->Height = 180;
      TImg picture = Picture(240, 180, random);
      if (exe) {
        TVFile stream(root->GetPFile(), part->GetPath() + "!0");
        picture.Area = picture.Bounds;
        WriteRawArea(picture, &stream, false);
      } else {
        part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
      }
      if (i % 5 == 2) {  // every fifth part shows a text
        part->ConvertToType(kKindText, nullptr);
        part->GetTypeData<TTextObjData>()->SetText("テキスト部品 " + std::to_string(i), 30, nullptr);
      }
      TObjPageState& state = *part->GetPageState(0);
      state.X = nested ? x(random) / 8 : x(random);
      state.Y = nested ? y(random) / 8 : y(random);
      state.ScaleX = state.ScaleY = nested ? 0.7 : scale(random);
      state.Angle = turn(random);
      state.Alpha = static_cast<std::int16_t>(i % 3 ? 255 : 200);
      if (!nested && holders.size() < 5) holders.push_back(part);
    }
    root->ApplyPagePosition(2, nullptr);
  }
};

TBoard& Board() {
  static TBoard board;
  return board;
}

void BM_RenderPage(benchmark::State& state) {
  TBoard& board = Board();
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
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto render = reporter.Time("BM_RenderPage/real_time");
  const auto copy = reporter.Time("BM_MemcpyPage/real_time");
  if (render && copy) {
    std::printf("\nOne page render (%d x %d, %d parts, %d nested): %.2f ms, %.1f times a memcpy of its pixels\n",
                kWidth, kHeight, kParts, kNested, *render, *render / *copy);
  }
  benchmark::Shutdown();
  return 0;
}
