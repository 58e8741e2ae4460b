/*
 * Holds the print dialog's logic. FormActivate loads the settings stored on the part, and
 * ReadControls turns the control fields into RangeStart and RangeEnd. AskPaper asks the print
 * device for the paper, FitScale fits that paper into the preview box, and BuildPreview renders a
 * sheet through TSheetRenderer from Job(). Handlers change fields and set UpdateTimerOn, and the
 * timer rebuilds the preview later. PrintBtnClick opens a document on the device and prints each
 * sheet in horizontal bands. FormDeactivate writes the settings back to the part.
 */
#include "ui/panels/PrinterF.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/Messages.h"
#include "media/print/PrintDevice.h"
#include "model/Obj.h"
#include "platform/PlainFileName.h"
#include "ui/panels/CommandDialogHost.h"

namespace {

// Shown as the printer name and in the caption whenever no paper size could be had.
constexpr char kNoPrinterName[] = "選択中ﾌﾟﾘﾝﾀなし";
// The zoom bar's range, in percent.
constexpr int kMinZoom = 5, kMaxZoom = 200;

// The number a text holds, or nothing when it is not a whole number.
bool ReadInt(const std::string& text, int& value) {
  // Blanks are trimmed at both ends, and one leading '+' is allowed. Text that is empty or all
  // blanks fails.
  std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return false;
  std::size_t to = text.find_last_not_of(' ') + 1;
  if (text[from] == '+') ++from;
  int read = 0;
  const auto result = std::from_chars(text.data() + from, text.data() + to, read);
  // from_chars must use up all the remaining text, so "12a" fails, and so does an overflow. On
  // failure value is left as it was.
  if (result.ec != std::errc() || result.ptr != text.data() + to) return false;
  value = read;
  return true;
}

// Where a job printed to a PDF file goes: beside the board's file and named
// after it, or, for a board without a file, in its folder (the data folder)
// named after the board. A file already there is never replaced: the name
// takes the first free number instead.
std::string PdfPathFor(const TObj& part) {
  namespace fs = std::filesystem;
  const fs::path document = CommandDialogHost().DocumentPath();
  fs::path folder = document.parent_path();
  std::string name = document.stem().string();
  // A board without a document path takes its board folder and a name made from the part's name.
  if (document.empty()) {
    folder = part.GetBoardFolder();
    name = PlainFileName(part.Name);
    // This is the fallback when PlainFileName leaves nothing.
    if (name.empty()) name = "print";
  }
  std::error_code error;
  // Errors are collected in error rather than thrown, both here and in the exists checks below.
  if (!folder.empty()) fs::create_directories(folder, error);
  constexpr int kMostTried = 1000;
  fs::path path = folder / (name + ".pdf");
  // Tries "name.pdf", then "name (2).pdf" and so on up to "name (1000).pdf". If all of them exist,
  // the answer is an empty string.
  for (int n = 2; n <= kMostTried && fs::exists(path, error); ++n)
    path = folder / (name + " (" + std::to_string(n) + ").pdf");
  return fs::exists(path, error) ? std::string() : path.string();
}

}  // namespace

TPrinterF::TPrinterF() = default;

void TPrinterF::FormActivate() {
  // Without a part, every field keeps its previous value.
  if (!Part) return;
  Caption = "印刷 - " + Part->Name;
  Cancel = false;
  Sheet = 0;
  PageItems.clear();
  // Page entries are numbered from 0 and line up with page indices.
  for (int page = 0; page < Part->PageCount(); ++page) PageItems.push_back(std::to_string(page) + "ﾍﾟｰｼﾞ");
  const TPrintSettings stored = TPrintSettings::Read(*Part);
  // Stored settings with zero copies count as none stored, so defaults with one copy are used.
  if (stored.Copies != 0) LoadSettings(stored);
  else LoadSettings(TPrintSettings{.Copies = 1});
  // The order matters. ReadControls sets the range, AskPaper uses PrintType to turn the paper,
  // FitScale uses the paper size, and BuildPreview needs all three.
  ReadControls();
  AskPaper(true);
  FitScale();
  // The old picture goes first, so a render that yields nothing leaves no stale preview.
  Preview.reset();
  BuildPreview();
  // PrintBtnClick refuses until this is set.
  Ready = true;
}

