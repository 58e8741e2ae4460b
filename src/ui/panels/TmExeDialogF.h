#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/panels/BoardSizeList.h"
#include "ui/panels/Panel.h"
#include "ui/panels/SettingControls.h"

class TTmExeDM;

// The settings dialog: edits the engine's configuration live, each change
// of a control reaching the engine at once (UpdateData: every control
// written into a copy of the configuration, which goes back whole). Showing writes
// the configuration into the board as the restore point; closing without OK
// reads it back. OK applies the settings and resizes the board when its
// size changed. One for the whole process (TmExeDialogF()).
class TTmExeDialogF : public TPanel {
 public:
  static constexpr std::int32_t kWhite = 0xFFFFFF;

  // ---- What the view shows and edits ----

  // The controls of SettingControls(), in its order.
  std::vector<TSettingValue> Values;
  // The size box and the monitor box ("自動", then one number a monitor).
  // The board sizes offered; the monitors' full screens come first.
  struct TSizeChoices {
    std::vector<std::string> Items;
    int MonitorCount = 0;
  } Sizes;
  int SizeIndex = 0;
  std::vector<std::string> Monitors;
  int MonitorIndex = 0;
  // "標準ｳｨﾝﾄﾞｳ表示", "前面ｳｨﾝﾄﾞｳ表示", "全画面表示"; "白板背景", "透明背景",
  // "カメラ背景", "ファイル背景".
  int WindowModeIndex = 0;
  int PageBackIndex = 0;
  // The board's background colour (0xRRGGBB) the colour shape shows.
  std::int32_t BackColour = kWhite;
  // The two wheel boxes.
  bool WheelPages = false;
  bool WheelZoom = false;
  std::string Title;
  // The dialog asked to close; the view ends its modal loop.
  bool CloseRequested = false;

  // ---- State ----

  bool OkPressed = false;
  std::int32_t MonitorAtShow = 0;
  std::int32_t StartModeAtShow = 0;
  std::int32_t WindowModeAtShow = 0;
  std::int32_t PageBackModeAtShow = 0;
  std::int32_t BackColourAtShow = kWhite;
  // The size the board takes on OK.
  std::int32_t TargetWidth = 0;
  std::int32_t TargetHeight = 0;
  std::int32_t FullScreenMonitor = 0;
  // Set while the controls are filled: the change handlers do nothing.
  bool Filling = false;

  // ---- Handlers ----

  // Takes the restore point and fills the controls.
  void FormShow();
  // Fills every control from the engine.
  void ShowConfig();
  // A control changed (index into SettingControls(), or -1 for the dialog's
  // own boxes): every control goes into the engine.
  void UpdateData(int control);
  void PageBackModeChanged();
  void TmSizeCBoxSelect(int index);
  void WhellChangePageCBoxClick(bool checked);
  void WhellChangeZoomCBoxClick(bool checked);
  // A click on the colour shape: the colour dialog "背景色" for the board's
  // background colour, which the board shows at once.
  void BkColorShapeMouseDown();
  // A folder chosen for a folder edit: inside the data folder it is kept
  // relative (".\" and the rest), the desktop as an empty text.
  void FolderChosen(int control, const std::string& path, const std::string& dataFolder,
                    const std::string& desktopFolder);
  // OK: false when the user cancelled the aspect question (the dialog stays
  // open).
  bool OKBtnClick();
  void CancelBtnClick() { CloseRequested = true; }
  // Closing, after OK or not.
  void FormHide();
  // "標準に戻す": the standard settings, the board size and start mode kept.
  void ResetConfigBtnClick();
  // The buttons that open the editor pop-up panels: "読込" (load or reset
  // settings), "保存" (save settings), "説明文の編集" (the mail description)
  // and "ｸﾞﾘｯﾄﾞ・枠" (grid and frames). Their edits stay until the dialog
  // closes: Cancel restores them with the rest.
  void ReadConfigBtnClick();
  void WriteConfigBtnClick();
  void MailDocEditBtnClick();
  void GridBtnClick();
  // "録音設定": a test recording in the sound editor on a sound part made for
  // it and deleted afterwards; the format the editor ends with OK on becomes
  // the recording format.
  void TestRecBtnClick();
  // "カメラ設定": the camera settings dialog on the board's default camera
  // words; after OK they reach the board camera when the settings close.
  void SetDefaultCaptureBtnClick();
  // "テキスト設定": the text editor, in its standard-look mode, on the board's
  // text template part, centred on the pointer inside the work area.
  void SetDefaultTextAttrBtnClick();

  static int ControlIndex(const char* name);

 private:
  bool ListBoard() const;
  // The background colour of the board the engine holds; setting another
  // one marks the board changed and shows it.
  static std::int32_t BoardBackColour();
  static void SetBoardBackColour(std::int32_t colour);
  void ResizeBoard(TTmExeDM& engine);
  // The two wheel check boxes as the board's wheel mode.
  void StoreWheelMode();
};

TTmExeDialogF& TmExeDialogF();

// Shows the settings dialog modally: taken, shown, and closed with its
// restore or its new settings.
void ShowSettingsDialog();
