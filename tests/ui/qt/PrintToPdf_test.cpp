// Printing where the desktop offers only a PDF file: the job's sheets become
// the file's pages, and the file is put in place only when it is complete.

#include "platform/qt/QtPrintDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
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

}  // namespace

TEST(QtPrintDevice, SevenPagesSixASheetMakeATwoPagePdfThatReplacesTheOldFileAtTheEnd) {
  RegisterPartKinds();
  TRecordingDesktop desktop;
  TFileM files{64};
  TTempDir dir;
  const std::string path = dir.File("lesson.pdf");
  std::ofstream(path) << "old";

  auto part = std::make_unique<TObj>(nullptr, "lesson", kKindImage, -1);
  part->Width = 320, part->Height = 240;
  for (int page = 1; page < 7; ++page) part->InsertPage(page, "", -1);
  auto* data = part->GetTypeData<TImageObjData>();
  for (int page = 0; page < 7; ++page) {
    TImg picture(320, 240);
    picture.Fill(0xFF000000u | static_cast<std::uint32_t>(page * 0x203040));
    data->SetFrameImage(page, &picture, nullptr);
  }

  auto owned = std::make_unique<TQtPrintDevice>(path);
  TQtPrintDevice* device = owned.get();
  std::unique_ptr<TPrintDevice> previous = InstallPrintDevice(std::move(owned));
  {
    TPrinterF dialog;
    dialog.Part = part.get();
    dialog.FormActivate();
    EXPECT_FALSE(dialog.NoPrinter);
    EXPECT_EQ(dialog.PrinterName, "PDF " + path);
    dialog.Pages = TPrintPages::All;
    dialog.PrintType = static_cast<int>(TPrintType::SixPages);
    dialog.SheetEvent();
    dialog.UpDateTimerTimer(false);
    ASSERT_EQ(dialog.Sheets, 2);

    // While the job runs the old file is still whole.
    ASSERT_TRUE(device->BeginDocument("probe", 1));
    EXPECT_EQ(Contents(path), "old");
    ASSERT_TRUE(device->EndDocument());
    std::ofstream(path) << "old";

    ASSERT_TRUE(dialog.PrintBtnClick());
  }
  const std::string pdf = Contents(path);
  ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_EQ(PdfPages(pdf), 2);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  InstallPrintDevice(std::move(previous));
}