void TPrinterF::LoadSettings(const TPrintSettings& settings) {
  Copies = std::max(1, settings.Copies);
  CopiesText = std::to_string(Copies);
  PrintType = static_cast<int>(settings.Type);
  TextSize = settings.TextSizeMm;
  TextSizeText = std::to_string(TextSize);
  PageNumbers = static_cast<int>(settings.Numbers);
  SizeMode = static_cast<int>(settings.SizeMode);
  Left = settings.LeftMm, Right = settings.RightMm, Top = settings.TopMm, Bottom = settings.BottomMm;
  LeftText = std::to_string(Left), RightText = std::to_string(Right);
  TopText = std::to_string(Top), BottomText = std::to_string(Bottom);
  // This reads the last page from PageItems, so PageItems must be filled before LoadSettings is
  // called.
  const int last = std::max(0, static_cast<int>(PageItems.size()) - 1);
  StartPage = 0, EndPage = last;
  // Range doubles as a code: it holds the AllPages or CurrentPage value, or else the first page of
  // a range, with RangeEnd as its last page.
  if (settings.Range == static_cast<int>(TPrintRange::AllPages)) {
    Pages = TPrintPages::All;
  } else if (settings.Range == static_cast<int>(TPrintRange::CurrentPage)) {
    Pages = TPrintPages::Current;
  } else {
    Pages = TPrintPages::Range;
    StartPage = std::clamp(settings.Range, 0, last);
    EndPage = std::clamp(settings.RangeEnd, 0, last);
  }
  Reverse = settings.Reverse;
}

TPrintSettings TPrinterF::CurrentSettings() const {
  TPrintSettings settings;
  settings.Type = static_cast<TPrintType>(PrintType);
  settings.Copies = Copies;
  settings.SizeMode = static_cast<TPrintSizeMode>(SizeMode);
  settings.Reverse = Reverse;
  settings.LeftMm = Left, settings.RightMm = Right, settings.TopMm = Top, settings.BottomMm = Bottom;
  // This encodes the pages the same way LoadSettings decodes them.
  settings.Range = Pages == TPrintPages::All       ? static_cast<int>(TPrintRange::AllPages)
                   : Pages == TPrintPages::Current ? static_cast<int>(TPrintRange::CurrentPage)
                                                   : StartPage;
  settings.RangeEnd = EndPage;
  settings.Numbers = static_cast<TPageNumberPosition>(PageNumbers);
  // The text size is clamped to its full range only when written, while ReadControls lets 0
  // through.
  settings.TextSizeMm = std::clamp(TextSize, TPrintSettings::kMinTextSize, TPrintSettings::kMaxTextSize);
  return settings;
}

void TPrinterF::ReadControls() {
  // Each control index is clamped to the range from 0 to its enum's last value.
  PrintType = std::clamp(PrintType, 0, static_cast<int>(TPrintType::PartList));
  PageNumbers = std::clamp(PageNumbers, 0, static_cast<int>(TPageNumberPosition::TopLeft));
  SizeMode = std::clamp(SizeMode, 0, static_cast<int>(TPrintSizeMode::ScreenTopLeft));
  // Text that is not a whole number reads as size 0.
  if (!ReadInt(TextSizeText, TextSize)) TextSize = 0;
  TextSize = std::clamp(TextSize, 0, TPrintSettings::kMaxTextSize);
  const int last = std::max(0, Part ? Part->PageCount() - 1 : 0);
  StartPage = std::clamp(StartPage, 0, last);
  EndPage = std::clamp(EndPage, 0, last);
  // A reversed range collapses to its start: 4 to 2 becomes 4 to 4.
  if (EndPage < StartPage) EndPage = StartPage;
  switch (Pages) {
    case TPrintPages::All:
      RangeStart = 0, RangeEnd = last;
      break;
    case TPrintPages::Current: {
      // The part's current page is clamped into the valid pages.
      const int current = Part ? std::clamp(static_cast<int>(Part->CurPage), 0, last) : 0;
      RangeStart = RangeEnd = current;
      break;
    }
    case TPrintPages::Range:
      RangeStart = StartPage, RangeEnd = EndPage;
      break;
  }
}

