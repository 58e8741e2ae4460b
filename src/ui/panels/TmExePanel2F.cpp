/*
 * A single pop-up panel that works in several modes: save type, exit, mail text, grid and frames,
 * loading and saving settings, cutter, and camera. Ask stores the mode, clears Result and shows
 * the panel modally. FormShow then sets the caption and the button list for that mode. ButtonClick
 * returns a button's result code, while the OK handlers of the editing modes write their fields
 * into the engine's settings and close. AskSaveAsKind and AskExitMode wrap Ask for the save-as and
 * exit questions.
 */
#include "ui/panels/TmExePanel2F.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Colors.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"
#include "platform/ShortcutFile.h"
#include "script/CommandCode.h"
#include "script/CommandPosters.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/panels/LayerContent.h"
#include "ui/panels/PointerStray.h"

namespace {

using M = TPanel2Mode;
using R = TPanel2Result;

// Created by the first TmExePanel2() call and kept until the process ends.
std::unique_ptr<TTmExePanel2F> Instance;

constexpr const char* kSettingsFilter = "設定ﾌｧｲﾙ(*.tms)|*.tms";
constexpr const char* kSettingsFolderName = "設定";
constexpr const char* kStandardSettingsName = "標準設定.tms";
// The change flags that repaint the board.
constexpr std::uint8_t kRepaintFlags = 0x73;
// The cutter panel ignores the pointer for this long after showing.
constexpr int kCheckDelayMs = 750;

// Keeps the dot and lowers the case, e.g. "A.TMR" gives ".tmr"; a path with no extension gives an
// empty text.
std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // An empty path, or any file system error, counts as no folder.
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

// The whole text as a decimal integer; 0 for anything else ("なし").
std::int32_t IntegerOrZero(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  // E.g. "12" gives 12 and "-4" gives -4. " 5", "12a" and values that overflow all give 0, because
  // the text must parse whole and from_chars skips no spaces.
  return error == std::errc() && at == end ? value : 0;
}

// Swaps red and blue for the colour shapes and dialog; it is applied both when loading rows and
// when storing them.
std::int32_t ToShown(std::int32_t rgb) {
  return static_cast<std::int32_t>(SwapRedBlue(static_cast<std::uint32_t>(rgb)));
}

std::vector<TPanel2Button> SaveTypeButtons(bool recordFile) {
  // The first button saves a record file when the document is one, and otherwise saves in the
  // standard format.
  return {
      {recordFile ? "記録ファイル保存" : "別名保存 (標準形式)",
       recordFile ? "記録ファイル保存\nﾌﾟﾚｰﾔｰで再生する記録ﾌｧｲﾙで保存します。記録ﾌｧｲﾙを開いている場合に表示されます。"
                  : "別名保存(標準形式)\n画像ファイルに部品データを含んだJPEGファイル形式で保存します。部品ﾃﾞｰﾀを含まない"
                    "保存は画像・動画ﾌｧｲﾙ保存で行います。",
       R::SaveBoard},
      {"単体実行ファイル保存",
       "配布用実行ファイル保存\n単体で実行可能な配布用ファイルとして保存します。ファイルをＵＳＢメモリ等に入れて別の"
       "ＰＣ上で動かすことが出来ます。実行時の保存は出来ません。設定ダイアログでの設定も同時に保存されます。",
       R::SaveExe},
      {"画像保存", "画像・GIFﾌｧｲﾙ保存\n画像ファイルとして保存します。GIF,BMP,JPEG,ｱｲｺﾝ,PNG形式の保存が可能です。",
       R::SaveImage},
      {"動画・アニメGIF保存",
       "動画ﾌｧｲﾙ保存\n動画ファイルやアニメＧＩＦ形式の保存です。保存したファイルをメディアプレーヤー等で再生出来ます。",
       R::SaveMovie},
  };
}

// The settings file dialog, opening in the folder the settings are kept in;
// a save asks before replacing a file.
TFileDialogAnswer AskSettingsFile(TFileDialogKind kind, const char* title, const char* extension,
                                  const std::string& fileName) {
  TFileDialogRequest request;
  request.kind = kind;
  request.title = title;
  request.filter = kSettingsFilter;
  request.defaultExtension = extension;
  request.folder = TTmExePanel2F::SettingsFolder(WindowSettings().SettingsPath(), WindowSettings().DataFolder());
  request.fileName = fileName;
  request.confirmOverwrite = kind == TFileDialogKind::Save;
  return CurrentDesktop().RunFileDialog(request);
}

}  // namespace

