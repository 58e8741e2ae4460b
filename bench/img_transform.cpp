// TImg::DrawTransformedTo of a full-HD picture rotated by 30 degrees and
// scaled by 0.7, bilinear and nearest, against pixman's transformed OVER of
// the same pictures (premultiplied) in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "core/Img.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// pi / 6 radians is the 30 degrees of rotation.
constexpr double kAngle = std::numbers::pi / 6;
constexpr double kScale = 0.7;

// Destination point to source point: the inverse of "scale, then rotate".
std::array<double, 6> InverseMap() {
  // The inverse rotates by minus the angle and divides by the scale: c = 0.8660 / 0.7 ≈ 1.2372, s
  // = 0.5 / 0.7 ≈ 0.7143.
  const double c = std::cos(kAngle) / kScale;
  const double s = std::sin(kAngle) / kScale;
  // Two rows of (x, y, offset) with no offset: destination (1, 0) maps to source (1.2372,
  // -0.7143).
  return {c, s, 0, -s, c, 0};
}

// The source has mixed alpha; the destination is opaque random colour from seed 2.
struct TPictures {
  TImg source{kWidth, kHeight};
  TImg destination{kWidth, kHeight};
  TPictures() {
    FillMixed(source, 1);
    std::mt19937 random(2);
    for (int64_t i = 0; i < int64_t{kWidth} * kHeight; ++i) {
      destination.Pixels[i] = 0xFF000000u | (random() & 0x00FFFFFF);
    }
  }
};

void BM_Transformed(benchmark::State& state, bool nearest) {
  TPictures& p = MadeOnce<TPictures>();
  // Working copy, restored from the shared picture before each timed call.
  TImg destination(p.destination);
  const auto map = InverseMap();
  const TSampling sampling = nearest ? TSampling::Nearest : TSampling::Smooth;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(destination.Pixels, p.destination.Pixels, size_t(kWidth) * kHeight * 4);
    state.ResumeTiming();
    // Full opacity, so pixman below composites with no mask.
    p.source.DrawTransformedTo(destination, destination.Bounds, map, 255, 0, 0, sampling);
    benchmark::DoNotOptimize(destination.Pixels[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
}

void BM_Pixman(benchmark::State& state, bool nearest) {
  TPictures& p = MadeOnce<TPictures>();
  auto source = Premultiplied(p.source);
  const auto original = Premultiplied(p.destination);
  auto destination = original;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(),
                                                 kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                 destination.data(), kWidth * 4);
  // pixman maps destination pixel centres from the top-left corner; ours map
  // centred coordinates, so the centres are moved in and out.
  const auto m = InverseMap();
  // Integer halves: 960 and 540.
  const double cx = kWidth / 2;
  const double cy = kHeight / 2;
  // Offsets make the map turn about the centre, source = M(dest - c) + c: x offset 960 - (1187.69
  // + 385.71) ≈ -613.4, y offset 540 - (-685.71 + 668.08) ≈ 557.6.
  pixman_transform_t transform = {{
      {pixman_double_to_fixed(m[0]), pixman_double_to_fixed(m[1]),
       pixman_double_to_fixed(cx - (m[0] * cx + m[1] * cy))},
      {pixman_double_to_fixed(m[3]), pixman_double_to_fixed(m[4]),
       pixman_double_to_fixed(cy - (m[3] * cx + m[4] * cy))},
      {0, 0, pixman_fixed_1},
  }};
  pixman_image_set_transform(src, &transform);
  // The filter follows the same nearest flag as TSampling in BM_Transformed.
  pixman_image_set_filter(src, nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(destination.data(), original.data(), original.size() * 4);
    state.ResumeTiming();
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(destination[0]);
  }
  SetPixelRate(state, double(kWidth) * kHeight);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}

}  // namespace

int main(int argc, char** argv) {
  for (bool nearest : {false, true}) {
    const std::string suffix = nearest ? "nearest" : "bilinear";
    benchmark::RegisterBenchmark(("Transformed/" + suffix).c_str(), BM_Transformed, nearest)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Pixman/" + suffix).c_str(), BM_Pixman, nearest)
        ->Unit(benchmark::kMillisecond);
  }
  // The callback prints the transformed timings against pixman's.
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    reporter.PrintSpeedups("speed relative to pixman's transformed OVER (above 1 is faster):", "Transformed",
                           "Pixman");
  });
}
