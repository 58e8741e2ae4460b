// The print dialog: what it reads from the board and keeps there, the paper
// it asks for, and the sheets and bands a print job sends.

#include "ui/panels/PrinterF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "core/Messages.h"
#include "media/print/PrintDevice.h"
#include "media/print/PrintSettings.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "ui/PictureBoard.h"

namespace {

constexpr std::uint32_t kColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};

// A printer that notes what it is asked and what it is sent: per page, the
// centre colour of each band's first row.
class TNotingPrinter : public TPrintDevice {
 public:
  std::string Name() override { return "Noting"; }
  bool PaperSize(int& w, int& h) override {
    w = landscape ? 297 : 210, h = landscape ? 210 : 297;
    return true;
  }
  void SetLandscape(bool on) override { landscape = on, turns.push_back(on); }
  bool SelectNext() override { return false; }
  bool Setup(int&) override { return true; }
  bool PixelSize(int& w, int& h) override {
    w = 1000, h = 1400;
    return true;
  }
  bool BeginDocument(const std::string& title, const std::string&, int copies) override {
    this->title = title, this->copies = copies;
    pages.emplace_back();
    return true;
  }
  bool NewPage() override {
    pages.emplace_back();
    return true;
  }
  void DrawBand(const TImg& band, int top, int height) override {
    bandTops.push_back(top);
    bandHeight = height;
    // The colour at the middle of the sheet's first band row.
    if (top == 0) pages.back().push_back(band.Pixels[static_cast<std::size_t>(band.Height / 2) * band.Width + band.Width / 2]);
  }
  bool EndDocument() override {
    ended = true;
    return true;
  }
  std::string WrittenPdf() override { return {}; }

  bool landscape = false;
  std::vector<bool> turns;
  std::string title;
  int copies = 0;
  std::vector<std::vector<std::uint32_t>> pages;
  std::vector<int> bandTops;
  int bandHeight = 0;
  bool ended = false;
};

class PrinterDialog : public ::testing::Test {
 protected:
  PrinterDialog() {
    RegisterPartKinds();
    part = PictureBoard("lesson", {std::begin(kColours), std::end(kColours)}, 300, 400);
    auto device = std::make_unique<TNotingPrinter>();
    printer = device.get();
    previous = InstallPrintDevice(std::move(device));
    dialog.Part = part.get();
  }
  ~PrinterDialog() override { InstallPrintDevice(std::move(previous)); }

  TRecordingDesktop desktop;
  TFileM files{64};
  std::unique_ptr<TObj> part;
  TNotingPrinter* printer = nullptr;
  std::unique_ptr<TPrintDevice> previous;
  TPrinterF dialog;
};

}  // namespace

TEST_F(PrinterDialog, ANewBoardStartsWithTheStandardSettingsAndAPreview) {
  dialog.FormActivate();
  EXPECT_EQ(dialog.Caption, "印刷 - lesson (印刷先 Noting 210x297mm)");
  EXPECT_EQ(dialog.PageItems, (std::vector<std::string>{"0ﾍﾟｰｼﾞ", "1ﾍﾟｰｼﾞ", "2ﾍﾟｰｼﾞ", "3ﾍﾟｰｼﾞ"}));
  EXPECT_EQ(dialog.Copies, 1);
  EXPECT_EQ(dialog.Pages, TPrintPages::Current);
  EXPECT_EQ(dialog.Sheets, 1);
  EXPECT_EQ(dialog.PageLabel, "印刷ﾍﾟｰｼﾞ (0/1)");
  ASSERT_TRUE(dialog.Preview);
  // The blue frame marks the paper's edge.
  EXPECT_EQ(dialog.Preview->Pixels[0], 0xFF0000FFu);
  EXPECT_TRUE(dialog.Ready);
  // A part higher than wide leaves portrait paper as it is.
  EXPECT_TRUE(printer->turns.empty());
}

TEST_F(PrinterDialog, OnePageASheetTurnsThePaperWithAWidePart) {
  part->Width = 500;
  dialog.FormActivate();
  EXPECT_EQ(printer->turns, std::vector<bool>{true});
  EXPECT_EQ(dialog.PaperWidth, 297);
}

