#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/panels/Panel.h"

class TObj;

// One way of writing a WMV movie: its frame size and rate and its bit rates.
struct TWmvProfile {
  std::string Name;
  std::string Description;
  std::int32_t Width = 0, Height = 0;
  std::int64_t FrameDuration = 0;  // 100-nanosecond units
  std::int32_t VideoBitRate = 0, AudioBitRate = 0;
  std::int32_t TotalBitRate() const { return VideoBitRate + AudioBitRate; }
};

// The WMV export: the subject played offline from its first page, a frame
// drawn at each frame time and the sound mixed meanwhile, written as ASF
// with WMV2 pictures and WMA2 sound. Callers usually run OkBtnClick without
// showing the dialog: the profile of the highest bit rate is taken then.
class TSaveWMVF : public TPanel {
 public:
  TSaveWMVF();

  // Our profiles, in list order.
  static const std::vector<TWmvProfile>& Profiles();

  void FormShow();
  // Lists the profiles that fit the subject and selects the richest.
  void FillProfileList();
  // The selected profile's two description lines.
  void ProfNameListBoxClick();
  void OkBtnClick();
  // The frame loop; false when a write failed or the user cancelled.
  bool WriteMovie(const std::string& path);

  // The output size: the wanted size, else the subject's (with "現在のサイズで
  // 保存する"), else the profile's; each rounded up to a multiple of 4.
  void OutputSize(std::int32_t& width, std::int32_t& height) const;

  TObj* Subject = nullptr;
  std::string FileName;
  std::int32_t WantedWidth = -1, WantedHeight = -1;
  bool ChangeSize = true;
  bool OpenFolder = true;
  // Not empty when this program cannot write WMV files (the caller turns to
  // AVI) or after a failed or cancelled export.
  std::string ErrorText;
  bool Cancelled = false;
  bool ErrorFlag = false;
  bool Visible = false;

  std::vector<int> Listed;  // indexes into Profiles()
  int Selected = -1;        // into Listed
  std::string DescriptionText;
  std::string Caption;
  std::string WrittenPath;  // the file of the last complete export
};
