// Opening 20 serial-numbered 1920 x 1080 JPEG files as one image part of 20
// pages through the main window's OpenFileByType (the files read from disk,
// the frames stored in the part's container), against decoding the same
// files with plain libjpeg-turbo in the same run. Storing 20 decoded
// pictures as the part's frames is timed on its own: the open decodes beside
// the storing, which it cannot go below.

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "BenchSupport.h"
#include "MadeOnce.h"
#include "PlainJpeg.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/OpenByKind.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

constexpr int kFiles = 20;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A scratch folder for the files, removed at the end.
struct TFolder {
  std::string Path;
  TFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/serialXXXXXX";
    if (mkdtemp(pattern.data())) Path = pattern;
  }
  ~TFolder() {
    std::error_code error;
    if (!Path.empty()) std::filesystem::remove_all(Path, error);
  }
  std::string File(const std::string& name) const { return Path + "/" + name; }
};

struct TWindow {
  TFolder folder;
  std::vector<std::string> files;
  TFileM fileM{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TCommToBLinkF hub;
  TSimMainF sim;
  TTmExeDM dm;

  TWindow() {
    main.AttachEngine(&dm);
    for (int i = 1; i <= kFiles; ++i) {
      TImg picture(kWidth, kHeight);
      FillMixed(picture, static_cast<std::uint32_t>(i));
      files.push_back(folder.File("slide" + std::to_string(i) + ".jpg"));
      SaveImageAsJpegFile(picture, files.back(), 85);
    }
    // The serial question answered "all" once, as the user would.
    main.Opening().SetSerialImageAnswer(2);
  }
};

void PlainDecodeFile(const std::string& path, std::vector<std::uint32_t>& pixels) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PlainJpegDecode(bytes.data(), bytes.size(), JCS_EXT_BGRA, [&](JDIMENSION width, JDIMENSION height) {
    pixels.resize(static_cast<std::size_t>(width) * height);
    return reinterpret_cast<JSAMPROW>(pixels.data());
  });
}

void BM_OpenSerialImages(benchmark::State& state) {
  TWindow& w = MadeOnce<TWindow>();
  for (auto _ : state) {
    w.main.Opening().OpenFileByType(w.files[0], nullptr, 0, {0, 0}, true, 1);
    if (!w.main.Opening().PendingObject() || w.main.Opening().PendingObject()->PageCount() != kFiles) {
      state.SkipWithError("the serial pictures did not open as one part");
      break;
    }
    benchmark::DoNotOptimize(w.main.Opening().PendingObject());
    state.PauseTiming();
    w.main.Opening().SetPendingObject(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSerialImages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreDecodedFrames(benchmark::State& state) {
  TWindow& w = MadeOnce<TWindow>();
  // One picture in memory that was just written, as the open's pictures are
  // when they are stored; its first pixel tells the frames apart, so that
  // none is taken for a repeat of the one before.
  TImg picture(1, 1);
  LoadJpegFileWithMask(picture, w.files[0], false);
  std::uint32_t mark = 0;
  for (auto _ : state) {
    // As the open stores them: the first sizes the part, each next one a page.
    auto part = std::make_unique<TObj>(nullptr, "slide", kKindImage, -1);
    for (int i = 0; i < kFiles; ++i) {
      if (i == 0)
        part->SetSize(kWidth, kHeight, nullptr);
      else
        part->InsertPage(i, "", -1);
      picture.Pixels[0] = ++mark;
      part->GetTypeData<TImageObjData>()->SetFrameImage(i, &picture, nullptr);
    }
    if (part->PageCount() != kFiles) {
      state.SkipWithError("the frames were not stored");
      break;
    }
    state.PauseTiming();
    part.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StoreDecodedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibjpegDecodeFiles(benchmark::State& state) {
  TWindow& w = MadeOnce<TWindow>();
  std::vector<std::uint32_t> pixels;
  for (auto _ : state)
    for (const std::string& path : w.files) {
      PlainDecodeFile(path, pixels);
      benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_LibjpegDecodeFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto open = reporter.Against("BM_OpenSerialImages/real_time", "BM_LibjpegDecodeFiles/real_time")) {
      const double ratio = open->Ratio();
      std::printf("\n%d serial %d x %d JPEGs as one image part: %.1f ms, %.2f x decoding them with libjpeg-turbo\n",
                  kFiles, kWidth, kHeight, open->Ours, ratio);
      if (const auto stored = reporter.Time("BM_StoreDecodedFrames/real_time"))
        std::printf("storing %d decoded pictures alone as the part's frames (%.0f MB): %.1f ms, %.2f x decoding\n",
                    kFiles, kFiles * kWidth * kHeight * 4.0 / 1e6, *stored, *stored / open->Peer);
      PrintGoal("47 opening: 20 serial 1920 x 1080 JPEGs as one image part within 1.3 x libjpeg-turbo decoding",
                Figure(open->Ours, 1, "ms"), "libjpeg-turbo decode " + Figure(open->Peer, 1, "ms"), ratio,
                ratio <= 1.3);
    }
    std::printf("load %s\n", MachineLoad().c_str());
  });
}
