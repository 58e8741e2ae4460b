// Printing where the desktop offers only a PDF file: the job's sheets become
// the file's pages, and the file is put in place only when it is complete.

#include "platform/qt/QtPrintDevice.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "storage/FileM.h"
#include "support/NeutralCommandDialogHost.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "ui/PictureBoard.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/PrinterF.h"

namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Page objects, not the page tree ("/Pages").
int PdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = pdf.find("/Type"); at != std::string::npos; at = pdf.find("/Type", at + 1)) {
    std::size_t name = pdf.find_first_not_of(" \r\n", at + 5);
    if (name != std::string::npos && pdf.compare(name, 5, "/Page") == 0 && pdf[name + 5] != 's') ++pages;
  }
  return pages;
}

struct TPdfImage {
  int Width = 0, Height = 0;
  QImage Pixels;  // decoded when the stream is a JPEG
};

// The image objects of a PDF written by Qt: their sizes and, for JPEG
// streams, their pixels.
std::vector<TPdfImage> PdfImages(const std::string& pdf) {
  std::vector<TPdfImage> images;
  const auto number = [&](std::size_t from, std::size_t end, const char* key) {
    const std::size_t at = pdf.find(key, from);
    return at < end ? std::atoi(pdf.c_str() + at + std::strlen(key)) : 0;
  };
  for (std::size_t at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1)) {
    const std::size_t dictionaryEnd = pdf.find("stream", at);
    if (dictionaryEnd == std::string::npos) break;
    TPdfImage image;
    image.Width = number(at, dictionaryEnd, "/Width ");
    image.Height = number(at, dictionaryEnd, "/Height ");
    const std::size_t data = pdf.find('\n', dictionaryEnd) + 1;
    const std::size_t end = pdf.find("endstream", data);
    if (pdf.find("/DCTDecode", at) < dictionaryEnd && end != std::string::npos)
      image.Pixels.loadFromData(reinterpret_cast<const uchar*>(pdf.data() + data), static_cast<int>(end - data), "JPEG");
    images.push_back(image);
  }
  return images;
}

// The board's window, as far as printing asks it: the board's own file.
class TBoardFileWindow : public TNeutralCommandDialogHost {
 public:
  explicit TBoardFileWindow(std::string path) : path_(std::move(path)) {}
  std::string DocumentPath() const override { return path_; }

 private:
  std::string path_;
};

// A board's window whose board has a file in a folder of the test's own.
class PrintToPdf : public ::testing::Test {
 protected:
  PrintToPdf() {
    RegisterPartKinds();
    SetCommandDialogHost(&window);
  }
  ~PrintToPdf() override { SetCommandDialogHost(nullptr); }

  TRecordingDesktop desktop;
  TFileM files{64};
  TTempDir dir;
  TBoardFileWindow window{dir.File("lesson.tmb")};
};

}  // namespace

// Without a printer the sheets go to a PDF beside the board, named after its
// file; a file of that name already there is kept, the next free name taken,
// and the user is told where the sheets went.
TEST_F(PrintToPdf, SevenPagesSixASheetMakeATwoPagePdfBesideTheBoardThatReplacesNothing) {
  const std::string taken = dir.File("lesson.pdf");
  std::ofstream(taken) << "old";

  std::vector<std::uint32_t> colours;
  for (int page = 0; page < 7; ++page) colours.push_back(0xFF000000u | static_cast<std::uint32_t>(page * 0x203040));
  auto part = PictureBoard("Tm", colours, 320, 240);

  auto owned = std::make_unique<TQtPrintDevice>(true);
  TQtPrintDevice* device = owned.get();
  std::unique_ptr<TPrintDevice> previous = InstallPrintDevice(std::move(owned));
  const std::string first = dir.File("lesson (2).pdf"), second = dir.File("lesson (3).pdf");
  {
    TPrinterF dialog;
    dialog.Part = part.get();
    dialog.FormActivate();
    EXPECT_FALSE(dialog.NoPrinter);
    dialog.Pages = TPrintPages::All;
    dialog.PrintType = static_cast<int>(TPrintType::SixPages);
    dialog.SheetEvent();
    dialog.UpDateTimerTimer(false);
    ASSERT_EQ(dialog.Sheets, 2);

    // While a job runs the file it replaces is still whole.
    const std::string probe = dir.File("probe.pdf");
    std::ofstream(probe) << "old";
    ASSERT_TRUE(device->BeginDocument("probe", probe, 1));
    EXPECT_EQ(Contents(probe), "old");
    ASSERT_TRUE(device->EndDocument());
    EXPECT_EQ(Contents(probe).rfind("%PDF", 0), 0u);

    const std::size_t boxes = desktop.boxes().size();
    ASSERT_TRUE(dialog.PrintBtnClick());
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_NE(desktop.boxes().back().text.find(first), std::string::npos) << desktop.boxes().back().text;
    ASSERT_TRUE(dialog.PrintBtnClick());
    EXPECT_NE(desktop.boxes().back().text.find(second), std::string::npos) << desktop.boxes().back().text;
  }
  EXPECT_EQ(Contents(taken), "old");
  for (const std::string& path : {first, second}) {
    const std::string pdf = Contents(path);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u) << path;
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  }
  InstallPrintDevice(std::move(previous));
}

