#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "media/print/PrintSettings.h"
#include "media/print/PrintSheet.h"
#include "ui/panels/Panel.h"

class TObj;

// What the dialog's window does while a print job runs: the job gives the
// event loop no chance to paint, so the window shows each sheet's number at
// once when told.
class TPrintSheetShown {
 public:
  virtual ~TPrintSheetShown() = default;
  // PageLabel and SheetPosition now name the sheet being printed.
  virtual void SheetShown() = 0;
};

// Which pages of the part the dialog prints.
enum class TPrintPages : std::uint8_t { All, Current, Range };

// The print dialog: several pages to a sheet, a page list or a part list,
// with a live preview. The board keeps its settings, so it is printed the
// same way next time.
//
// The controls are plain fields: the view shows them, writes the user's
// entries back and calls the handlers.
class TPrinterF : public TPanel {
 public:
  // The preview box's client size in screen pixels.
  static constexpr int kPreviewBoxWidth = 460;
  static constexpr int kPreviewBoxHeight = 420;

  TPrinterF();

  void FormActivate();
  void FormDeactivate();
  void FormHide();
  // A setting changed: it is read, and the preview follows on the timer.
  void SheetEvent();
  void PageComboBoxChange();
  void SpaceEditChange();
  void OutputNumEditChange();
  void PageScrollBarChange(int position);
  void ZoomScrollBarChange(int position);
  // The 250 ms timer: builds the preview once no build runs and the left
  // button is up.
  void UpDateTimerTimer(bool leftButtonDown);
  void PrinterSetupBtnClick();
  void SetDefaultButtonClick();
  // Prints every sheet; true when the dialog is to close.
  bool PrintBtnClick();
  void CancelBtnClick();
  void BuildPreview();

  // What the user asked for, read from the fields.
  TSheetJob Job() const;

  TObj* Part = nullptr;
  std::string Caption;
  // The window, told of each sheet as it is printed; none without one.
  TPrintSheetShown* SheetView = nullptr;

  // ---- Controls ----
  int PrintType = 0;
  int PageNumbers = 0;
  std::string TextSizeText = "8";
  int SizeMode = 0;
  TPrintPages Pages = TPrintPages::Current;
  std::vector<std::string> PageItems;
  int StartPage = 0, EndPage = 0;
  bool Reverse = false;
  std::string LeftText = "5", TopText = "5", RightText = "5", BottomText = "5";
  std::string CopiesText = "1";
  std::string PrinterName;
  int ZoomPosition = 100;
  int SheetPosition = 0;
  int SheetMax = 0;
  std::string ZoomLabel, PageLabel;
  bool UpdateTimerOn = false;
  // The preview picture, and its size on screen.
  std::unique_ptr<TImg> Preview;
  int PreviewWidth = 10, PreviewHeight = 10;

  // ---- State ----
  int TextSize = 8;
  int Copies = 1;
  int Left = 5, Right = 5, Top = 5, Bottom = 5;
  int RangeStart = 0, RangeEnd = 0;
  int PaperWidth = 210, PaperHeight = 297;
  bool NoPrinter = true;
  double Scale = 1;
  TSheetGrid Grid;
  int Sheets = 0;
  int Sheet = 0;
  bool Building = false;
  bool Ready = false;
  bool Cancel = false;
  // A job runs: a click the progress window lets through must not start
  // another one inside it.
  bool Printing = false;
  // The window was hidden while a job ran (the session ending): the job
  // stopped, and the part is let go once it is over.
  bool HiddenWhilePrinting = false;

 private:
  void LoadSettings(const TPrintSettings& settings);
  TPrintSettings CurrentSettings() const;
  void ReadControls();
  void AskPaper(bool turnWithPart);
  void FitScale();
  void ShowLabels();
  void PrintSheets(int bands, int bandHeight);

  TSheetRenderer renderer_;
};
