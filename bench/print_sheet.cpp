// One A4 sheet of sixteen pages at the printer's 192 dpi, as the print job
// draws it (layout, page pictures, the sheet bitmap), against drawing the
// same sixteen pages at their cell size alone in the same run. Goal: the
// sheet within 1.5 times the pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchSupport.h"
#include "PicturePart.h"
#include "core/Img.h"
#include "media/print/PrintSheet.h"
#include "model/Obj.h"
#include "storage/FileM.h"

namespace {

constexpr int kPages = 16;
constexpr int kWidth = 1024, kHeight = 768;

// A part of sixteen pages, each a picture with detail.
std::unique_ptr<TObj> SixteenPages() {
  return PicturePart("lesson", kWidth, kHeight, kPages, [](TImg& picture, int page) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        picture.Pixels[static_cast<std::size_t>(y) * kWidth + x] =
            0xFF000000u | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | static_cast<std::uint32_t>(page * 15);
  });
}

TSheetJob SheetJob(TObj* part) {
  TSheetJob job;
  job.Part = part;
  job.Type = TPrintType::SixteenPages;
  job.RangeStart = 0, job.RangeEnd = kPages - 1;
  job.Grid = SheetGridFor(job.Type, job.PaperWidthMm, job.PaperHeightMm);
  return job;
}

double gSheetSeconds = 0;
double gPagesSeconds = 0;

void BM_Sheet(benchmark::State& state) {
  TFileM files{64};
  std::unique_ptr<TObj> part = SixteenPages();
  const TSheetJob job = SheetJob(part.get());
  TSheetRenderer renderer;
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    const auto start = TBenchClock::now();
    std::unique_ptr<TImg> sheet = renderer.Render(job, kPrinterDotsPerMetre, 0, 1);
    total += SecondsSince(start);
    ++passes;
    benchmark::DoNotOptimize(sheet.get());
  }
  gSheetSeconds = total / std::max(1, passes);
}

void BM_PagesAlone(benchmark::State& state) {
  TFileM files{64};
  std::unique_ptr<TObj> part = SixteenPages();
  // The cells of a 4 x 4 A4 sheet at 192 dpi, pages fitted by their width.
  const TSheetJob job = SheetJob(part.get());
  int width = 0, height = 0;
  TSheetRenderer::SheetSize(job, kPrinterDotsPerMetre, width, height);
  const int cellWidth = (width - 2 * 37 - 3 * 75) / 4;
  const int cellHeight = cellWidth * kHeight / kWidth;
  double total = 0;
  int passes = 0;
  for (auto _ : state) {
    const auto start = TBenchClock::now();
    for (int page = 0; page < kPages; ++page) {
      TImg picture(cellWidth, cellHeight);
      picture.Fill(0xFFFFFFFF);
      part->DrawStretched(picture, page);
      benchmark::DoNotOptimize(picture.Pixels);
    }
    total += SecondsSince(start);
    ++passes;
  }
  gPagesSeconds = total / std::max(1, passes);
}

BENCHMARK(BM_Sheet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PagesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  InitializeRepeated(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double ratio = gPagesSeconds > 0 ? gSheetSeconds / gPagesSeconds : 0;
  PrintGoal("print sheet, 16 pages on A4 at 192 dpi", Figure(gSheetSeconds * 1000, 1, "ms"),
            Figure(gPagesSeconds * 1000, 1, "ms"), ratio, ratio > 0 && ratio <= 1.5);
  benchmark::Shutdown();
  return 0;
}
