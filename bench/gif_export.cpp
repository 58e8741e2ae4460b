// Saving a board as an animated GIF: a 1024 x 768 picture board of 60 pages,
// each page a moving square over stripes, played offline at 10 frames a
// second so that every frame after the first is a changed rectangle, and
// written to a real file. Peer: giflib encoding the same index frames (taken
// from the exported file before timing) into a file of its own, the LZW
// and file work any GIF writer pays, without rendering, comparing or
// colour mapping. Ours includes all three.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "PictureBoardWorld.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "ui/panels/SaveImageF.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kChangedFrames = 59;
constexpr int kSquare = 96;

// Each page a moving square over stripes.
void PaintGifPage(TImg& picture, int page) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture.Pixels[y * kWidth + x] = 0xFF000000u | static_cast<std::uint32_t>(((x / 16 + y / 16) & 1) ? 0xE0E0F0 : 0x304060);
  const int left = (page * 9) % (kWidth - kSquare), top = (page * 7) % (kHeight - kSquare);
  for (int y = top; y < top + kSquare; ++y)
    for (int x = left; x < left + kSquare; ++x) picture.Pixels[y * kWidth + x] = 0xFFD02020u + static_cast<std::uint32_t>(page);
}

struct TExportWorld : TPictureBoardWorld {
  TExportWorld() : TPictureBoardWorld(kWidth, kHeight, kChangedFrames + 1, 100, PaintGifPage) {}

  bool Export(const std::string& path) {
    TSaveImageF dialog;
    dialog.Subject = board.get();
    dialog.Fps = 10;
    return dialog.SaveAnimatedGif(path, true, kWidth, kHeight);
  }
};

void BM_SaveAnimatedGif(benchmark::State& state) {
  const std::string path = TempFile("tarmola_bench_export.gif");
  for (auto _ : state) {
    if (!MadeOnce<TExportWorld>().Export(path)) {
      state.SkipWithError("the export wrote no file");
      break;
    }
  }
}

void BM_GiflibEncodeSameFrames(benchmark::State& state) {
  const std::string source = TempFile("tarmola_bench_export_source.gif");
  if (!MadeOnce<TExportWorld>().Export(source)) {
    state.SkipWithError("the export wrote no file");
    return;
  }
  int error = 0;
  GifFileType* in = DGifOpenFileName(source.c_str(), &error);
  if (!in || DGifSlurp(in) != GIF_OK) {
    state.SkipWithError("giflib could not read the export");
    if (in) DGifCloseFile(in, &error);
    return;
  }
  if (in->ImageCount != kChangedFrames + 1) state.SkipWithError("the export has another number of frames");
  const std::string path = TempFile("tarmola_bench_export_peer.gif");
  for (auto _ : state) {
    GifFileType* out = EGifOpenFileName(path.c_str(), false, &error);
    if (!out) {
      state.SkipWithError("giflib could not create its file");
      break;
    }
    EGifSetGifVersion(out, true);
    EGifPutScreenDesc(out, in->SWidth, in->SHeight, in->SColorResolution, 0, in->SColorMap);
    for (int i = 0; i < in->ImageCount; ++i) {
      const SavedImage& image = in->SavedImages[i];
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(in, i, &control);
      GifByteType extension[4];
      const std::size_t length = EGifGCBToExtension(&control, extension);
      EGifPutExtension(out, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
      const GifImageDesc& d = image.ImageDesc;
      EGifPutImageDesc(out, d.Left, d.Top, d.Width, d.Height, false, nullptr);
      for (int row = 0; row < d.Height; ++row) EGifPutLine(out, image.RasterBits + static_cast<std::size_t>(row) * d.Width, d.Width);
    }
    EGifCloseFile(out, &error);
  }
  DGifCloseFile(in, &error);
}

}  // namespace

// The least any export of the board does before it encodes: each page drawn
// once at the file's size. The export draws each page twice (once to choose
// the palette, once as the frame), so twice this is its floor.
void BM_DrawEveryPageOnce(benchmark::State& state) {
  TObj& board = *MadeOnce<TExportWorld>().board;
  TImg picture(kWidth, kHeight);
  for (auto _ : state)
    for (int page = 0; page <= kChangedFrames; ++page) {
      picture.Fill(0xFFFFFFFFu);
      board.Draw(&board, picture, page, 1, 1);
      benchmark::DoNotOptimize(picture.Pixels);
    }
}

BENCHMARK(BM_SaveAnimatedGif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEveryPageOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibEncodeSameFrames)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    const auto cpu = reporter.CpuAgainst("BM_SaveAnimatedGif", "BM_GiflibEncodeSameFrames");
    const auto drawn = reporter.CpuTime("BM_DrawEveryPageOnce");
    if (cpu && drawn)
      std::printf("CPU time: export %.1f ms, giflib %.1f ms, ratio %.2f; drawing every page once %.1f ms (%.2f x giflib)\n",
                  cpu->Ours, cpu->Peer, cpu->Ratio(), *drawn, *drawn / cpu->Peer);
    if (const auto gif = reporter.Against("BM_SaveAnimatedGif", "BM_GiflibEncodeSameFrames")) {
      std::printf("animated GIF of a 1024 x 768 board of 60 pages: %.1f ms, giflib encoding the same frames %.1f ms, "
                  "ratio %.2f, load %s\n",
                  gif->Ours, gif->Peer, gif->Ratio(), MachineLoad().c_str());
      PrintGoal("animated GIF export, 60-page 1024 x 768 board, colour mapping included, within 2 x giflib",
                Figure(gif->Ours, 1, "ms"), "giflib encoding the same index frames " + Figure(gif->Peer, 1, "ms"),
                gif->Ratio(), gif->Ours <= 2 * gif->Peer);
    }
  });
}
