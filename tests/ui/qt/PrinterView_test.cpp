// The print dialog's window while a job prints: the sheet's number is painted
// as each sheet goes out, and closing the window only cancels the job.

#include "ui/panels/qt/PrinterView.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "media/print/PrintDevice.h"
#include "media/print/PrintSettings.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "platform/ModalResult.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "ui/PictureBoard.h"
#include "ui/panels/PrinterF.h"

namespace {

// A printer that counts its sheets and calls back at each sheet's first band.
class TSheetPrinter : public TPrintDevice {
 public:
  // The fake reports a fixed name, paper size and pixel size, accepts setup, and offers no further
  // device through SelectNext, so the view always prints to this one printer.
  std::string Name() override { return "Sheets"; }
  bool PaperSize(int& w, int& h) override {
    w = 210, h = 297;
    return true;
  }
  void SetLandscape(bool) override {}
  bool SelectNext() override { return false; }
  bool Setup(int&) override { return true; }
  // These 200 x 280 pixels are the sheet the view lays its bands out on, separate from the 210 x
  // 297 that PaperSize reports.
  bool PixelSize(int& w, int& h) override {
    w = 200, h = 280;
    return true;
  }
  // Starting at 1 counts the first sheet as begun before any NewPage call, so `sheets` always
  // holds the number of the sheet being drawn. For three pages: BeginDocument gives 1, then two
  // NewPage calls give 2 and 3.
  bool BeginDocument(const std::string&, const std::string&, int) override {
    sheets = 1;
    return true;
  }
  bool NewPage() override {
    ++sheets;
    return true;
  }
  // Only the band at top 0 fires the callback, so it runs once per sheet with that sheet's number;
  // an empty `firstBand` is skipped.
  void DrawBand(const TImg&, int top, int) override {
    if (top == 0 && firstBand) firstBand(sheets);
  }
  bool EndDocument() override { return true; }
  // No PDF is produced, so the view gets an empty string back.
  std::string WrittenPdf() override { return {}; }

  // Stays 0 until a document begins; the cancel test reads it to see how many sheets were started.
  int sheets = 0;
  std::function<void(int)> firstBand;
};

// Notes the text a label had each time it was painted.
class TPaintedTexts : public QObject {
 public:
  // Returning false lets the paint go on, so the label still draws; the cast is valid only because
  // the filter is installed on a QLabel alone.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) texts.push_back(static_cast<QLabel*>(watched)->text().toStdString());
    return false;
  }
  std::vector<std::string> texts;
};

class PrinterView : public ::testing::Test {
 protected:
  // The three colour entries give the board three pages, which is why the first test expects three
  // sheets.
  PrinterView() {
    RegisterPartKinds();
    part = PictureBoard("lesson", {0xFF204060u, 0xFF204060u, 0xFF204060u}, 300, 400);
    // One copy of all pages, so the sheet count equals the page count; Range is stored as a plain
    // integer, hence the cast.
    TPrintSettings{.Copies = 1, .Range = static_cast<std::int32_t>(TPrintRange::AllPages)}.Write(*part);
    auto device = std::make_unique<TSheetPrinter>();
    // The raw pointer stays usable while the device is installed; the destructor reinstalls the
    // previous device, and the returned sheet printer is discarded at that point.
    printer = device.get();
    previous = InstallPrintDevice(std::move(device));
    form.Part = part.get();
  }
  ~PrinterView() override { InstallPrintDevice(std::move(previous)); }

  // Matches on a prefix because the label also carries a count such as "(0/3)". It returns the
  // first match in findChildren order, or nullptr when nothing matches.
  template <class Widget>
  static Widget* FindStartingWith(QWidget& view, const char* text) {
    for (Widget* widget : view.findChildren<Widget*>())
      if (widget->text().startsWith(QString::fromUtf8(text))) return widget;
    return nullptr;
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  std::unique_ptr<TObj> part;
  TSheetPrinter* printer = nullptr;
  std::unique_ptr<TPrintDevice> previous;
  TPrinterF form;
};

}  // namespace

// Each sheet's first band reads the last text the label painted, so the list shows which count the
// user could see when that sheet went out: 0/3 before sheet 1, 1/3 before sheet 2, and so on.
TEST_F(PrinterView, EachSheetsNumberIsPaintedBeforeItsBandsGoOut) {
  TPrinterView view(form, nullptr);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The view works out the sheet count from the part when it is shown, before anything is printed.
  ASSERT_EQ(form.Sheets, 3);
  QLabel* label = FindStartingWith<QLabel>(view, "印刷ﾍﾟｰｼﾞ");
  ASSERT_TRUE(label);
  TPaintedTexts painted;
  label->installEventFilter(&painted);
  std::vector<std::string> shownAtSheet;
  // An empty string is recorded if the label had not painted since the filter went in.
  printer->firstBand = [&](int) { shownAtSheet.push_back(painted.texts.empty() ? "" : painted.texts.back()); };
  QPushButton* print = FindStartingWith<QPushButton>(view, "印刷");
  ASSERT_TRUE(print);
  // The whole job runs inside the click, so the checks below see the finished result.
  print->click();
  EXPECT_EQ(shownAtSheet, (std::vector<std::string>{"印刷ﾍﾟｰｼﾞ (0/3)", "印刷ﾍﾟｰｼﾞ (1/3)", "印刷ﾍﾟｰｼﾞ (2/3)"}));
  EXPECT_EQ(view.result(), kModalOk);
}

TEST_F(PrinterView, ClosingWhilePrintingCancelsTheRestAndKeepsThePart) {
  TPrinterView view(form, nullptr);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Closing from inside sheet 1's first band stands for the user closing the window while that
  // sheet prints.
  printer->firstBand = [&](int) { view.reject(); };
  // Cleared so that the check below can see only what this print sets.
  part->ChangeFlags = 0;
  QPushButton* print = FindStartingWith<QPushButton>(view, "印刷");
  ASSERT_TRUE(print);
  print->click();
  // The first sheet's job ends there; the part took the printed mark.
  EXPECT_EQ(printer->sheets, 1);
  EXPECT_TRUE(form.Cancel);
  EXPECT_TRUE(part->ChangeFlags & kChangedContent);
  // The reject did not become a Cancel result: closing only stopped the job, and the view still
  // ended as OK.
  EXPECT_EQ(view.result(), kModalOk);
}