void TPrinterF::AskPaper(bool turnWithPart) {
  TPrintDevice* device = PrintDevice();
  NoPrinter = true;
  // The default paper size stays in place unless the device reports one.
  PaperWidth = 210, PaperHeight = 297;
  if (device && device->PaperSize(PaperWidth, PaperHeight)) {
    NoPrinter = false;
    // One page a sheet: the paper turns with the part.
    if (turnWithPart && Part && PrintType == static_cast<int>(TPrintType::OnePage)) {
      // A square part is neither wide nor tall, so its paper is never turned.
      const bool wide = Part->Width > Part->Height, tall = Part->Height > Part->Width;
      const bool landscape = PaperHeight < PaperWidth;
      if ((wide && !landscape) || (tall && landscape)) {
        device->SetLandscape(wide);
        if (!device->PaperSize(PaperWidth, PaperHeight)) NoPrinter = true, PaperWidth = 210, PaperHeight = 297;
      }
    }
  } else if (device && device->SelectNext()) {
    if (device->PaperSize(PaperWidth, PaperHeight)) NoPrinter = false;
    else PaperWidth = 1, PaperHeight = 1;
  }
  // Sizes of at least 1 mm keep FitScale from dividing by zero.
  PaperWidth = std::max(PaperWidth, 1), PaperHeight = std::max(PaperHeight, 1);
  PrinterName = NoPrinter || !device ? kNoPrinterName : device->Name();
}

void TPrinterF::FitScale() {
  // The preview box's pixel size is converted into millimetres.
  const double areaW = kPreviewBoxWidth * 1000.0 / kScreenDotsPerMetre;
  const double areaH = kPreviewBoxHeight * 1000.0 / kScreenDotsPerMetre;
  // The smaller ratio makes the whole paper fit, and truncating to hundredths turns 1.2345 into
  // 1.23.
  Scale = std::trunc(std::min(areaW / PaperWidth, areaH / PaperHeight) * 100) / 100;
  Scale = std::clamp(Scale, 0.01, 5.0);
  // The zoom bar shows the scale in percent.
  ZoomPosition = static_cast<int>(std::lround(Scale * 100));
}

TSheetJob TPrinterF::Job() const {
  TSheetJob job;
  job.Part = Part;
  job.Type = static_cast<TPrintType>(PrintType);
  job.Numbers = static_cast<TPageNumberPosition>(PageNumbers);
  job.TextSizeMm = TextSize;
  job.SizeMode = static_cast<TPrintSizeMode>(SizeMode);
  job.LeftMm = Left, job.RightMm = Right, job.TopMm = Top, job.BottomMm = Bottom;
  job.RangeStart = RangeStart, job.RangeEnd = RangeEnd;
  job.PaperWidthMm = PaperWidth, job.PaperHeightMm = PaperHeight;
  job.Grid = Grid;
  job.Sheet = Sheet;
  // The job points at this dialog's Cancel flag, so it is valid only while the dialog exists.
  job.Cancel = &Cancel;
  return job;
}

void TPrinterF::ShowLabels() {
  ZoomLabel = "表示倍率 (" + std::to_string(static_cast<int>(std::lround(Scale * 100))) + "%)";
  PageLabel = "印刷ﾍﾟｰｼﾞ (" + std::to_string(Sheet) + "/" + std::to_string(Sheets) + ")";
}

