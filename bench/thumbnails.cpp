// The file-list board's thumbnail pass over a page of nine board tiles whose
// files are 1920 x 1080 JPEG pictures with a board behind them, as the main
// window runs it while idle (read to the end of the picture, decode, reduce
// into the tile, store in the cache), against decoding the same files with
// plain libjpeg-turbo in the same run. Goal: within 1.5 times, and a tile
// well inside the pass's 100 ms slice.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PlainJpeg.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/ListBoard.h"
#include "core/Jpeg.h"
#include "model/Obj.h"

namespace {

constexpr int kTiles = 9;
constexpr int kWidth = 1920, kHeight = 1080;
// What follows the picture in a board file: the board itself.
constexpr std::size_t kBoardBytes = 4u << 20;

std::string Folder() {
  static std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/tarmola_thumbbenchXXXXXX";
    std::string made = mkdtemp(pattern.data());
    // A picture with detail, as a board's page is: gradients and lines.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels[static_cast<std::size_t>(y) * kWidth + x] =
            0xFF000000u | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | ((x ^ y) & 0x1F ? 0xF0 : 0x10);
    for (int i = 0; i < kTiles; ++i) {
      std::vector<std::uint8_t> bytes;
      pixels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i);
      EncodeJpeg(pixels.data(), kWidth, kHeight, kWidth, 85, bytes);
      bytes.resize(bytes.size() + kBoardBytes, 0x5A);
      std::ofstream(made + "/board" + std::to_string(i) + ".jpeg", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return made;
  }();
  return folder;
}

// Plain libjpeg-turbo: the whole file read, the picture decoded to RGB.
void DecodePlain(const std::string& path, std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& rgb) {
  std::ifstream in(path, std::ios::binary);
  file.assign(std::istreambuf_iterator<char>(in), {});
  PlainJpegDecode(file.data(), file.size(), JCS_RGB, [&](JDIMENSION width, JDIMENSION height) {
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    return rgb.data();
  });
}

double gPassSeconds = 0;
double gPlainSeconds = 0;

void BM_ThumbnailPass(benchmark::State& state) {
  TMainForRunF main;
  main.SetDataFolder(Folder());
  main.ListBoard().CollectListFiles();
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    main.ListBoard().ReLoadMItemClick();
    TObj* root = main.BoardRoot();
    state.ResumeTiming();
    const auto start = TBenchClock::now();
    // Slices of 100 ms until the page is complete, as the idle pump runs them.
    const std::string done = std::to_string(root->StatesOf(0)->size());
    for (int slice = 0; slice < 100 && root->GetPageName(0) != done; ++slice) main.ListBoard().UpdateThumbnailCache();
    total += SecondsSince(start);
    ++passes;
  }
  gPassSeconds = total / std::max(1, passes);
  state.counters["ms_per_tile"] = gPassSeconds * 1000 / kTiles;
}

void BM_PlainDecode(benchmark::State& state) {
  Folder();
  std::vector<std::uint8_t> file, rgb;
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    const auto start = TBenchClock::now();
    for (int i = 0; i < kTiles; ++i) DecodePlain(Folder() + "/board" + std::to_string(i) + ".jpeg", file, rgb);
    total += SecondsSince(start);
    ++passes;
    benchmark::DoNotOptimize(rgb.data());
  }
  gPlainSeconds = total / std::max(1, passes);
  state.counters["ms_per_tile"] = gPlainSeconds * 1000 / kTiles;
}

BENCHMARK(BM_ThumbnailPass)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainDecode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  InitializeRepeated(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double ratio = gPlainSeconds > 0 ? gPassSeconds / gPlainSeconds : 0;
  const double perTile = gPassSeconds * 1000 / kTiles;
  PrintGoal("thumbnail pass, 9 tiles of 1920x1080 (per tile)", Figure(perTile, 1, "ms"),
            Figure(gPlainSeconds * 1000 / kTiles, 1, "ms"), ratio, ratio > 0 && ratio <= 1.5 && perTile < 50);
  std::error_code error;
  std::filesystem::remove_all(Folder(), error);
  benchmark::Shutdown();
  return 0;
}
