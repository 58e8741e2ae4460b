#include "platform/qt/QtPrintDevice.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/Img.h"

namespace fs = std::filesystem;

namespace {

// A PDF needs no more than the sheets are drawn at.
constexpr int kPdfDotsPerInch = 192;

constexpr std::uint32_t kPaperWhite = 0xFFFFFFFFu;

// The box of a picture's pixels that are not white; right and bottom
// exclusive.
struct TInkBox {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
};

bool RowIsWhite(const std::uint32_t* row, int width) {
  return std::all_of(row, row + width, [](std::uint32_t p) { return p == kPaperWhite; });
}

TInkBox InkBox(const TImg& picture) {
  TInkBox box;
  const int w = picture.Width, h = picture.Height;
  const auto row = [&](int y) { return picture.Pixels + static_cast<std::size_t>(y) * w; };
  while (box.Top < h && RowIsWhite(row(box.Top), w)) ++box.Top;
  if (box.Top == h) return box;
  box.Bottom = h;
  while (RowIsWhite(row(box.Bottom - 1), w)) --box.Bottom;
  box.Left = w, box.Right = 0;
  for (int y = box.Top; y < box.Bottom; ++y) {
    const std::uint32_t* pixels = row(y);
    int left = 0;
    while (left < box.Left && pixels[left] == kPaperWhite) ++left;
    box.Left = left;
    int right = w;
    while (right > box.Right && pixels[right - 1] == kPaperWhite) --right;
    box.Right = right;
  }
  return box;
}

}  // namespace

// The desktop's printers are asked for when a job first needs one: asking
// loads the print system's libraries and talks to its server, which a board
// starting up has no use for.
TQtPrintDevice::TQtPrintDevice(bool pdfOnly) : pdfOnly_(pdfOnly) {}

TQtPrintDevice::~TQtPrintDevice() {
  if (painter_) painter_->end();
  std::error_code error;
  if (!partPath_.empty()) fs::remove(partPath_, error);
}

QPrinter& TQtPrintDevice::Printer() {
  if (!printer_) ChoosePrinter(0);
  return *printer_;
}

bool TQtPrintDevice::ToPdf() { return Printer().outputFormat() == QPrinter::PdfFormat; }

void TQtPrintDevice::ChoosePrinter(int index) {
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.isEmpty() || pdfOnly_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setResolution(kPdfDotsPerInch);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printerIndex_ = 0;
    return;
  }
  printerIndex_ = index % printers.size();
  printer_ = std::make_unique<QPrinter>(printers[printerIndex_], QPrinter::HighResolution);
}

std::string TQtPrintDevice::Name() {
  if (!ToPdf()) return Printer().printerName().toStdString();
  const QString chosen = Printer().outputFileName();
  return chosen.isEmpty() ? "PDF" : "PDF " + chosen.toStdString();
}

bool TQtPrintDevice::PaperSize(int& widthMm, int& heightMm) {
  const QRectF area = Printer().pageLayout().paintRect(QPageLayout::Millimeter);
  if (area.width() <= 0 || area.height() <= 0) return false;
  widthMm = static_cast<int>(area.width()), heightMm = static_cast<int>(area.height());
  return true;
}

void TQtPrintDevice::SetLandscape(bool landscape) {
  Printer().setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool TQtPrintDevice::SelectNext() {
  const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
  if (printers.size() < 2 || ToPdf()) return false;
  ChoosePrinter(printerIndex_ + 1);
  return true;
}

bool TQtPrintDevice::Setup(int& copies) {
  Printer().setCopyCount(copies);
  QPrintDialog dialog(&Printer());
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return false;
  copies = Printer().copyCount();
  return true;
}

bool TQtPrintDevice::PixelSize(int& width, int& height) {
  const QRect area = Printer().pageLayout().paintRectPixels(Printer().resolution());
  width = area.width(), height = area.height();
  return width > 0 && height > 0;
}

bool TQtPrintDevice::BeginDocument(const std::string& title, const std::string& pdfPath, int copies) {
  Printer().setDocName(QString::fromStdString(title));
  Printer().setCopyCount(copies);
  pdfPath_.clear(), partPath_.clear(), writtenPdf_.clear();
  if (ToPdf()) {
    // A PDF chosen in the printer's own dialog (which asked before replacing
    // it) keeps its name; else the caller's.
    const QString chosen = Printer().outputFileName();
    pdfPath_ = !chosen.isEmpty() ? chosen.toStdString() : pdfPath;
    if (pdfPath_.empty()) return false;
    partPath_ = pdfPath_ + ".part";
    Printer().setOutputFileName(QString::fromStdString(partPath_));
  }
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(&Printer())) {
    painter_.reset();
    return false;
  }
  return true;
}

bool TQtPrintDevice::NewPage() { return painter_ && Printer().newPage(); }

void TQtPrintDevice::DrawBand(const TImg& band, int top, int height) {
  if (!painter_ || !band.HasPixels() || band.Width <= 0 || band.Height <= 0) return;
  // Paper is white: only the box of the band's other pixels is sent, and a
  // white band not at all. The printer or the PDF compresses every pixel it
  // is given, and a sheet's margins and the room around its pages are most
  // of it.
  const TInkBox ink = InkBox(band);
  if (ink.Empty()) return;
  const QRect area = Printer().pageLayout().paintRectPixels(Printer().resolution());
  const double sx = static_cast<double>(area.width()) / band.Width;
  const double sy = static_cast<double>(height) / band.Height;
  const QRectF target(ink.Left * sx, top + ink.Top * sy, (ink.Right - ink.Left) * sx, (ink.Bottom - ink.Top) * sy);
  // The sheet's pixels are opaque; read in place as such, the image is
  // neither copied nor searched for transparency on its way out.
  const std::size_t stride = static_cast<std::size_t>(band.Width) * sizeof(std::uint32_t);
  const uchar* first = reinterpret_cast<const uchar*>(band.Pixels + static_cast<std::size_t>(ink.Top) * band.Width + ink.Left);
  const QImage inked(first, ink.Right - ink.Left, ink.Bottom - ink.Top, static_cast<qsizetype>(stride),
                     QImage::Format_RGB32);
  painter_->drawImage(target, inked);
}

bool TQtPrintDevice::EndDocument() {
  if (!painter_) return false;
  const bool ended = painter_->end();
  painter_.reset();
  if (partPath_.empty()) return ended;
  std::error_code error;
  if (ended) fs::rename(partPath_, pdfPath_, error);
  if (!ended || error) fs::remove(partPath_, error);
  partPath_.clear();
  // The next job is named afresh: it must not replace this one unasked.
  Printer().setOutputFileName(QString());
  if (ended && !error) writtenPdf_ = pdfPath_;
  return ended && !error;
}

void InstallQtPrintDevice() { InstallPrintDevice(std::make_unique<TQtPrintDevice>()); }