// Item 0 stands for spacing 0, as LoadGridControls shows it and IntegerOrZero reads it back.
const char* const TTmExePanel2F::kSpacingItems[13] = {"なし", "2",  "5",  "10", "20", "30", "40",
                                                      "50",   "60", "70", "80", "90", "100"};
const char* const TTmExePanel2F::kTransparencyItems[10] = {"255", "224", "192", "160", "128",
                                                           "96",  "64",  "32",  "16",  "0"};

TTmExePanel2F& TmExePanel2() {
  if (!Instance) Instance = std::make_unique<TTmExePanel2F>();
  return *Instance;
}

std::string TTmExePanel2F::StandardSettingsFile(const std::string& dataFolder) {
  return dataFolder + "/" + kSettingsFolderName + "/" + kStandardSettingsName;
}

std::string TTmExePanel2F::SettingsFolder(const std::string& settingsPath, const std::string& dataFolder) {
  // Prefers the folder of the current settings file, then the folder of the standard file, then
  // the data folder's settings folder, then the data folder itself. E.g. with no settings path and
  // no settings folder, this gives the data folder.
  const std::string file = !settingsPath.empty() && FileExists(settingsPath) ? settingsPath
                                                                            : StandardSettingsFile(dataFolder);
  const std::string folder = std::filesystem::path(file).parent_path().string();
  if (IsFolder(folder)) return folder;
  const std::string settings = dataFolder + "/" + kSettingsFolderName;
  return IsFolder(settings) ? settings : dataFolder;
}

// Result is cleared before showing, so a panel closed without a choice returns the None code.
std::int32_t TTmExePanel2F::Ask(TPanel2Mode mode) {
  Mode = static_cast<std::int32_t>(mode);
  Result = ResultNumber(R::None);
  ShowModal();
  return Result;
}

void TTmExePanel2F::FormShow() {
  CloseRequested = false;
  Result = ResultNumber(R::None);
  Buttons.clear();
  PointerEntered = false;
  ShownAt = MillisecondsOfDay();
  switch (static_cast<M>(Mode)) {
    case M::SaveType:
      Caption = "別名保存";
      // Only a ".tmr" document gets the record-file button.
      Buttons = SaveTypeButtons(LowerExtension(DocumentPath) == ".tmr");
      break;
    case M::Exit: {
      Caption = "終了";
      // A self-running board saves only into its own program file.
      const bool canSave = !WindowState().RunTimeExe() || LowerExtension(DocumentPath) == ".exe";
      Buttons = {{"保存して、終了", "保存して、終了\n現在の内容をファイルに保存してから終了します。", R::SaveAndExit, canSave},
                 {"保存なしで、終了", "保存なしで、終了\n保存なしで終了します。ﾌｧｲﾙは更新されません。",
                  R::ExitWithoutSaving}};
      break;
    }
    case M::MailMemo:
      Caption = "ﾃｷｽﾄ編集";
      // The text is edited as a copy; the board gets it only through MemoOkClick.
      MemoText = TmExeDM ? TmExeDM->MailText : std::string();
      break;
    case M::Grid:
      Caption = "ｸﾞﾘｯﾄﾞ・枠設定";
      LoadGridControls();
      break;
    case M::LoadSettings:
      Caption = "設定読込・初期化";
      LoadChoice = TLoadChoice::ResetStandard;
      UpdateSizeAndColor = true;
      break;
    case M::SaveSettings: {
      const std::string current = WindowSettings().SettingsPath();
      // Saves over the current settings file when it exists, and otherwise over the standard
      // settings file.
      SettingsTarget = !current.empty() && FileExists(current) ? current
                                                               : StandardSettingsFile(WindowSettings().DataFolder());
      Caption = "設定保存 - " + std::filesystem::path(SettingsTarget).filename().string();
      SaveToDefault = true;
      CreateShortcut = false;
      break;
    }
    case M::Cutter:
      Caption = "はさみ";
      CheckCutterSources();
      break;
    case M::Camera:
      Caption = "カメラ";
      Buttons = {{"カメラ画像の取り込み", "", R::CameraImage},
                 {"部品としてカメラを追加", "", R::CameraPart},
                 {"背景としてカメラを追加", "", R::CameraBackground},
                 {"カメラの設定", "", R::CameraSettings}};
      break;
  }
}

