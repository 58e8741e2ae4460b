#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Desktop.h"
#include "ui/panels/Panel.h"

// The panels of the editor pop-up, one shown at a time (TTmExePanel2F::Mode).
enum class TPanel2Mode : std::int32_t {
  SaveType = 0,
  Exit = 1,
  MailMemo = 2,
  Grid = 3,
  LoadSettings = 6,
  SaveSettings = 7,
  Cutter = 11,
  Camera = 12,
};

// The choices the panels leave in Result (-1: nothing chosen).
enum class TPanel2Result : std::int32_t {
  None = -1,
  // Save type: the save-as kinds.
  SaveBoard = 1,
  SaveImage = 2,
  SaveExe = 3,
  SaveMovie = 7,
  // Exit.
  ExitWithoutSaving = 0,
  SaveAndExit = 1,
  // Cutter.
  CaptureScreen = 1,
  DrawingToPart = 4,
  BackgroundToPart = 6,
  PageToPart = 7,
  // Camera.
  CameraPart = 0,
  CameraBackground = 1,
  CameraSettings = 2,
  CameraImage = 5,
};
constexpr std::int32_t ResultNumber(TPanel2Result r) { return static_cast<std::int32_t>(r); }

// A button of a panel: its caption, hint and the result it stores.
struct TPanel2Button {
  std::string Caption;
  std::string Hint;
  TPanel2Result Result;
  bool Enabled = true;
};

// One row of the grid panel: the style it edits, what its boxes show (the
// spacing box is absent for the frames) and its colours as the shapes show
// them (0x00BBGGRR).
struct TGridPanelRow {
  const char* Label;
  int Style;
  bool HasSpacing;
  std::string SpacingText;
  std::int32_t Color1 = 0;
  std::int32_t Color2 = 0;
  std::string TransparencyText;
};

// The load panel's radio buttons, top to bottom.
enum class TLoadChoice { ResetStandard, ResetWithHints, ResetSimple, FromFile };

// The editor pop-up panels: save type, exit, the mail description, grid and
// frames, loading and saving settings, the cutter and the camera. The caller
// sets Mode (and, for the save type and exit panels, the document's path),
// runs the panel and reads Result; the description, grid and settings panels
// apply their settings to the engine themselves. The view shows what the
// fields say and calls the handlers; it closes when CloseRequested is set.
class TTmExePanel2F : public TPanel {
 public:
  std::int32_t Mode = 0;
  std::int32_t Result = -1;
  bool CloseRequested = false;
  std::string Caption;
  // Set by the caller: the document's path (save type and exit panels).
  std::string DocumentPath;

  // The buttons of the save type, exit, cutter and camera panels, top to
  // bottom, without Cancel.
  std::vector<TPanel2Button> Buttons;

  // Description memo.
  std::string MemoText;
  // Grid and frames.
  std::array<TGridPanelRow, 4> GridRows{{{"作図時のｸﾞﾘｯﾄﾞ", 3, true, {}, 0, 0, {}},
                                         {"通常時のｸﾞﾘｯﾄﾞ", 0, true, {}, 0, 0, {}},
                                         {"透明表示中の背景画像枠", 11, false, {}, 0, 0, {}},
                                         {"ﾍﾟｰｼﾞﾄﾞﾗｯｸﾞ中のﾍﾟｰｼﾞ枠", 14, false, {}, 0, 0, {}}}};
  bool ConnectorsWithGrid = false;
  // Settings files.
  TLoadChoice LoadChoice = TLoadChoice::ResetStandard;
  bool UpdateSizeAndColor = true;
  bool SaveToDefault = true;
  bool CreateShortcut = false;
  // The settings file the save panel names.
  std::string SettingsTarget;
  // Cutter.
  bool FrontEmpty = true;
  bool BackgroundEmpty = true;
  bool PointerEntered = false;
  int ShownAt = 0;

  static const char* const kSpacingItems[13];
  static const char* const kTransparencyItems[10];

  // Shows the panel of the mode modally; answers Result.
  std::int32_t Ask(TPanel2Mode mode);
  // Showing: Result -1, the mode's caption, buttons and fields.
  void FormShow();
  // A button of Buttons: its result, then close.
  void ButtonClick(std::size_t index);
  // Cancel, Escape or the title bar's close button.
  void CancelClick();
  // A cutter button's drag ended; inside the client area it counts as a click.
  void BtnEndDrag(std::size_t index, bool inside);
  // Cutter: the pointer check of the 100 ms timer.
  void DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now);

  // Description memo.
  void MemoOkClick();
  void SetDefaultMemoClick();
  // Grid and frames.
  void LoadGridControls();
  // A click on a colour shape (which: 1 or 2) of a row: the colour dialog
  // edits it; the engine is not touched before OK.
  void GridColorShapeClick(std::size_t row, int which);
  void SetDefaultGridClick();
  void GridOkClick();
  // Settings files.
  void LoadConfigOkClick();
  void SaveConfigOkClick();

  // The folder settings files are offered in: that of the settings file (or
  // of the standard one), else the data folder's "設定", else the data folder.
  static std::string SettingsFolder(const std::string& settingsPath, const std::string& dataFolder);
  // The standard settings file in the data folder.
  static std::string StandardSettingsFile(const std::string& dataFolder);

 private:
  void CheckCutterSources();
};

TTmExePanel2F& TmExePanel2();

// The command dialog's save-as: the save type panel, and the save-as of the
// board in the chosen kind posted to the queue.
void AskSaveAsKind(const std::string& documentPath);

// The exit question of the command dialog's exit button and of the exit
// command: the exit panel for the document; SaveAndExit, ExitWithoutSaving
// or None when cancelled.
TPanel2Result AskExitMode(const std::string& documentPath);
