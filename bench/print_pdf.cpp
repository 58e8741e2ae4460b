// Printing a 10-page 1024 x 768 picture board where the desktop offers only
// a PDF file: the print dialog's Print button, one page a sheet on A4, the
// sheets drawn and written by the program's own printer into a real file.
// Peer: QPdfWriter drawing the same ten page pictures, each fitted into an
// A4 page at the same resolution, into a file of its own, in the same run.
// Beside them, the least a print of these sheets at 192 dpi does before it
// hands anything to the PDF: each page drawn on white at the size it takes
// on its sheet.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "PicturePart.h"
#include "core/Img.h"
#include "media/print/PrintDevice.h"
#include "media/print/PrintSheet.h"
#include "model/Obj.h"
#include "platform/Desktop.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/QtPrintDevice.h"
#include "storage/FileM.h"
#include "ui/panels/PrinterF.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 10;
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kDotsPerInch = 192;

// Pictures with detail: gradients under a grid of lines and a disc that
// moves from page to page.
std::unique_ptr<TObj> TenPages() {
  return PicturePart("bench_print", kWidth, kHeight, kPages, [](TImg& picture, int page) {
    const int cx = 100 + page * 80, cy = 300 + page * 20;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint32_t c = 0xFF000000u | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) |
                          static_cast<std::uint32_t>(page * 25);
        if (x % 64 == 0 || y % 48 == 0) c = 0xFF202020u;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < 90 * 90) c = 0xFFE03030u;
        picture.Pixels[static_cast<std::size_t>(y) * kWidth + x] = c;
      }
  });
}

// The print dialog set to print every page, one a sheet.
void SetUpOnePageASheet(TPrinterF& dialog, TObj& part) {
  dialog.Part = &part;
  dialog.FormActivate();
  dialog.Pages = TPrintPages::All;
  dialog.PrintType = static_cast<int>(TPrintType::OnePage);
  dialog.SheetEvent();
  dialog.UpDateTimerTimer(false);
}

// The width and height of the box the first page takes on a printed sheet.
std::pair<int, int> PrintedPageSize(TObj& part) {
  TPrinterF dialog;
  SetUpOnePageASheet(dialog, part);
  TSheetRenderer renderer;
  const std::unique_ptr<TImg> sheet = renderer.Render(dialog.Job(), kPrinterDotsPerMetre, 0, 1);
  if (!sheet) return {0, 0};
  int left = sheet->Width, top = sheet->Height, right = 0, bottom = 0;
  for (int y = 0; y < sheet->Height; ++y)
    for (int x = 0; x < sheet->Width; ++x)
      if (sheet->Pixels[static_cast<std::size_t>(y) * sheet->Width + x] != 0xFFFFFFFFu)
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
  return {std::max(0, right - left), std::max(0, bottom - top)};
}

struct TPrintWorld {
  TFileM files{64};
  TNullDesktop desktop;
  std::unique_ptr<TObj> part = TenPages();
  std::unique_ptr<TPrintDevice> kept;
  TQtPrintDevice* device = nullptr;
  std::vector<QImage> pages;
  // The size the print gives each page on its sheet.
  int printedWidth = 0, printedHeight = 0;

  TPrintWorld() {
    InstallDesktop(&desktop);
    auto owned = std::make_unique<TQtPrintDevice>(true);
    device = owned.get();
    kept = InstallPrintDevice(std::move(owned));
    for (int page = 0; page < kPages; ++page) {
      TImg picture(kWidth, kHeight);
      picture.Fill(0xFFFFFFFFu);
      part->DrawStretched(picture, page);
      pages.push_back(QImageOfPicture(picture).convertToFormat(QImage::Format_RGB32));
    }
    std::tie(printedWidth, printedHeight) = PrintedPageSize(*part);
  }
};

void BM_PrintBoardToPdf(benchmark::State& state) {
  TPrintWorld& world = MadeOnce<TPrintWorld>();
  for (auto _ : state) {
    TPrinterF dialog;
    SetUpOnePageASheet(dialog, *world.part);
    if (dialog.Sheets != kPages || !dialog.PrintBtnClick() || world.device->WrittenPdf().empty()) {
      state.SkipWithError("the print wrote no PDF of ten sheets");
      break;
    }
    state.PauseTiming();
    state.counters["bytes"] = static_cast<double>(fs::file_size(world.device->WrittenPdf()));
    fs::remove(world.device->WrittenPdf());
    state.ResumeTiming();
  }
}

void BM_QPdfWriterSamePages(benchmark::State& state) {
  TPrintWorld& world = MadeOnce<TPrintWorld>();
  const std::string path = (fs::temp_directory_path() / "tarmola_bench_print_peer.pdf").string();
  for (auto _ : state) {
    {
      QPdfWriter writer(QString::fromStdString(path));
      writer.setResolution(kDotsPerInch);
      writer.setPageSize(QPageSize(QPageSize::A4));
      QPainter painter(&writer);
      const QRect area = painter.viewport();
      for (int page = 0; page < kPages; ++page) {
        if (page > 0) writer.newPage();
        const QImage& image = world.pages[static_cast<std::size_t>(page)];
        const int height = area.width() * image.height() / image.width();
        painter.drawImage(QRect(0, (area.height() - height) / 2, area.width(), height), image);
      }
    }
    state.PauseTiming();
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
    state.ResumeTiming();
  }
  fs::remove(path);
}

// Every page drawn on white at the size it takes on its sheet, into one
// picture kept from page to page.
void BM_DrawPagesAtPrintedSize(benchmark::State& state) {
  TPrintWorld& world = MadeOnce<TPrintWorld>();
  TImg picture(world.printedWidth, world.printedHeight);
  for (auto _ : state)
    for (int page = 0; page < kPages; ++page) {
      picture.Fill(0xFFFFFFFFu);
      world.part->DrawStretched(picture, page);
      benchmark::DoNotOptimize(picture.Pixels);
    }
}

BENCHMARK(BM_PrintBoardToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QPdfWriterSamePages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawPagesAtPrintedSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The PDF is written beside the board, which has no file here: into the
  // folder the program runs in.
  const fs::path folder = fs::temp_directory_path() / "tarmola_bench_print";
  fs::create_directories(folder);
  fs::current_path(folder);
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto pdf = reporter.Against("BM_PrintBoardToPdf/real_time", "BM_QPdfWriterSamePages/real_time")) {
      std::printf("printing a 10-page 1024 x 768 board to PDF: %.1f ms, QPdfWriter drawing the same pages %.1f ms, "
                  "ratio %.2f, load %s\n",
                  pdf->Ours, pdf->Peer, pdf->Ratio(), MachineLoad().c_str());
      if (const auto drawn = reporter.Time("BM_DrawPagesAtPrintedSize/real_time"))
        std::printf("drawing the pages at their printed size (%d x %d printer pixels, the peer's are %d x %d) "
                    "%.1f ms, %.2f x QPdfWriter\n",
                    MadeOnce<TPrintWorld>().printedWidth, MadeOnce<TPrintWorld>().printedHeight, kWidth, kHeight,
                    *drawn, *drawn / pdf->Peer);
      PrintGoal("print a 10-page board to PDF within 1.5 x QPdfWriter drawing the same pages",
                Figure(pdf->Ours, 1, "ms"), "QPdfWriter " + Figure(pdf->Peer, 1, "ms"), pdf->Ratio(),
                pdf->Ours <= 1.5 * pdf->Peer);
    }
  });
}
