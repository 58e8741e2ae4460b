// The blur of a 1000 x 1000 picture at radius 10 and 160, against the plain
// (2r)^2 kernel sum it must equal, in the same run (the plain sum only at
// radius 10: at 160 one run takes minutes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "BenchSupport.h"
#include "core/Effect.h"
#include "core/Img.h"

namespace {

constexpr int kSize = 1000;

// The same picture each run, from seed 1: about three pixels in four opaque with a random colour,
// the rest fully transparent zero.
const TImg& Picture() {
  static const TImg picture = [] {
    TImg image(kSize, kSize);
    std::mt19937 random(1);
    for (int i = 0; i < kSize * kSize; ++i) image.Pixels[i] = random() % 4 ? random() | 0xFF000000 : 0;
    return image;
  }();
  return picture;
}

// Each target pixel is the per-channel mean over the disc of radius r around it, taken over the
// square of offsets -r..r-1. The divisor counts the whole disc, even where the disc runs off the
// picture.
void PlainKernelBlur(const TImg& source, TImg& target, int r) {
  const int w = source.Width, h = source.Height;
  // Example: at r = 1 the offsets (-1,0), (0,-1) and (0,0) lie in the disc and (-1,-1) does not,
  // so n = 3 and sum = 765.
  const int64_t sum = 255 * [&] {
    int64_t n = 0;
    for (int dy = -r; dy < r; ++dy)
      for (int dx = -r; dx < r; ++dx) n += dx * dx + dy * dy <= r * r;
    return n;
  }();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int64_t total[4] = {};
      for (int dy = -r; dy < r; ++dy) {
        const int sy = y + dy;
        if (sy < 0 || sy >= h) continue;
        for (int dx = -r; dx < r; ++dx) {
          const int sx = x + dx;
          if (sx < 0 || sx >= w || dx * dx + dy * dy > r * r) continue;
          const uint32_t p = source.Pixels[static_cast<size_t>(sy) * w + sx];
          // Byte c of the pixel is channel c, from the lowest byte up; it is scaled by 255, as the
          // divisor is.
          for (int c = 0; c < 4; ++c) total[c] += 255 * ((p >> (8 * c)) & 0xFF);
        }
      }
      uint32_t out = 0;
      // The two factors of 255 cancel in the division; the mean is clamped to 0..255 and put back
      // at byte c.
      for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>(std::clamp<int64_t>(total[c] / sum, 0, 255)) << (8 * c);
      target.Pixels[static_cast<size_t>(y) * w + x] = out;
    }
}

void BM_Blur(benchmark::State& state) {
  TImg image(Picture());
  TEffect effect;
  effect.BlurRadius = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The picture is restored outside the timing, because ApplyBlur works in place and would
    // otherwise blur its own result again.
    state.PauseTiming();
    std::memcpy(image.Pixels, Picture().Pixels, size_t(kSize) * kSize * 4);
    state.ResumeTiming();
    effect.ApplyBlur(image);
    benchmark::DoNotOptimize(image.Pixels[0]);
  }
  SetPixelRate(state, double(kSize) * kSize);
}

void BM_PlainKernel(benchmark::State& state) {
  TImg image(kSize, kSize);
  for (auto _ : state) {
    PlainKernelBlur(Picture(), image, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(image.Pixels[0]);
  }
  SetPixelRate(state, double(kSize) * kSize);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Blur", BM_Blur)->Arg(10)->Arg(160)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlainKernel", BM_PlainKernel)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // Iterations(1) adds the iterations:1 suffix to the plain kernel's run name, so the lookup
    // must use it.
    const auto fast = reporter.Time("Blur/10"), plain = reporter.Time("PlainKernel/10/iterations:1");
    if (fast && plain)
      std::printf("\nblur at radius 10 relative to the plain kernel sum (above 1 is faster): %.1f\n", *plain / *fast);
  });
}
