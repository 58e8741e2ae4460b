#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// The camera settings dialog ("カメラ設定"): a camera part's camera, mirroring,
// display and capture sizes, recording interval and size and transparent
// colour, or the board's four default camera words (flags, interval,
// camera, colour) when loaded without a part. One for the whole process.
class TCameraSettingsF : public TPanel {
 public:
  // The items of the colour list: the eight pure colours, then "設定" (the
  // colour dialog).
  static constexpr int kChooseColourItem = 8;
  static constexpr const char* kNoCamera = "使用可能なｶﾒﾗが見つかりません";

  // The board's default words (read by the defaults, written by OK without
  // a part) and the board root's size (the match-the-screen box). The
  // callers set them from the engine; nothing is read or written without.
  std::array<std::int32_t, 4>* Defaults = nullptr;
  int BoardWidth = 0;
  int BoardHeight = 0;

  // Fills the dialog from the part, or from the defaults (no part, or
  // boardDefaults) keeping the part as the one OK gives them to.
  void LoadSettings(TObj* part, bool boardDefaults);
  // Applies the dialog to the edited part, or writes the defaults.
  void OKBtnClick();
  // "標準設定": the standard values shown; nothing stored until OK.
  void SetDefaultBtnClick();
  // A colour of the list chosen; "設定" opens the colour dialog.
  void TrColorComboBoxChange(int item);
  static std::uint32_t PureColour(int item);

  std::string Caption = "カメラ設定";
  std::vector<std::string> Devices;
  int DeviceItem = 0;
  bool MirrorLeftRight = false;  // "左右反転取込み"
  bool MirrorTopBottom = false;  // "上下反転取込み"
  std::vector<std::string> DisplayItems;
  int DisplayItem = 2;
  std::vector<std::string> CaptureItems;
  int CaptureItem = 5;
  bool MatchScreen = true;  // "画面の縦横比率にサイズを合わせる"
  std::string Interval = "0.2";
  int RecordingItem = 1;
  bool Transparent = false;  // "指定した色を透明にする"
  int ColourItem = 7;
  std::uint32_t ColourTag = 0xFFFFFF;

  TObjRef EditedPart;
  // Loaded for a part: OK never turns into writing the defaults, even when
  // the part went while the dialog was open.
  bool LoadedForPart = false;
  // OK gave a part its settings.
  bool SettingsApplied = false;
  // OK wrote new defaults while the board camera exists: they reach it when
  // the settings close (ApplyDefaultsToBoardCamera).
  bool BoardCameraDefaultsChanged = false;

  static std::vector<std::string> DisplayItemTexts();
  static std::vector<std::string> CaptureItemTexts();
  static std::vector<std::string> RecordingItemTexts();
  static std::vector<std::string> IntervalItemTexts();

 private:
  void Load(TObj* part, bool boardDefaults, const std::array<std::int32_t, 4>& words);
  void LoadPart(TObj& part);
  // The colour's item: one of the pure colours, else "設定".
  void SelectColour(std::uint32_t colour);
  void ApplyToPart(TObj& part);
  void WriteDefaults();
};

TCameraSettingsF& CameraSettingsF();

// The part editor's "カメラ設定": the dialog on a camera part.
void ShowCameraSettings(TObj* part);
// The camera panel's "カメラの設定" and the settings dialog's "カメラ設定": the
// dialog on the board's default camera words.
void ShowCameraDefaults();
// New defaults reach the board camera, when it exists.
void ApplyDefaultsToBoardCamera();
