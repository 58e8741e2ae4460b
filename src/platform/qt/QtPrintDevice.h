#pragma once

#include <QPainter>
#include <QPrinter>
#include <memory>
#include <string>

#include "media/print/PrintDevice.h"

// The machine's printers through Qt. Where the desktop has no printer at all
// the job goes to a PDF file, written beside its final name and put in place
// only when the document is complete.
class TQtPrintDevice : public TPrintDevice {
 public:
  // pdfPath: where a job goes when there is no printer; empty: the user's
  // documents folder, named after the job.
  explicit TQtPrintDevice(std::string pdfPath = {});
  ~TQtPrintDevice() override;

  std::string Name() override;
  bool PaperSize(int& widthMm, int& heightMm) override;
  void SetLandscape(bool landscape) override;
  bool SelectNext() override;
  bool Setup(int& copies) override;
  bool PixelSize(int& width, int& height) override;
  bool BeginDocument(const std::string& title, int copies) override;
  bool NewPage() override;
  void DrawBand(const TImg& band, int top, int height) override;
  bool EndDocument() override;

  // The PDF file the last job went to (empty when it went to a printer).
  const std::string& PdfPath() const { return pdfPath_; }

 private:
  // The printer chosen, the first one asked for when none is yet.
  QPrinter& Printer();
  bool ToPdf();
  void ChoosePrinter(int index);

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::string fixedPdfPath_;
  std::string pdfPath_;
  std::string partPath_;
  int printerIndex_ = 0;
};

// Installs the machine's printers for the program.
void InstallQtPrintDevice();
