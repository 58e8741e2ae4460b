// TImg::DrawTo of a full-HD picture with mixed alpha, against pixman's OVER
// of the same pictures (premultiplied, as pixman wants them) in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "core/Img.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Fills every pixel with the given alpha and random RGB; a fixed seed gives the same pixels on
// every run.
void FillDestination(TImg& image, uint32_t alpha, uint32_t seed) {
  std::mt19937 random(seed);
  // The pixel count is taken in int64_t.
  for (int64_t i = 0; i < int64_t{image.Width} * image.Height; ++i) {
    // Only the low 24 bits of each random number are kept, as the colour under the alpha byte.
    image.Pixels[i] = alpha << 24 | (random() & 0x00FFFFFF);
  }
}

// Three pictures fetched through MadeOnce by both benchmark functions: a mixed-alpha source (seed
// 1), an opaque destination (seed 2) and one with alpha 128 (seed 3).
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

void BM_DrawTo(benchmark::State& state, bool opaqueDestination, int opacity) {
  TPictures& p = MadeOnce<TPictures>();
  const TImg& original = opaqueDestination ? p.opaque : p.half;
  // A working copy, so the shared destination picture keeps its pixels for the other benchmarks.
  TImg destination(original);
  // 1920 * 1080 * 4 = 8,294,400 bytes.
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  for (auto _ : state) {
    // Restoring the destination is left out of the timing, so each DrawTo composes onto the same
    // starting pixels.
    state.PauseTiming();
    std::memcpy(destination.Pixels, original.Pixels, bytes);
    state.ResumeTiming();
    p.source.DrawTo(destination, destination.Bounds, opacity);
    benchmark::DoNotOptimize(destination.Pixels[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}

void BM_Pixman(benchmark::State& state, bool opaqueDestination, int opacity) {
  TPictures& p = MadeOnce<TPictures>();
  // Premultiplied copies, since pixman's a8r8g8b8 OVER takes premultiplied colour.
  auto source = Premultiplied(p.source);
  const auto original = Premultiplied(opaqueDestination ? p.opaque : p.half);
  auto destination = original;
  // The pixman images wrap the vectors' storage, so source and destination must outlive them; they
  // are unreferenced at the end.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(),
                                                 kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                 destination.data(), kWidth * 4);
  pixman_image_t* mask = nullptr;
  if (opacity != 255) {
    // Maps 0..255 onto pixman's 0..65535, e.g. 128 * 257 = 32896.
    const uint16_t a = static_cast<uint16_t>(opacity * 257);
    const pixman_color_t colour{a, a, a, a};
    // A solid mask with all four channels equal scales the source by opacity / 255, the
    // counterpart of DrawTo's opacity argument.
    mask = pixman_image_create_solid_fill(&colour);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(destination.data(), original.data(), original.size() * 4);
    state.ResumeTiming();
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(destination[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}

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
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    // Prints the paired speeds first, then one goal line for each of the four cases.
    reporter.PrintSpeedups("speed relative to pixman OVER (above 1 is faster):", "DrawTo", "Pixman");
    for (const char* destination : {"opaque", "half"})
      for (const char* opacity : {"255", "128"}) {
        const std::string suffix = std::string(destination) + "/opacity" + opacity;
        // CPU time: the kernels run on one thread, and the machine may be busy.
        const auto ours = reporter.CpuTime("DrawTo/" + suffix);
        const auto pixman = reporter.CpuTime("Pixman/" + suffix);
        // Cases with either time missing are skipped.
        if (!ours || !pixman) continue;
        // destination[0] == 'h' tells "half" from "opaque"; the goal is met when DrawTo's CPU time
        // is at most pixman's.
        PrintGoal(std::string("3 DrawTo over ") + (destination[0] == 'h' ? "half-transparent" : "opaque") +
                      " destination, opacity " + opacity + " (at least pixman's speed)",
                  Figure(*ours, 3, "ms CPU"), "pixman " + Figure(*pixman, 3, "ms CPU"), *ours / *pixman, *ours <= *pixman);
      }
  });
}
