#pragma once

#include <memory>
#include <string>

class TImg;

// The printer a print job goes to. The desktop installs the machine's
// printers at start-up; without one installed there is no printer at all.
class TPrintDevice {
 public:
  virtual ~TPrintDevice() = default;
  // The chosen printer's name; empty when there is none.
  virtual std::string Name() = 0;
  // The printable area of the paper, turned as it is now, in millimetres;
  // false when the printer cannot be asked.
  virtual bool PaperSize(int& widthMm, int& heightMm) = 0;
  virtual void SetLandscape(bool landscape) = 0;
  // Chooses the next printer; false when there is no other.
  virtual bool SelectNext() = 0;
  // The printer's own settings, copies in and out; false when cancelled.
  virtual bool Setup(int& copies) = 0;
  // The printable area in printer pixels.
  virtual bool PixelSize(int& width, int& height) = 0;
  // pdfPath: the file the job goes to when the printer writes PDF files and
  // none was chosen in its settings.
  virtual bool BeginDocument(const std::string& title, const std::string& pdfPath, int copies) = 0;
  virtual bool NewPage() = 0;
  // The band stretched over the page's whole width and the rows
  // [top, top + height) of its printable area.
  virtual void DrawBand(const TImg& band, int top, int height) = 0;
  // False when the document could not be finished.
  virtual bool EndDocument() = 0;
  // The PDF file the last finished job went to; empty when it went to a
  // printer.
  virtual std::string WrittenPdf() = 0;
};

// The installed printer, or null.
TPrintDevice* PrintDevice();
// Installs the printer (null: none); answers the one installed before.
std::unique_ptr<TPrintDevice> InstallPrintDevice(std::unique_ptr<TPrintDevice> device);
