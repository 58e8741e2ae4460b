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
  // pdfOnly: jobs go to PDF files even where the desktop has printers.
  explicit TQtPrintDevice(bool pdfOnly = false);
  ~TQtPrintDevice() override;

  std::string Name() override;
  bool PaperSize(int& widthMm, int& heightMm) override;
  void SetLandscape(bool landscape) override;
  bool SelectNext() override;
  bool Setup(int& copies) override;
  bool PixelSize(int& width, int& height) override;
  bool BeginDocument(const std::string& title, const std::string& pdfPath, int copies) override;
  bool NewPage() override;
  void DrawBand(const TImg& band, int top, int height) override;
  bool EndDocument() override;
  std::string WrittenPdf() override { return writtenPdf_; }

 private:
  // The printer chosen, the first one asked for when none is yet.
  QPrinter& Printer();
  bool ToPdf();
  void ChoosePrinter(int index);

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  bool pdfOnly_;
  std::string pdfPath_;
  std::string writtenPdf_;
  std::string partPath_;
  int printerIndex_ = 0;
};

// Installs the machine's printers for the program.
void InstallQtPrintDevice();
