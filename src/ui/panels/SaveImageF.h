#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/panels/ExportCopyHold.h"
#include "ui/panels/ExportSettings.h"
#include "ui/panels/Panel.h"

class TImg;
class TObj;

// The picture kinds of the image panel, as the board's export settings
// store them (bits 0-3 of the settings word).
enum class TImageExportKind : std::uint8_t { Bmp = 0, Icon = 1, Jpeg = 2, StillGif = 5, Png = 6 };

// The movie kinds of the movie panel (bits 28-31 of the settings word).
enum class TMovieExportKind : std::uint8_t { Movie = 0, Record = 1, AnimatedGif = 2 };

// The movie panel's page range (bits 22-23 of the settings word).
enum class TExportPageRange : std::uint8_t { All = 0, Shown = 1, Range = 2 };

// The dialog that saves a board or one part as picture files: the current
// page or every page, numbered, with an optional grey mask beside each.
//
// The controls are plain fields: the view shows them, writes the user's
// choices back and calls the handlers.
class TSaveImageF : public TPanel {
 public:
  TSaveImageF();
  ~TSaveImageF() override;

  void FormShow();
  void FormClose();
  // Enables the controls that the chosen kind uses, then UpdateCaption.
  void FileTypeRBtnClick();
  // Item of a size list: fills both panels' width and height fields.
  void SizeSelectCBoxClick(int item);
  void SetDefaultBtnClick();
  void OKBtnClick();
  void UpdateCaption();
  void StoreSettings();

  // Marks every record, sound and MIDI part of the subtree hidden that is
  // not hidden already, and lists it so that the export can show it again.
  static void HideMediaParts(TObj* part, std::vector<TObj*>& list);
  // The file base of page `page` when every page is written: a trailing
  // "_" and digits are cut once, then "_%03d" is added.
  static std::string PageBase(const std::string& fileName, int page);
  // The size list for a subject of width x height: the three fixed items and
  // four 4:3-relative sizes.
  static std::vector<std::string> SizeItemsFor(int width, int height);

  // Writes the subject as a GIF file (".gif" added to a name without
  // extension): a still picture of the shown page, or its pages played
  // offline from time 0 with a frame on each change. The target is replaced
  // only by a complete file; false when it could not be written. A cancel
  // ends the animation early, complete, and sets ExportFailed.
  bool SaveAnimatedGif(const std::string& fileName, bool animated, int width, int height);
  // Signature, screen descriptor, global colour table and, for an animation
  // not shown only once, the loop extension.
  static std::vector<std::uint8_t> GifHeader(const std::uint8_t* palette, int paletteSize, int width, int height,
                                             bool animated, std::uint16_t loops);
  // Semi-transparent pixels become clear or stay by an ordered pattern, as
  // a GIF pixel is either.
  static void DitherAlpha(TImg& picture);
  // The loop box's text as the file's loop count: its leading number.
  static std::uint16_t LoopCountOf(const std::string& text);
  // The movie panel's OK.
  void OKBtn2Click();
  // Hands the owned copy to the run engine to delete when it may.
  void ReleaseCopy();

  bool MoviePanel = false;
  std::string FileName;
  TObj* Subject = nullptr;
  TObj* OwnedCopy = nullptr;
  bool LongJpegExtension = false;
  bool Saved = false;
  bool ExportFailed = false;
  std::string Caption;

  // ---- The image panel ----
  TImageExportKind ImageKind = TImageExportKind::StillGif;
  std::string SaveSizeW, SaveSizeH;
  std::vector<std::string> SizeItems;
  int SizeIndex = 0;
  bool GifTransparent = false;
  bool PngTransparent = true;
  bool AllPages = false;
  bool ImageAndMask = false;
  int CompPosition = 0;  // 0 "高品質" .. 10 "高圧縮"
  bool HideMedia = true;
  bool OpenAfterSave = true;

  // ---- The movie panel's choices the settings word carries ----
  TMovieExportKind MovieKind = TMovieExportKind::Movie;
  std::string SaveSizeW2, SaveSizeH2;
  int SizeIndex2 = -1;
  bool GifTransparent2 = false;
  bool OpenAfterSave2 = true;
  int Fps = 10;
  std::string LoopCount = "0 (連続)";
  TExportPageRange PageRange = TExportPageRange::All;
  std::string StartPageNo = "0", EndPageNo = "0";

  // ---- Enabling (FileTypeRBtnClick) ----
  bool AllPagesEnabled = false;
  bool CompEnabled = false;
  bool GifTransparentEnabled = false;
  bool PngTransparentEnabled = false;
  bool ImageAndMaskEnabled = false;
  bool SizeEnabled = true;

 private:
  // What both OK handlers share: the settings stored, the chosen name cut to
  // its stem, the size typed (or else the subject's), the folder opened after
  // a good export unless write turned that off, and the subject given back
  // to the caller. write answers false on failure.
  void RunExport(const std::string& sizeW, const std::string& sizeH, bool openFolder,
                 const std::function<bool(int width, int height, bool& openFolder)>& write);
  // Shows the progress, then makes the subject an export draws: when copy, a
  // copy of it keeping pages first to last; its part animation stopped while
  // a board runs.
  void PrepareSubject(bool copy, int first, int last);
  // The image panel's pictures and the movie panel's file; false on failure.
  bool WriteImages(int width, int height);
  bool WriteMovie(int width, int height, bool& openFolder);
  // Writes one page (and its mask, or removes a stale one); false on failure.
  bool WritePage(TImg& picture, const std::string& base, int page, std::uint32_t background, int quality,
                 bool masks);

  TExportCopyHold CopyHold;
};
