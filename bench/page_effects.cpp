// One frame of each page-transition class and variant at d = 0.5, at
// 1280 x 720 and 1920 x 1080, against a memcpy of the same pixels in the
// same run: the frame costs that many copies of the picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "core/Img.h"
#include "ui/editors/AnimEffectDM.h"

namespace {

// Registers, for each of the two picture sizes, one memcpy benchmark and one benchmark per
// transition class 1 to 4 and each of its variants, then prints each effect's frame time and its
// ratio to the copy of the same size. The effects' names are kept in order so the reporter can
// look each one up, and the size after the last slash finds the matching copy.
constexpr int kSizes[][2] = {{1280, 720}, {1920, 1080}};

// Every pixel gets random bits with the alpha byte forced opaque; the seed makes target and source
// differ yet repeat from run to run.
TImg Picture(int w, int h, std::uint32_t seed) {
  TImg image(w, h);
  std::mt19937 random(seed);
  for (int64_t i = 0; i < int64_t{w} * h; ++i) image.Pixels[i] = random() | 0xFF000000;
  return image;
}

std::string SizeName(int s) { return std::to_string(kSizes[s][0]) + "x" + std::to_string(kSizes[s][1]); }

// The word carries the class from bit 16 up and the variant in bits 8 to 15, as built in main.
void BM_Effect(benchmark::State& state, int s, std::uint32_t word) {
  TImg target = Picture(kSizes[s][0], kSizes[s][1], 1);
  TImg source = Picture(kSizes[s][0], kSizes[s][1], 2);
  for (auto _ : state) {
    // Every frame does the same work on whatever the last one left.
    AnimEffectDM().ApplyEffect(target, &source, word, 0.5, nullptr);
    benchmark::DoNotOptimize(target.Pixels[0]);
  }
}

void BM_Memcpy(benchmark::State& state, int s) {
  TImg target = Picture(kSizes[s][0], kSizes[s][1], 1);
  const TImg source = Picture(kSizes[s][0], kSizes[s][1], 2);
  for (auto _ : state) {
    // Four bytes a pixel: at 1920 x 1080 that is 8,294,400 bytes a frame.
    std::memcpy(target.Pixels, source.Pixels, size_t(target.Width) * size_t(target.Height) * 4);
    benchmark::DoNotOptimize(target.Pixels[0]);
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> effects;
  for (int s = 0; s < 2; ++s) {
    benchmark::RegisterBenchmark(("Memcpy/" + SizeName(s)).c_str(), BM_Memcpy, s)->Unit(benchmark::kMillisecond);
    for (int c = 1; c <= 4; ++c)
      for (int v = 0; v < EffectVariantCount(c); ++v) {
        const std::string name = "Effect/" + std::to_string(c) + "." + std::to_string(v) + "/" + SizeName(s);
        // Example: class 2, variant 3 gives 0x20000 | 0x300 = 0x20300.
        const std::uint32_t word = std::uint32_t(c) << 16 | std::uint32_t(v) << 8;
        benchmark::RegisterBenchmark(name.c_str(), BM_Effect, s, word)->Unit(benchmark::kMillisecond);
        effects.push_back(name);
      }
  }
  return RunBenchmarks(argc, argv, [&](const TTimesReporter& reporter) {
    std::printf("\none frame in milliseconds, and in copies of the picture (effect / memcpy)\n");
    for (const std::string& name : effects) {
      const auto effect = reporter.Time(name);
      // For "Effect/2.3/1920x1080" the suffix is "1920x1080", so the divisor is
      // "Memcpy/1920x1080".
      const auto copy = reporter.Time("Memcpy/" + name.substr(name.rfind('/') + 1));
      if (effect && copy) std::printf("  %-26s %7.2f ms  %6.1f\n", name.c_str(), *effect, *effect / *copy);
    }
  });
}