// A sheet's white margins and the white around its page are paper: only the
// page's own pixels go into the file, and a white page sends none at all.
TEST_F(PrintToPdf, OnlyThePagesOwnPixelsGoIntoThePdf) {
  constexpr std::uint32_t kGreen = 0xFF20A040u;
  auto part = PictureBoard("Tm", {kGreen, 0xFFFFFFFFu}, 320, 240);

  std::unique_ptr<TPrintDevice> previous = InstallPrintDevice(std::make_unique<TQtPrintDevice>(true));
  int sheetWidth = 0, sheetHeight = 0;
  double pageWidth = 0, pageHeight = 0;
  {
    TPrinterF dialog;
    dialog.Part = part.get();
    dialog.FormActivate();
    dialog.Pages = TPrintPages::All;
    dialog.PrintType = static_cast<int>(TPrintType::OnePage);
    dialog.SheetEvent();
    dialog.UpDateTimerTimer(false);
    ASSERT_EQ(dialog.Sheets, 2);
    const TSheetJob job = dialog.Job();
    TSheetRenderer::SheetSize(job, kPrinterDotsPerMetre, sheetWidth, sheetHeight);
    // The page fitted at 4:3 within the sheet less its 5 mm margins.
    const int margin = static_cast<int>(5.0 * sheetWidth / job.PaperWidthMm);
    pageWidth = sheetWidth - 2 * margin, pageHeight = sheetHeight - 2 * margin;
    if (pageWidth * 3 > pageHeight * 4) pageWidth = pageHeight * 4 / 3;
    else pageHeight = pageWidth * 3 / 4;
    ASSERT_TRUE(dialog.PrintBtnClick());
  }
  const std::string pdf = Contents(dir.File("lesson.pdf"));
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_EQ(PdfPages(pdf), 2);
  std::int64_t sent = 0;
  for (const TPdfImage& image : PdfImages(pdf)) {
    sent += std::int64_t{image.Width} * image.Height;
    ASSERT_FALSE(image.Pixels.isNull()) << image.Width << " x " << image.Height;
    // Inside the page: its edge blends with the paper as it is stretched.
    ASSERT_GT(image.Width, 16);
    ASSERT_GT(image.Height, 16);
    for (const QPoint at : {QPoint(8, 8), QPoint(image.Width / 2, image.Height / 2),
                            QPoint(image.Width - 9, image.Height - 9)}) {
      const QRgb p = image.Pixels.pixel(at);
      EXPECT_NEAR(qRed(p), 0x20, 12);
      EXPECT_NEAR(qGreen(p), 0xA0, 12);
      EXPECT_NEAR(qBlue(p), 0x40, 12);
    }
  }
  EXPECT_GT(sent, pageWidth * pageHeight * 0.95);
  EXPECT_LT(sent, pageWidth * pageHeight * 1.05) << "of a sheet of " << sheetWidth << " x " << sheetHeight;
  InstallPrintDevice(std::move(previous));
}