void TPrinterF::BuildPreview() {
  // Building blocks re-entry from handlers that run during a build or a print job.
  if (Building || !Part) return;
  Building = true;
  Caption = "印刷 - " + Part->Name + " (" +
            (NoPrinter ? std::string(kNoPrinterName)
                       : "印刷先 " + PrinterName + " " + std::to_string(PaperWidth) + "x" +
                             std::to_string(PaperHeight) + "mm") +
            ")";
  const TPrintType type = static_cast<TPrintType>(PrintType);
  Grid = SheetGridFor(type, PaperWidth, PaperHeight);
  Sheets = SheetCountFor(type, Grid, RangeEnd - RangeStart + 1, *Part);
  // With zero sheets, Sheet becomes 0.
  Sheet = std::clamp(Sheet, 0, std::max(0, Sheets - 1));
  SheetPosition = Sheet;
  SheetMax = std::max(0, Sheets - 1);
  ShowLabels();
  if (!NoPrinter) AskPaper(false);
  // Screen size is paper millimetres × Scale × 3.78: 210 mm at scale 1 gives 793 pixels.
  PreviewWidth = std::max(1, static_cast<int>(PaperWidth * Scale * 3.78));
  PreviewHeight = std::max(1, static_cast<int>(PaperHeight * Scale * 3.78));
  // Renders band 0 of 1, which is the whole sheet, at preview resolution.
  Preview = renderer_.Render(Job(), kPreviewDotsPerMetre, 0, 1);
  if (Preview) {
    // A blue frame just inside the border marks the paper's edge.
    constexpr std::uint32_t kBlue = 0xFF0000FF;
    TImg& image = *Preview;
    for (int y = 0; y < image.Height; ++y)
      for (int x = 0; x < image.Width; ++x)
        if (x < 3 || y < 3 || x >= image.Width - 3 || y >= image.Height - 3)
          image.Pixels[static_cast<std::size_t>(y) * image.Width + x] = kBlue;
  }
  // The renderer is told to Forget after every preview, after every print run and on hide.
  renderer_.Forget();
  Building = false;
}

void TPrinterF::SheetEvent() {
  if (Building || !Part) return;
  ReadControls();
  // The preview is not built here. The timer builds it once UpdateTimerOn is set.
  UpdateTimerOn = true;
}

void TPrinterF::PageComboBoxChange() {
  // Picking a page in the combo switches printing to a page range.
  Pages = TPrintPages::Range;
  SheetEvent();
}

void TPrinterF::SpaceEditChange() {
  // Each value is paired with its text by index. A text that is no whole number leaves its margin
  // as it was.
  int* values[] = {&Left, &Top, &Right, &Bottom};
  const std::string* texts[] = {&LeftText, &TopText, &RightText, &BottomText};
  for (int i = 0; i < 4; ++i) {
    int value = 0;
    if (ReadInt(*texts[i], value))
      *values[i] = std::clamp(value, TPrintSettings::kMinMargin, TPrintSettings::kMaxMargin);
  }
  UpdateTimerOn = true;
}

void TPrinterF::OutputNumEditChange() {
  int value = 0;
  // Copies do not change the sheets, so no preview is scheduled.
  if (ReadInt(CopiesText, value)) Copies = std::clamp(value, 1, TPrintSettings::kMaxCopies);
}

void TPrinterF::PageScrollBarChange(int position) {
  Sheet = std::max(0, position);
  UpdateTimerOn = true;
}

void TPrinterF::ZoomScrollBarChange(int position) {
  // Example: 300 becomes 200 and scale 2.0. Only the preview's screen size follows, and the
  // picture is not rendered again.
  ZoomPosition = std::clamp(position, kMinZoom, kMaxZoom);
  Scale = ZoomPosition / 100.0;
  ShowLabels();
  PreviewWidth = std::max(1, static_cast<int>(PaperWidth * Scale * 3.78));
  PreviewHeight = std::max(1, static_cast<int>(PaperHeight * Scale * 3.78));
}

void TPrinterF::UpDateTimerTimer(bool leftButtonDown) {
  // While the left button is held, UpdateTimerOn stays set, so a later tick builds the preview.
  if (Building || leftButtonDown) return;
  UpdateTimerOn = false;
  BuildPreview();
}

void TPrinterF::PrinterSetupBtnClick() {
  TPrintDevice* device = PrintDevice();
  if (!device) return;
  NoPrinter = false;
  int copies = Copies;
  // Setup may change the number of copies, and the paper is asked again afterwards.
  if (device->Setup(copies)) Copies = std::clamp(copies, 1, TPrintSettings::kMaxCopies);
  CopiesText = std::to_string(Copies);
  if (!device->PaperSize(PaperWidth, PaperHeight)) NoPrinter = true, PaperWidth = 210, PaperHeight = 297;
  PaperWidth = std::max(PaperWidth, 1), PaperHeight = std::max(PaperHeight, 1);
  PrinterName = NoPrinter ? kNoPrinterName : device->Name();
  FitScale();
  BuildPreview();
}