TEST_F(PrinterDialog, ReverseOrderPrintsTheLastSheetFirst) {
  dialog.FormActivate();
  dialog.Pages = TPrintPages::All;
  dialog.PrintType = static_cast<int>(TPrintType::TwoPages);
  dialog.SizeMode = static_cast<int>(TPrintSizeMode::Stretch);
  dialog.Reverse = true;
  dialog.CopiesText = "2";
  dialog.OutputNumEditChange();
  dialog.SheetEvent();
  dialog.UpDateTimerTimer(false);
  ASSERT_EQ(dialog.Sheets, 2);
  ASSERT_TRUE(dialog.PrintBtnClick());
  EXPECT_EQ(printer->title, "lesson");
  EXPECT_EQ(printer->copies, 2);
  EXPECT_TRUE(printer->ended);
  ASSERT_EQ(printer->pages.size(), 2u);
  // Bands of about a million printer pixels: 1000 x 1400 gives two.
  EXPECT_EQ(printer->bandHeight, 700);
  EXPECT_EQ(printer->bandTops, (std::vector<int>{0, 700, 0, 700}));
  // The first sheet sent holds pages 2 and 3: its first band shows page 2.
  EXPECT_EQ(printer->pages[0], std::vector<std::uint32_t>{kColours[2]});
  EXPECT_EQ(printer->pages[1], std::vector<std::uint32_t>{kColours[0]});
  EXPECT_FALSE(IsProgressShown());
}

TEST_F(PrinterDialog, TheBoardKeepsHowItWasPrinted) {
  dialog.FormActivate();
  dialog.Pages = TPrintPages::Range;
  dialog.StartPage = 1, dialog.EndPage = 2;
  dialog.PrintType = static_cast<int>(TPrintType::SixPages);
  dialog.PageNumbers = static_cast<int>(TPageNumberPosition::BottomLeft);
  dialog.LeftText = "12";
  dialog.SpaceEditChange();
  dialog.SheetEvent();
  dialog.FormDeactivate();
  dialog.FormHide();

  TPrinterF again;
  again.Part = part.get();
  again.FormActivate();
  EXPECT_EQ(again.Pages, TPrintPages::Range);
  EXPECT_EQ(again.RangeStart, 1);
  EXPECT_EQ(again.RangeEnd, 2);
  EXPECT_EQ(again.PrintType, static_cast<int>(TPrintType::SixPages));
  EXPECT_EQ(again.PageNumbers, static_cast<int>(TPageNumberPosition::BottomLeft));
  EXPECT_EQ(again.Left, 12);
  EXPECT_EQ(again.Right, 5);
}

TEST_F(PrinterDialog, UnreadableEntriesKeepTheOldMarginAndCopies) {
  dialog.FormActivate();
  dialog.LeftText = "abc";
  dialog.TopText = "9";
  dialog.SpaceEditChange();
  dialog.CopiesText = "";
  dialog.OutputNumEditChange();
  EXPECT_EQ(dialog.Left, 5);
  EXPECT_EQ(dialog.Top, 9);
  EXPECT_EQ(dialog.Copies, 1);
  // An end before the start moves to the start.
  dialog.StartPage = 3, dialog.EndPage = 1;
  dialog.PageComboBoxChange();
  EXPECT_EQ(dialog.EndPage, 3);
  EXPECT_EQ(dialog.Pages, TPrintPages::Range);
}

TEST_F(PrinterDialog, TheTimerWaitsForTheButtonToBeReleased) {
  dialog.FormActivate();
  dialog.Pages = TPrintPages::All;
  dialog.SheetEvent();
  ASSERT_TRUE(dialog.UpdateTimerOn);
  dialog.UpDateTimerTimer(true);
  EXPECT_TRUE(dialog.UpdateTimerOn);
  EXPECT_EQ(dialog.Sheets, 1);
  dialog.UpDateTimerTimer(false);
  EXPECT_FALSE(dialog.UpdateTimerOn);
  EXPECT_EQ(dialog.Sheets, 4);
}

TEST_F(PrinterDialog, WithoutAPrinterNothingIsPrinted) {
  std::unique_ptr<TPrintDevice> noting = InstallPrintDevice(nullptr);
  dialog.FormActivate();
  EXPECT_TRUE(dialog.NoPrinter);
  EXPECT_EQ(dialog.PrinterName, "選択中ﾌﾟﾘﾝﾀなし");
  EXPECT_EQ(dialog.Caption, "印刷 - lesson (選択中ﾌﾟﾘﾝﾀなし)");
  EXPECT_FALSE(dialog.PrintBtnClick());
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "ﾌﾟﾘﾝﾀが選択されていないため印刷出来ません。");
  InstallPrintDevice(std::move(noting));
}

