// Loading an animated GIF into an image part: a 100-frame 640 x 480 file
// read from disk, every frame composed onto the screen and stored as a page
// (LoadAnimatedImage). Peer: giflib's DGifSlurp of the same file with every
// frame's palette indices expanded to ARGB pixels, the decoding and colour
// work any reader pays, without composing or storing. A third line stores
// 100 screen-sized pictures whole as raw frame streams of a container and
// nothing else: what keeping every page as pixels would cost if each page
// were written whole (the loader shares with the page before the blocks a
// frame leaves alone). The container has the program's own page cache (its
// size from the machine's memory).
// The loader decodes on a worker thread while it stores, so the figures
// compared are wall-clock times (the CPU time of the timing thread would
// leave the worker's share out).

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "model/Obj.h"
#include "parts/ImageAnimation.h"
#include "parts/PartKinds.h"
#include "core/Img.h"
#include "storage/FileM.h"
#include "storage/ImgRawStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/GifBuilder.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 100;

// A moving ball over a striped screen: frame 0 covers the screen, the others
// redraw the ball's square as an animation program writes them.
std::string AnimationFile() {
  static std::string path;
  if (!path.empty()) return path;
  TGifBuild build;
  build.Width = kWidth;
  build.Height = kHeight;
  for (int i = 0; i < 256; ++i) build.Palette.push_back(static_cast<std::uint32_t>(i * 0x010203) & 0xFFFFFF);
  TGifBuildFrame first = SolidGifFrame(0, 0, kWidth, kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) first.Indices[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>((x / 8 + y / 8) & 0xFF);
  build.Frames.push_back(first);
  for (int i = 1; i < kFrames; ++i) {
    TGifBuildFrame ball = SolidGifFrame((i * 5) % (kWidth - 96), (i * 3) % (kHeight - 96), 96, 96, 0);
    for (std::size_t k = 0; k < ball.Indices.size(); ++k) ball.Indices[k] = static_cast<std::uint8_t>((k * 7 + static_cast<std::size_t>(i)) & 0xFF);
    ball.Control = true;
    ball.Delay = 4;
    build.Frames.push_back(ball);
  }
  const std::vector<std::uint8_t> bytes = BuildGif(build);
  path = (std::filesystem::temp_directory_path() / "tarmola_bench_animation.gif").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void BM_LoadAnimatedImage(benchmark::State& state) {
  const std::string path = AnimationFile();
  TFileM files;
  RegisterPartKinds();
  for (auto _ : state) {
    auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
    TObj* part = new TObj(root.get(), "gif", kKindImage, 0);
    const int pages = LoadAnimatedImage(part, path);
    if (pages != kFrames) {
      const std::string why = "the animation gave " + std::to_string(pages) + " pages, not " + std::to_string(kFrames);
      state.SkipWithError(why.c_str());
      break;
    }
    benchmark::DoNotOptimize(pages);
  }
}

void BM_StoreRawFrames(benchmark::State& state) {
  TFileM files;
  TImg canvas(kWidth, kHeight);
  for (std::int64_t k = 0; k < std::int64_t{kWidth} * kHeight; ++k) canvas.Pixels[k] = 0xFF000000u | static_cast<std::uint32_t>(k);
  for (auto _ : state) {
    std::unique_ptr<TPFile> file = files.OpenPFile("");
    for (int i = 0; i < kFrames; ++i) {
      canvas.Pixels[i] = 0xFFFFFFFFu;
      TVFile stream(file.get(), "gif!" + std::to_string(i));
      canvas.Area = canvas.Bounds;
      WriteRawArea(canvas, &stream, false);
    }
    benchmark::DoNotOptimize(file.get());
  }
}

void BM_SlurpAndExpand(benchmark::State& state) {
  const std::string path = AnimationFile();
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib could not read the file");
      if (gif) DGifCloseFile(gif, &error);
      break;
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      std::uint32_t colours[256] = {};
      for (int j = 0; map && j < map->ColorCount && j < 256; ++j)
        colours[j] = 0xFF000000u | map->Colors[j].Red << 16 | map->Colors[j].Green << 8 | map->Colors[j].Blue;
      const std::size_t count = static_cast<std::size_t>(image.ImageDesc.Width) * static_cast<std::size_t>(image.ImageDesc.Height);
      pixels.resize(count);
      for (std::size_t k = 0; k < count; ++k) pixels[k] = colours[image.RasterBits[k]];
      benchmark::DoNotOptimize(pixels.data());
    }
    DGifCloseFile(gif, &error);
  }
}

}  // namespace

BENCHMARK(BM_LoadAnimatedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlurpAndExpand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRawFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto storing = reporter.Against("BM_StoreRawFrames", "BM_SlurpAndExpand"))
      std::printf("storing the 100 pages as raw frames alone: %.1f ms, %.2f x the peer\n", storing->Ours,
                  storing->Ratio());
    if (const auto load = reporter.Against("BM_LoadAnimatedImage", "BM_SlurpAndExpand"); load && load->Ours > 0) {
      const double ratio = load->Ratio();
      PrintGoal("25 GIF: LoadAnimatedImage of 100 frames 640 x 480 within 1.5 x DGifSlurp with palette expansion",
                Figure(load->Ours, 1, "ms"), "DGifSlurp + expansion " + Figure(load->Peer, 1, "ms"), ratio,
                ratio <= 1.5);
    }
    std::printf("load %s\n", MachineLoad().c_str());
  });
}
