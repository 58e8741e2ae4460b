// TImg::DrawTo of a full-HD picture with mixed alpha, against pixman's OVER
// of the same pictures (premultiplied, as pixman wants them) in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Img.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Runs of transparent, opaque and partly transparent pixels, as drawings and
// anti-aliased shapes have them.
void FillMixed(TImg& image, uint32_t seed) {
  std::mt19937 random(seed);
  const int64_t count = int64_t{image.Width} * image.Height;
  int64_t i = 0;
  while (i < count) {
    const int kind = static_cast<int>(random() % 3);
    const int64_t run = std::min<int64_t>(count - i, 4 + random() % 120);
    for (int64_t k = 0; k < run; ++k, ++i) {
      const uint32_t colour = random() & 0x00FFFFFF;
      const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + random() % 254;
      image.Pixels[i] = alpha << 24 | colour;
    }
  }
}

void FillDestination(TImg& image, uint32_t alpha, uint32_t seed) {
  std::mt19937 random(seed);
  for (int64_t i = 0; i < int64_t{image.Width} * image.Height; ++i) {
    image.Pixels[i] = alpha << 24 | (random() & 0x00FFFFFF);
  }
}

std::vector<uint32_t> Premultiplied(const TImg& image) {
  std::vector<uint32_t> out(size_t(image.Width) * image.Height);
  for (size_t i = 0; i < out.size(); ++i) {
    const uint32_t p = image.Pixels[i];
    const uint32_t a = p >> 24;
    uint32_t q = a << 24;
    for (int shift = 0; shift < 24; shift += 8) q |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
    out[i] = q;
  }
  return out;
}

struct TPictures {
  TImg source{kWidth, kHeight};
  TImg opaque{kWidth, kHeight};
  TImg half{kWidth, kHeight};
  TPictures() {
    FillMixed(source, 1);
    FillDestination(opaque, 255, 2);
    FillDestination(half, 128, 3);
  }
};

TPictures& Pictures() {
  static TPictures pictures;
  return pictures;
}

void SetRate(benchmark::State& state) {
  state.counters["MPix/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_DrawTo(benchmark::State& state, bool opaqueDestination, int opacity) {
  TPictures& p = Pictures();
  const TImg& original = opaqueDestination ? p.opaque : p.half;
  TImg destination(original);
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(destination.Pixels, original.Pixels, bytes);
    state.ResumeTiming();
    p.source.DrawTo(destination, destination.Bounds, opacity);
    benchmark::DoNotOptimize(destination.Pixels[0]);
  }
  SetRate(state);
}

void BM_Pixman(benchmark::State& state, bool opaqueDestination, int opacity) {
  TPictures& p = Pictures();
  auto source = Premultiplied(p.source);
  const auto original = Premultiplied(opaqueDestination ? p.opaque : p.half);
  auto destination = original;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(),
                                                 kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                 destination.data(), kWidth * 4);
  pixman_image_t* mask = nullptr;
  if (opacity != 255) {
    const uint16_t a = static_cast<uint16_t>(opacity * 257);
    const pixman_color_t colour{a, a, a, a};
    mask = pixman_image_create_solid_fill(&colour);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(destination.data(), original.data(), original.size() * 4);
    state.ResumeTiming();
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(destination[0]);
  }
  SetRate(state);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}

// Remembers each run's time so the ratios can be printed after the table.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark (it comes last).
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nspeed relative to pixman OVER (above 1 is faster):\n");
    for (const auto& [name, time] : times_) {
      if (name.rfind("DrawTo/", 0) != 0) continue;
      const auto pixman = times_.find("Pixman/" + name.substr(7));
      if (pixman == times_.end()) continue;
      std::printf("  %-28s %.2f\n", name.c_str(), pixman->second / time);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  for (bool opaque : {true, false}) {
    for (int opacity : {255, 128}) {
      const std::string suffix =
          std::string(opaque ? "opaque" : "half") + "/opacity" + std::to_string(opacity);
      benchmark::RegisterBenchmark(("DrawTo/" + suffix).c_str(), BM_DrawTo, opaque, opacity)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Pixman/" + suffix).c_str(), BM_Pixman, opaque, opacity)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