void TTmExePanel2F::CheckCutterSources() {
  TObj* board = TmExeDM ? TmExeDM->BoardPart : nullptr;
  const TLayerContent content = CheckLayerContent(board);
  FrontEmpty = content.FrontEmpty;
  BackgroundEmpty = content.BackgroundEmpty;
  // With no board or no state list, the page counts as having no parts.
  const TStateList* states = board ? board->StatesOf(board->CurPage) : nullptr;
  const bool pageHasParts = states && !states->empty();
  Buttons = {
      {"PC画面の取り込み", "", R::CaptureScreen},
      {"描画を部品に変換",
       "描画を部品に変換\n前面の描画を部品に変換します。部品にすることでﾄﾞﾗｯｸﾞ移動や変形が可能です。削除ははさみで"
       "ｸﾘｯｸして行えます。\n\n",
       R::DrawingToPart, !FrontEmpty},
      {"背景を部品に変換  ",
       "背景を部品に変換\n背景画像を部品に変換します。部品にすることでﾄﾞﾗｯｸﾞ移動や変形が可能です。削除ははさみで"
       "ｸﾘｯｸして行えます。\n\n",
       R::BackgroundToPart, !BackgroundEmpty},
      {"ページを部品に変換  ",
       "ﾍﾟｰｼﾞを部品に変換\n表示中のﾍﾟｰｼﾞの内容を部品に変換します。部品にすることで移動や縮小等が出来るようになります。"
       "\n\n背景と部品と前面の描画から部品を作成します。背景だけや前面だけを部品にしたい場合ははさみのﾀﾞｲｱﾛｸﾞで行います。",
       R::PageToPart, pageHasParts || !FrontEmpty || !BackgroundEmpty},
  };
}

void TTmExePanel2F::ButtonClick(std::size_t index) {
  // An out-of-range or disabled button changes nothing and leaves the panel open.
  if (index >= Buttons.size() || !Buttons[index].Enabled) return;
  Result = ResultNumber(Buttons[index].Result);
  CloseRequested = true;
}

void TTmExePanel2F::CancelClick() {
  Result = ResultNumber(R::None);
  CloseRequested = true;
}

// A drag that ends inside on an enabled button returns that button's result. A drag on a disabled
// button, or one ending outside, cancels.
void TTmExePanel2F::BtnEndDrag(std::size_t index, bool inside) {
  if (inside) {
    ButtonClick(index);
    if (CloseRequested) return;
  }
  CancelClick();
}

void TTmExePanel2F::DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now) {
  // Only the cutter panel closes on a stray pointer, and only after 750 ms.
  if (static_cast<M>(Mode) != M::Cutter || MillisecondsBetween(now, ShownAt) < kCheckDelayMs) return;
  if (PointerStrayed(PointerEntered, cursor, bounds)) CancelClick();
}

void TTmExePanel2F::MemoOkClick() {
  // The panel closes even without an engine, and then the text is lost.
  if (TmExeDM) TmExeDM->Window().EditSettings([this](BoardConfig& settings) { settings.MailText = MemoText; });
  CloseRequested = true;
}

void TTmExePanel2F::SetDefaultMemoClick() { MemoText = BoardConfig{}.MailText; }

void TTmExePanel2F::LoadGridControls() {
  // Without an engine the connector box keeps its last value and each row shows a default grid
  // row.
  if (TmExeDM) ConnectorsWithGrid = TmExeDM->ConnectorsOnGrid != 0;
  for (TGridPanelRow& row : GridRows) {
    const TGridRow style = TmExeDM ? TmExeDM->GridStyles[static_cast<std::size_t>(row.Style)] : TGridRow{};
    // Spacing 0 is shown as "なし".
    row.SpacingText = style.Spacing == 0 ? kSpacingItems[0] : std::to_string(style.Spacing);
    row.Color1 = ToShown(style.Color1);
    row.Color2 = ToShown(style.Color2);
    row.TransparencyText = std::to_string(style.Transparency);
  }
}

void TTmExePanel2F::GridColorShapeClick(std::size_t row, int which) {
  if (row >= GridRows.size()) return;
  // which 1 edits the first colour and any other value the second. The value is converted for the
  // dialog and converted back after it.
  std::int32_t& shown = which == 1 ? GridRows[row].Color1 : GridRows[row].Color2;
  std::int32_t colour = ToShown(shown);
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "色設定");
  dialog.ShowModal();
  shown = ToShown(colour);
}

void TTmExePanel2F::SetDefaultGridClick() {
  // At once, whatever the panel's end.
  if (TmExeDM) TmExeDM->SetDefaultGrid(-1);
  LoadGridControls();
}