void TPrinterF::SetDefaultButtonClick() {
  const int last = std::max(0, static_cast<int>(PageItems.size()) - 1);
  LoadSettings(TPrintSettings{.Copies = 1});
  StartPage = 0, EndPage = last;
  FitScale();
  // Goes back to the first sheet, then reads the controls and schedules a preview.
  Sheet = 0;
  SheetEvent();
}

bool TPrinterF::PrintBtnClick() {
  // Printing blocks a second job while one is running.
  if (!Ready || !Part || Printing) return false;
  TPrintDevice* device = PrintDevice();
  int width = 0, height = 0;
  if (NoPrinter || !device || !device->PixelSize(width, height) || width <= 0 || height <= 0) {
    ShowInfoMessage("ﾌﾟﾘﾝﾀが選択されていないため印刷出来ません。");
    return false;
  }
  // Bands of about a million printer pixels each.
  const int bands = static_cast<int>(static_cast<double>(width) * height / (1 << 20) + 1);
  if (!device->BeginDocument(Part->Name, PdfPathFor(*Part), Copies)) {
    ShowErrorMessage("印刷を開始できませんでした。");
    return false;
  }
  Printing = true;
  HiddenWhilePrinting = false;
  SetProgressTitle("印刷", true);
  UpdateProgress("", 0);
  // The band height is rounded up so the bands cover every row: (7016 + 33) / 34 = 207.
  PrintSheets(bands, (height + bands - 1) / bands);
  // The document is ended even after a cancel.
  const bool finished = device->EndDocument();
  EndProgress(true);
  Printing = false;
  Part->SetChangeFlags(Part->ChangeFlags | kChangedContent);
  // Completes a hide that arrived during the job, which releases the part.
  if (HiddenWhilePrinting) FormHide();
  if (!finished) {
    ShowErrorMessage("印刷できませんでした。");
  } else if (const std::string pdf = device->WrittenPdf(); !pdf.empty()) {
    // Without a printer the sheets went to a file: the user must learn where.
    ShowInfoMessage("PDFﾌｧｲﾙに印刷しました。\r" + pdf);
  }
  // True even when printing failed, so the dialog closes.
  return true;
}

void TPrinterF::PrintSheets(int bands, int bandHeight) {
  // PrintBtnClick has already checked that PrintDevice is not null.
  TPrintDevice& device = *PrintDevice();
  std::unique_ptr<TImg> band;
  for (int q = 0; q < Sheets && !Cancel; ++q) {
    // In reverse, 3 sheets print in the order 2, 1, 0.
    Sheet = Reverse ? Sheets - 1 - q : q;
    // Building is set while the window is told of the sheet, so handlers fired by that call return
    // early.
    Building = true;
    SheetPosition = Sheet;
    ShowLabels();
    if (SheetView) SheetView->SheetShown();
    Building = false;
    UpdateProgress("印刷中 Page (" + std::to_string(q + 1) + "/" + std::to_string(Sheets) + ")", 0);
    for (int i = 0; i < bands && !Cancel; ++i) {
      // The previous band's image is handed back to the renderer.
      band = renderer_.Render(Job(), kPrinterDotsPerMetre, i, bands, std::move(band));
      if (band) device.DrawBand(*band, i * bandHeight, bandHeight);
      // Progress for 34 bands goes from 2 × 100 / 36 = 5 % to 3500 / 36 = 97 %. An answer of true
      // means the user asked to cancel.
      if (UpdateProgress("印刷中 Page (" + std::to_string(q + 1) + "/" + std::to_string(Sheets) + ")",
                         (i + 2) * 100 / (bands + 2)))
        Cancel = true;
    }
    // A new page comes only between sheets.
    if (q + 1 < Sheets && !Cancel) device.NewPage();
  }
  renderer_.Forget();
}

void TPrinterF::CancelBtnClick() { Cancel = true; }

void TPrinterF::FormDeactivate() {
  // The settings are stored on the part, so the next activation finds them.
  if (Part) CurrentSettings().Write(*Part);
}

void TPrinterF::FormHide() {
  // During a job, hiding only cancels it. PrintBtnClick finishes the hide once the job ends.
  if (Printing) {
    Cancel = true;
    HiddenWhilePrinting = true;
    return;
  }
  Part = nullptr;
  Preview.reset();
  PreviewWidth = PreviewHeight = 10;
  renderer_.Forget();
  Building = Ready = false;
}
