#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/export/AviPlan.h"
#include "media/export/MovieWriter.h"
#include "ui/panels/ExportCopyHold.h"
#include "ui/panels/ExportSettings.h"
#include "ui/panels/Panel.h"

class TObj;

// The choice of how the frames are coded, offered when the AVI dialog's
// option box is checked.
class TAviCompressF : public TPanel {
 public:
  static const std::vector<std::string>& Names();
  int Index = 0;  // into Names(), as TMovieVideoCodec
};

// The dialog that writes a board or a part as AVI movie files: the subject
// played offline from time 0, its pictures and its sound pulled by the
// writer, optionally cut into numbered files at page ends.
class TSaveAVIF : public TPanel {
 public:
  static const std::vector<std::string>& SizeItems();

  void FormShow();
  void FormClose();
  void SizeSelectCBoxClick(int item);
  void SetDefaultBtnClick();
  void StoreSettings();
  void UpdateCaption();
  // The export; the dialog stays open after the ten-hour warning (false).
  bool OKBtnClick();
  // Writes the planned files at path (".avi" given); false when any failed
  // or the user cancelled.
  bool WriteAvi(const std::string& path, std::int32_t width, std::int32_t height);

  std::string FileName;
  TObj* Subject = nullptr;
  TObj* OwnedCopy = nullptr;
  std::int32_t PresetWidth = -1, PresetHeight = -1;

  std::string SaveSizeW, SaveSizeH;
  int SizeIndex = 0;
  int Fps = 10;
  bool UseMinMaxTime = true;
  std::string MinTime = "180", MaxTime = "300";
  bool SaveOptions = false;
  bool HideMedia = true;
  bool OpenAfterSave = true;
  std::string Caption;
  TMovieVideoCodec VideoCodec = TMovieVideoCodec::MsVideo1;

  // Every planned file was written completely.
  bool Saved = false;
  // A cancel, a file that could not be written or a writer's failure.
  bool ExportFailed = false;
  // The files written by the last OK, in order.
  std::vector<std::string> Written;

 private:
  void ReleaseCopy();

  TExportCopyHold CopyHold;
};