void TTmExePanel2F::GridOkClick() {
  // Closing comes first, so the panel closes even without an engine.
  CloseRequested = true;
  if (!TmExeDM) return;
  TmExeDM->Window().EditSettings([this](BoardConfig& settings) {
    for (const TGridPanelRow& row : GridRows) {
      TGridRow& style = settings.GridStyles[static_cast<std::size_t>(row.Style)];
      // A negative spacing or a transparency out of 0-255 would break the
      // grid painter; typed values are held to what it can draw.
      if (row.HasSpacing) style.Spacing = std::max(0, IntegerOrZero(row.SpacingText));
      style.Color1 = ToShown(row.Color1);
      style.Color2 = ToShown(row.Color2);
      style.Transparency = std::clamp(IntegerOrZero(row.TransparencyText), 0, 255);
    }
    settings.ConnectorsOnGrid = ConnectorsWithGrid ? 1 : 0;
  });
  // Adds the repaint flags to the board's flags so the new grid is drawn.
  if (TObj* board = TmExeDM->BoardPart) board->SetChangeFlags(board->ChangeFlags | kRepaintFlags);
}

void TTmExePanel2F::LoadConfigOkClick() {
  CloseRequested = true;
  if (!TmExeDM) return;
  // Pending desktop events are run before the file dialog or the reset.
  CurrentDesktop().ProcessEvents();
  if (LoadChoice == TLoadChoice::FromFile) {
    const TFileDialogAnswer answer = AskSettingsFile(TFileDialogKind::Open, "設定をﾌｧｲﾙから読込む", ".tms", "");
    // A cancelled dialog loads nothing.
    if (answer.accepted && !answer.paths.empty()) TmExeDM->LoadSettingsFile(answer.paths[0], UpdateSizeAndColor);
    return;
  }
  // Resetting to the standard settings passes 0, the simple reset passes 1, and the reset with
  // hints passes 2.
  const int kind = LoadChoice == TLoadChoice::ResetSimple ? 1 : LoadChoice == TLoadChoice::ResetWithHints ? 2 : 0;
  TmExeDM->ResetBoardConfig(UpdateSizeAndColor, kind);
}

void TTmExePanel2F::SaveConfigOkClick() {
  CloseRequested = true;
  if (!TmExeDM) return;
  CurrentDesktop().ProcessEvents();
  std::string file;
  // When saving to the default, the file name passed stays empty.
  if (!SaveToDefault) {
    const TFileDialogAnswer answer = AskSettingsFile(TFileDialogKind::Save, "設定をﾌｧｲﾙに保存", "tms",
                                                    std::filesystem::path(SettingsTarget).filename().string());
    if (!answer.accepted || answer.paths.empty()) return;
    file = answer.paths[0];
  }
  // The desktop shortcut is made only after a successful save and only when asked for. It points
  // at the path the settings now hold.
  if (!TmExeDM->SaveSettingsFile(file) || !CreateShortcut) return;
  // A launcher on the desktop opens the program with the settings file.
  const std::string written = WindowSettings().SettingsPath();
  TShortcutFile shortcut;
  shortcut.Path = ProgramFilePath();
  // Quoted so a path with spaces reaches the program as one argument.
  shortcut.Arguments = "\"" + written + "\"";
  shortcut.Description = std::filesystem::path(written).stem().string();
  // A launcher that cannot be written is said so.
  if (!CreateDesktopShortcut(shortcut, shortcut.Description))
    ShowErrorMessage("ｼｮｰﾄｶｯﾄの作成に失敗しました。ﾌｧｲﾙが書き込み禁止でないか確認下さい。\r" + written);
}

void AskSaveAsKind(const std::string& documentPath) {
  TTmExePanel2F& panel = TmExePanel2();
  panel.DocumentPath = documentPath;
  const std::int32_t kind = panel.Ask(TPanel2Mode::SaveType);
  // A cancelled panel posts nothing, and neither does a missing board; otherwise the chosen save
  // kind is posted as a command on the board's root.
  if (kind == ResultNumber(TPanel2Result::None)) return;
  TObj* board = TmExeDM ? TmExeDM->BoardPart : nullptr;
  if (board) EngineCommandQueue().PostCommand(kind, board->Root, PostedCode(TCommandPoster::ExitPanelSave));
}

TPanel2Result AskExitMode(const std::string& documentPath) {
  TTmExePanel2F& panel = TmExePanel2();
  panel.DocumentPath = documentPath;
  // Any result other than the two exit buttons, including cancel, becomes None.
  switch (panel.Ask(TPanel2Mode::Exit)) {
    case ResultNumber(TPanel2Result::SaveAndExit): return TPanel2Result::SaveAndExit;
    case ResultNumber(TPanel2Result::ExitWithoutSaving): return TPanel2Result::ExitWithoutSaving;
    default: return TPanel2Result::None;
  }
}
