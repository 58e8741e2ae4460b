#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardConfig.h"
#include "core/Img.h"

class TObj;
class TVFile;

// The board interaction engine. One instance for the whole process
// (`TmExeDM`, null while none exists). The board configuration's fields are
// the engine's own (BoardConfig).
class TTmExeDM : public BoardConfig {
 public:
  TTmExeDM();
  ~TTmExeDM();
  TTmExeDM(const TTmExeDM&) = delete;
  TTmExeDM& operator=(const TTmExeDM&) = delete;

  // ---- Board configuration and settings files (TmExeDMConfig.cpp) ----

  // At attach: reads the board's configuration stream, or makes one from the
  // current settings file and the defaults and stores it; then makes the
  // configured start tool current.
  void LoadBoardConfig(TVFile& boardStream);
  // Reads the byte format from the stream's position. A count out of range
  // stops the read (false); what was read before it is kept.
  bool ReadBoardConfig(TVFile& stream);
  // Writes the byte format at the stream's position; 0.
  int WriteBoardConfig(TVFile& stream);
  // kind -1 keeps the current settings path; 0, 1, 2 make the standard,
  // simple-mode or hints-shown settings file current.
  void ResetBoardConfig(bool takeMonitorSize, int kind);
  // path: "" / "*" / "*2" for the standard files, or a file. False (with the
  // message) when the file could not be written; the old file stays.
  bool SaveSettingsFile(const std::string& path);
  // path: "" or a missing file for the standard file. Without full, the board
  // size, monitors and window rectangle keep their values.
  void LoadSettingsFile(const std::string& path, bool full);
  int ReadStartMode(const std::string& path);
  void WriteStartMode(const std::string& path, int mode);
  // The standard settings file of a kind (0-2) in the data folder.
  static std::string StandardSettingsPath(int kind);

  // Tool-button code of the current tool: 3 the cutter, 5 the eraser, 6-10 pens.
  std::uint8_t CurrentTool = 5;
  std::uint8_t PreviousTool = 5;
  std::uint8_t LastPenSlot = 6;
  // The settings dialog changed a setting since the configuration was loaded.
  std::uint8_t SettingsModified = 0;
  // A detached text part whose attributes new text parts take, with the
  // contents of its text and effect streams as stored in the configuration.
  std::unique_ptr<TObj> TextTemplatePart;
  std::vector<std::uint8_t> TextTemplateStream;
  std::vector<std::uint8_t> TextTemplateEffect;

  // ---- Board image and drawing layers read by renderings (TmExeDMLayers.cpp) ----

  // Composes the drawing layer of a page of the engine's board (-1: its
  // current page) over image, scaled to the image's size.
  void ComposeDrawData(TImg& image, int page);
  // Composes the drawing of the board's current page over image, whose bounds
  // are board coordinates centred on the board (nearest layer pixel).
  void ComposeDrawDataIntoRegion(TImg& image);

  // The board root the engine shows and whose drawing layers it holds.
  TObj* BoardPart = nullptr;
  // The rendered board onto which the engine composes its overlays.
  std::unique_ptr<TImg> FrontImage;
  // Set while the engine renders its own page image: renderings then add
  // neither the desktop nor the drawing layer themselves.
  bool OffscreenRender = false;

 private:
  void MakeTextTemplatePart(bool fresh);
};

extern TTmExeDM* TmExeDM;
