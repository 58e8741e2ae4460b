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

// The board's window, as far as printing asks it: the board's own file.
class TBoardFileWindow : public TCommandDialogHost {
 public:
  explicit TBoardFileWindow(std::string path) : path_(std::move(path)) {}
  std::string DocumentPath() const override { return path_; }
  bool StayOnTop() const override { return false; }
  bool PresentationRunning() const override { return false; }
  void PostCommandText(TCommandCode, const std::string&) override {}
  void SetPresentationFile(const std::string&) override {}
  std::vector<TRect> MonitorBounds() const override { return {}; }
  void BoardResized() override {}
  void OpenInNewInstance(const std::string&) override {}
  void AddFiles(const std::vector<std::string>&) override {}
  void ApplyStylusSettings(bool) override {}
  void SaveSeparateBoard(TObj*) override {}

 private:
  std::string path_;
};

}  // namespace

// Without a printer the sheets go to a PDF beside the board, named after its
// file; a file of that name already there is kept, the next free name taken,
// and the user is told where the sheets went.
TEST(QtPrintDevice, SevenPagesSixASheetMakeATwoPagePdfBesideTheBoardThatReplacesNothing) {
  RegisterPartKinds();
  TRecordingDesktop desktop;
  TFileM files{64};
  TTempDir dir;
  TBoardFileWindow window(dir.File("lesson.tmb"));
  SetCommandDialogHost(&window);
  const std::string taken = dir.File("lesson.pdf");
  std::ofstream(taken) << "old";

  auto part = std::make_unique<TObj>(nullptr, "Tm", kKindImage, -1);
  part->Width = 320, part->Height = 240;
  for (int page = 1; page < 7; ++page) part->InsertPage(page, "", -1);
  auto* data = part->GetTypeData<TImageObjData>();
  for (int page = 0; page < 7; ++page) {
    TImg picture(320, 240);
    picture.Fill(0xFF000000u | static_cast<std::uint32_t>(page * 0x203040));
    data->SetFrameImage(page, &picture, nullptr);
  }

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
  SetCommandDialogHost(nullptr);
}