namespace {

// A window that notes, each time it is told of a sheet, the label it would
// show and how many sheets the printer had begun by then; it can also try a
// second print, as a click let through by the progress window would.
class TNotedSheets : public TPrintSheetShown {
 public:
  TNotedSheets(TPrinterF& dialog, const TNotingPrinter& printer) : dialog(dialog), printer(printer) {}
  void SheetShown() override {
    labels.push_back(dialog.PageLabel);
    positions.push_back(dialog.SheetPosition);
    sheetsBegun.push_back(printer.pages.size());
    if (clickPrintAgain) secondPrint = dialog.PrintBtnClick();
  }

  TPrinterF& dialog;
  const TNotingPrinter& printer;
  bool clickPrintAgain = false;
  bool secondPrint = true;
  std::vector<std::string> labels;
  std::vector<int> positions;
  std::vector<std::size_t> sheetsBegun;
};

}  // namespace

TEST_F(PrinterDialog, TheWindowShowsEachSheetsNumberBeforeTheSheetPrints) {
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reverse" : "in order");
    printer->pages.clear();
    TNotedSheets window(dialog, *printer);
    dialog.SheetView = &window;
    dialog.FormActivate();
    dialog.Pages = TPrintPages::All;
    dialog.PrintType = static_cast<int>(TPrintType::OnePage);
    dialog.Reverse = reverse;
    dialog.SheetEvent();
    dialog.UpDateTimerTimer(false);
    ASSERT_EQ(dialog.Sheets, 4);
    ASSERT_TRUE(dialog.PrintBtnClick());
    const std::vector<std::string> inOrder{"印刷ﾍﾟｰｼﾞ (0/4)", "印刷ﾍﾟｰｼﾞ (1/4)", "印刷ﾍﾟｰｼﾞ (2/4)", "印刷ﾍﾟｰｼﾞ (3/4)"};
    EXPECT_EQ(window.labels, reverse ? std::vector<std::string>(inOrder.rbegin(), inOrder.rend()) : inOrder);
    EXPECT_EQ(window.positions, reverse ? (std::vector<int>{3, 2, 1, 0}) : (std::vector<int>{0, 1, 2, 3}));
    // Each sheet's number shows before its bands go out: sheet q's page is begun, nothing drawn on it yet.
    EXPECT_EQ(window.sheetsBegun, (std::vector<std::size_t>{1, 2, 3, 4}));
    dialog.SheetView = nullptr;
  }
}

TEST_F(PrinterDialog, APrintClickWhilePrintingStartsNoSecondJob) {
  TNotedSheets window(dialog, *printer);
  window.clickPrintAgain = true;
  dialog.SheetView = &window;
  dialog.FormActivate();
  dialog.Pages = TPrintPages::All;
  dialog.SheetEvent();
  dialog.UpDateTimerTimer(false);
  ASSERT_TRUE(dialog.PrintBtnClick());
  EXPECT_FALSE(window.secondPrint);
  // One document of four sheets: a second job would have begun a fifth page at least.
  EXPECT_EQ(printer->pages.size(), 4u);
  EXPECT_FALSE(dialog.Printing);
  // Once the job is over, printing is possible again.
  window.clickPrintAgain = false;
  EXPECT_TRUE(dialog.PrintBtnClick());
  dialog.SheetView = nullptr;
}

TEST_F(PrinterDialog, HiddenWhilePrintingTheJobStopsAndThenLetsThePartGo) {
  dialog.FormActivate();
  dialog.Pages = TPrintPages::All;
  dialog.SheetEvent();
  dialog.UpDateTimerTimer(false);
  // The job serves the window's events: the session ends meanwhile and every
  // window is hidden.
  desktop.OnNextPump([this] { dialog.FormHide(); });
  ASSERT_TRUE(dialog.PrintBtnClick());
  EXPECT_TRUE(printer->ended);
  EXPECT_LT(printer->pages.size(), 4u);
  EXPECT_FALSE(dialog.Printing);
  EXPECT_EQ(dialog.Part, nullptr);
  EXPECT_FALSE(dialog.Ready);
}
