/*
 * Runs the board's settings dialog, through one process-wide instance made on first use.
 * ShowSettingsDialog calls FormShow, the modal loop, then FormHide. FormShow snapshots the window
 * mode, page background, board colour, monitor and start mode, and writes the board's config block
 * as a restore point. ShowConfig fills the controls with Filling set, so the control handlers
 * ignore the events that filling raises. Edits flow through UpdateData into the window's settings;
 * OKBtnClick applies them, rescaling the board when its size or monitor changed. FormHide
 * withdraws unchanged or cancelled requests and reads the board's block back.
 */
#include "ui/panels/TmExeDialogF.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "media/sound/SoundObjData.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/RunSelection.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "platform/Desktop.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/TextEditF.h"
#include "ui/editors/TextEditModal.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/SoundEdit.h"
#include "ui/panels/TmExePanel2F.h"

namespace {

// Created by the first TmExeDialogF() call and kept until the process ends.
std::unique_ptr<TTmExeDialogF> Instance;

// Window modes of the window-mode box's items, and the page backgrounds of
// the background box's.
constexpr int kWindowModes[] = {0, 4, 2};
// Indexed by WindowModeIndex and PageBackIndex. ShowConfig maps back the other way, e.g. page
// background 3 shows as item 2 and 2 as item 3.
constexpr int kPageBackModes[] = {0, 1, 3, 2};
// Wheel modes: zoom, neither, page.
constexpr int kWheelZooms = 0;
constexpr int kWheelNothing = 1;
constexpr int kWheelPages = 2;
// What marks the board changed when its colour changed.
constexpr std::uint8_t kBoardChanged = 3;
// The aspect question's band.
constexpr double kAspectLow = 0.99;
// A ratio rx/ry in [0.99, 1.01) counts as the same shape. 1024x768 to 1280x960 gives 1.25/1.25 =
// 1, so no question; 800x600 to 1920x1080 gives 2.4/1.8 ≈ 1.33, so OKBtnClick asks.
constexpr double kAspectHigh = 1.01;
// The test recording's part: shown, and taking clicks and drags as the
// record button's sound parts do.
constexpr std::uint8_t kShownFlag = 0x10;
// Set on the test part after it is compiled, together with the memo that is shown in the part.
constexpr std::uint8_t kTestSoundMouseModes = 3;
constexpr std::uint8_t kTestSoundMouseFlags = 4;
constexpr const char* kTestSoundMemo = "ｸﾘｯｸでｻｳﾝﾄﾞを再生します。";
constexpr const char* kAspectQuestion =
    "新しいサイズと現在のサイズの縦横比率がちがいます。\r余白を追加して縦横比率を同じにしますか？\rいいえを選ぶと拡大縮"
    "小します。";

// The last path component without its last extension: "/a/b/conf.ini" gives "conf" and "a.b.c"
// gives "a.b". With no '/', npos + 1 wraps to 0 and the whole path is kept.
std::string FileTitle(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// A case-insensitive prefix match that must end on a folder boundary. "/Data/x" matches "/data",
// but "/database" does not, because 'b' follows. An empty folder never matches.
bool SameFolderPrefix(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  for (std::size_t i = 0; i < folder.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(folder[i])))
      return false;
  return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

// Does nothing when there is no front image.
void InvalidateBoard(TTmExeDM& engine) {
  if (engine.FrontImage) engine.InvalidateBoardRect(engine.FrontImage->Bounds);
}

// Reloads the config stream from the board's file into the engine; a no-op without a board part or
// file.
void ReadBoardEntry(TTmExeDM& engine) {
  if (!engine.BoardPart || !engine.BoardPart->GetPFile()) return;
  TVFile stream(engine.BoardPart->GetPFile(), kConfigStream);
  engine.ReadBoardConfig(stream);
}

}  // namespace

TTmExeDialogF& TmExeDialogF() {
  if (!Instance) Instance = std::make_unique<TTmExeDialogF>();
  return *Instance;
}

// FormHide runs after the modal loop whether OK or Cancel ended it.
void ShowSettingsDialog() {
  TTmExeDialogF& dialog = TmExeDialogF();
  dialog.FormShow();
  dialog.ShowModal();
  dialog.FormHide();
}

// A linear search by control name; -1 when no control has that name.
int TTmExeDialogF::ControlIndex(const char* name) {
  const auto& controls = SettingControls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (std::strcmp(controls[i].Name, name) == 0) return static_cast<int>(i);
  return -1;
}

bool TTmExeDialogF::ListBoard() const { return WindowState().ListBoardMode(); }

std::int32_t TTmExeDialogF::BoardBackColour() {
  const TObj* board = TmExeDM ? TmExeDM->BoardPart : nullptr;
  // Reads the colour stored in the board's file, passing a null file when there is no engine or
  // board part.
  return static_cast<std::int32_t>(ContainerFormat::BoardColour(board ? board->GetPFile() : nullptr));
}

// Returns early without a board file or when the stored colour already matches. Otherwise it
// writes the colour, ORs kBoardChanged into the board's change flags and repaints.
void TTmExeDialogF::SetBoardBackColour(std::int32_t colour) {
  TObj* board = TmExeDM ? TmExeDM->BoardPart : nullptr;
  TPFile* file = board ? board->GetPFile() : nullptr;
  if (!file || BoardBackColour() == colour) return;
  ContainerFormat::SetBoardColour(*file, static_cast<std::uint32_t>(colour));
  board->SetChangeFlags(board->ChangeFlags | kBoardChanged);
  InvalidateBoard(*TmExeDM);
}

void TTmExeDialogF::FormShow() {
  OkPressed = CloseRequested = false;
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  WindowModeAtShow = WindowState().WindowMode();
  // Withdraws any pending window-mode request. FormHide uses -1 the same way when the mode ends
  // where it started.
  engine.Window().ChooseWindowMode(-1);
  if (engine.BoardPart) {
    TargetWidth = engine.BoardPart->Width;
    TargetHeight = engine.BoardPart->Height;
  }
  PageBackModeAtShow = engine.BackdropMode;
  BackColourAtShow = BoardBackColour();
  BoardConfig settings = engine.Config();
  // On a page board the backdrop shown is the current page's own background, not the block's.
  // FormHide puts the show-time value back.
  if (!ListBoard() && engine.BoardPart)
    settings.BackdropMode = engine.BoardPart->GetPageBackground(engine.BoardPart->CurPage);
  MonitorAtShow = engine.OutputMonitor;
  // Kept in StartModeAtShow so that OK writes the start mode only when it changed.
  settings.StartMode = StartModeAtShow = engine.ReadStartMode(WindowSettings().SettingsPath());
  engine.Window().ApplySettings(settings);
  // The restore point.
  engine.WriteBoardConfig();
  engine.Window().SettingsSaved();
  ShowConfig();
}

void TTmExeDialogF::ShowConfig() {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // Cleared at the end; every handler returns early while it is set.
  Filling = true;
  Title = "設定 - " + FileTitle(WindowSettings().SettingsPath()) + (engine.SettingsModified ? " *" : "");
  std::vector<TBoardSize> monitors;
  for (const TRect& bounds : CommandDialogHost().MonitorBounds())
    monitors.push_back({bounds.right - bounds.left, bounds.bottom - bounds.top});
  Sizes.Items = BoardSizeItems(monitors, {TargetWidth, TargetHeight});
  Sizes.MonitorCount = static_cast<int>(monitors.size());
  SizeIndex = SelectedBoardSizeItem(Sizes.Items, {TargetWidth, TargetHeight});
  Monitors = {"自動"};
  for (std::size_t i = 0; i < monitors.size(); ++i) Monitors.push_back(std::to_string(i + 1));
  // Item 0 is "自動" and items 1..n are the monitors. An OutputMonitor of 2 with one monitor is out
  // of the 2-item range, so it shows as 0.
  MonitorIndex = engine.OutputMonitor >= 0 && engine.OutputMonitor < static_cast<int>(Monitors.size())
                     ? engine.OutputMonitor
                     : 0;
  const int mode = WindowState().WindowMode();
  WindowModeIndex = mode == 2 ? 2 : mode == 4 ? 1 : 0;
  const int back = engine.BackdropMode;
  PageBackIndex = back == 2 ? 3 : back == 3 ? 2 : back == 1 ? 1 : 0;
  BackColour = BoardBackColour();
  BoardConfig settings = engine.Config();
  // Wheel mode 0 shows as zoom and 1 as neither. Any other stored value shows as pages and is
  // normalised to 2, e.g. 5 becomes 2.
  WheelZoom = settings.WheelMode == kWheelZooms;
  WheelPages = settings.WheelMode != kWheelZooms && settings.WheelMode != kWheelNothing;
  if (WheelPages) settings.WheelMode = kWheelPages;
  Values.clear();
  for (const TSettingControl& control : SettingControls()) Values.push_back(control.Show(settings));
  // A stored eraser action no item offers is reset when shown.
  if (settings.EraserClearMode < 0 || settings.EraserClearMode > 2) settings.EraserClearMode = 0;
  // Writes the normalised wheel and eraser values back to the window's settings.
  engine.Window().ApplySettings(settings);
  Filling = false;
}

// The control index is not used: every control's value is stored each time. The loop stops at the
// shorter of the controls and Values.
void TTmExeDialogF::UpdateData(int) {
  if (Filling || !TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  engine.Window().SettingsEdited();
  // Appends the mark only once, so repeated edits leave "設定 - conf *" as it is.
  if (Title.size() < 2 || Title.compare(Title.size() - 2, 2, " *") != 0) Title += " *";
  engine.Window().EditSettings([this](BoardConfig& settings) {
    const auto& controls = SettingControls();
    for (std::size_t i = 0; i < controls.size() && i < Values.size(); ++i) controls[i].Store(settings, Values[i]);
    if (MonitorIndex >= 0 && MonitorIndex < static_cast<int>(Monitors.size())) settings.OutputMonitor = MonitorIndex;
  });
  if (WindowModeIndex >= 0 && WindowModeIndex < 3) engine.Window().ChooseWindowMode(kWindowModes[WindowModeIndex]);
}

void TTmExeDialogF::PageBackModeChanged() {
  if (Filling || !TmExeDM) return;
  // Stores the other controls first, so the backdrop edit below is not overwritten by them.
  UpdateData(-1);
  if (PageBackIndex < 0 || PageBackIndex > 3) return;
  const std::int32_t mode = kPageBackModes[PageBackIndex];
  TmExeDM->Window().EditSettings([mode](BoardConfig& settings) { settings.BackdropMode = mode; });
  TmExeDM->Window().ChoosePageMode(mode);
}

// UpdateData runs even while Filling is set; the selection is ignored then.
void TTmExeDialogF::TmSizeCBoxSelect(int index) {
  UpdateData(-1);
  if (Filling || index < 0 || index >= static_cast<int>(Sizes.Items.size())) return;
  SizeIndex = index;
  // The last item is the custom size. Filling stays set during the prompt so that control events
  // raised meanwhile are ignored.
  if (index + 1 == static_cast<int>(Sizes.Items.size())) {
    // The custom entry asks for its size; a cancelled entry keeps the last
    // one.
    Filling = true;
    if (const auto custom = AskCustomBoardSize(TmExeDM ? TmExeDM->BoardPart : nullptr)) Sizes.Items.back() = *custom;
    Filling = false;
  }
  const std::optional<TBoardSize> size = ParseBoardSize(Sizes.Items[static_cast<std::size_t>(index)]);
  // A text that does not parse keeps the previous target size.
  if (!size) return;
  TargetWidth = size->Width;
  TargetHeight = size->Height;
  // Items below MonitorCount select a monitor by index + 1 (item 1 gives monitor 2); any other
  // item gives 0.
  FullScreenMonitor = index < Sizes.MonitorCount ? index + 1 : 0;
}

// Page and zoom exclude each other; unchecking the one that is set leaves neither.
void TTmExeDialogF::WhellChangePageCBoxClick(bool checked) {
  if (Filling || !TmExeDM) return;
  WheelPages = checked;
  if (checked) WheelZoom = false;
  StoreWheelMode();
}

void TTmExeDialogF::WhellChangeZoomCBoxClick(bool checked) {
  if (Filling || !TmExeDM) return;
  WheelZoom = checked;
  if (checked) WheelPages = false;
  StoreWheelMode();
}

void TTmExeDialogF::StoreWheelMode() {
  // Pages wins over zoom; when both are false the mode is 1 (neither).
  const std::int32_t mode = WheelPages ? kWheelPages : WheelZoom ? kWheelZooms : kWheelNothing;
  TmExeDM->Window().EditSettings([mode](BoardConfig& settings) { settings.WheelMode = mode; });
  UpdateData(-1);
}

void TTmExeDialogF::BkColorShapeMouseDown() {
  if (Filling || !TmExeDM) return;
  std::int32_t colour = BackColour;
  {
    TColorEditDialogF picker;
    picker.EditTargetColor(&colour, "背景色");
    picker.ShowModal();
  }
  if (colour != BackColour) {
    BackColour = colour;
    UpdateData(-1);
  }
  // Called even when nothing changed; SetBoardBackColour itself returns when the stored colour
  // already matches.
  SetBoardBackColour(BackColour);
}

void TTmExeDialogF::FolderChosen(int control, const std::string& path, const std::string& dataFolder,
                                 const std::string& desktopFolder) {
  if (control < 0 || control >= static_cast<int>(Values.size())) return;
  std::string text = path;
  std::string data = dataFolder;
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  // With data folder "/d/data/" and path "/D/Data/pics", the text becomes ".\pics".
  if (SameFolderPrefix(path, data)) {
    std::string rest = path.substr(std::min(path.size(), data.size()));
    if (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    text = ".\\" + rest;
  }
  // The desktop folder itself, or that path plus one character such as a trailing '/', is stored
  // as empty text.
  if (!desktopFolder.empty() && SameFolderPrefix(path, desktopFolder) &&
      path.size() <= desktopFolder.size() + 1)
    text.clear();
  Values[static_cast<std::size_t>(control)].Text = text;
  UpdateData(control);
}

// Returns false only when the aspect question is cancelled; every other path closes the dialog.
bool TTmExeDialogF::OKBtnClick() {
  if (!TmExeDM) return true;
  TTmExeDM& engine = *TmExeDM;
  OkPressed = true;
  if (ListBoard()) {
    engine.ApplyBoardConfig();
    engine.WriteBoardConfig();
    engine.SaveSettingsFile(WindowSettings().SettingsPath());
    // The editor font size is HintFontIndex + 9, e.g. index 3 gives 12.
    WindowSettings().SetEditorFontSize(engine.HintFontIndex + 9);
    CloseRequested = true;
    return true;
  }
  TObj* board = engine.BoardPart;
  const bool resize =
      board && (TargetWidth != board->Width || TargetHeight != board->Height || engine.OutputMonitor != MonitorAtShow);
  if (resize && board->Width > 0 && board->Height > 0 && TargetWidth > 0 && TargetHeight > 0) {
    const double rx = static_cast<double>(TargetWidth) / board->Width;
    const double ry = static_cast<double>(TargetHeight) / board->Height;
    bool margins = false;
    if (rx / ry >= kAspectHigh || rx / ry < kAspectLow) {
      const int answer = AskYesNoCancel(kAspectQuestion);
      if (answer != kModalYes && answer != kModalNo) {
        // Nothing applied: the dialog stays open.
        OkPressed = false;
        return false;
      }
      margins = answer == kModalYes;
    }
    SetProgressTitle("設定変更中", false);
    SelectPart(nullptr);
    // The drawing layers go into the board's streams and are read again
    // at the new size.
    engine.FreeDrawDataCaches(false);
    if (margins) ConvertDrawDataToImages(board, nullptr, -1);
    // With margins the scale is uniform: 800x600 to 1920x1080 uses min(2.4, 1.8) = 1.8, giving
    // 1440x1080, and SetSize then widens the board to 1920x1080. Without margins x and y stretch
    // separately.
    const double s = margins ? std::min(rx, ry) : 0;
    const double oldX = board->GetLocalScaleX(), oldY = board->GetLocalScaleY();
    board->SetScaleX(margins ? s : rx);
    board->SetScaleY(margins ? s : ry);
    // The notifications get the scales read before the change.
    board->NotifyScaleXChange(nullptr, oldX);
    board->NotifyScaleYChange(nullptr, oldY);
    if (CommToBLinkF) CommToBLinkF->NotifyTextChange(board, TChangeCode::SendApplyMag, "1", nullptr, -1, "");
    // Folds the new scale into the board, after the change has been sent to the link.
    board->BakeTransform(true, nullptr);
    if (margins) {
      if (board->Width != TargetWidth || board->Height != TargetHeight)
        board->SetSize(TargetWidth, TargetHeight, nullptr);
      ConvertDrawImagesToDrawData(board, board);
    }
    // The counterpart of the false call above, made once the board has its new size.
    engine.FreeDrawDataCaches(true);
  } else {
    SetProgressTitle("設定変更中", false);
    SelectPart(nullptr);
  }
  engine.ApplyBoardConfig();
  engine.WriteBoardConfig();
  const std::string settings = WindowSettings().SettingsPath();
  if (engine.StartMode != StartModeAtShow) engine.WriteStartMode(settings, engine.StartMode);
  // Tool buttons are shown unless ToolDisplay is 1.
  engine.ShowToolButtons(engine.ToolDisplay != 1, true);
  WindowSettings().SetHintLevel(engine.HintMode);
  WindowSettings().TakeBoardSwitches(engine.HideRunErrors != 0, engine.ShowCalcErrors != 0,
                                     engine.NoSpaceKeyPaging != 0, engine.HintMode);
  WindowSettings().SetEditorFontSize(engine.HintFontIndex + 9);
  if (!WindowState().TransparentBoard()) engine.RefreshToolButtons();
  engine.UpdateGrid();
  if (resize) CommandDialogHost().BoardResized();
  CommandDialogHost().ApplyStylusSettings(engine.UseStylus != 0);
  engine.SetCurrentTool(engine.StartToolCode());
  SetProgressTitle("", false);
  CloseRequested = true;
  return true;
}

void TTmExeDialogF::FormHide() {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // A window mode that ended where it started is withdrawn, so the caller has nothing to post for
  // it.
  if (WindowState().WindowMode() == WindowModeAtShow && engine.ChosenWindowMode == WindowModeAtShow)
    engine.Window().ChooseWindowMode(-1);
  if (engine.BackdropMode == PageBackModeAtShow) engine.Window().ChoosePageMode(-1);
  // On Cancel every chosen mode is dropped and the colour from show time is written back.
  if (!OkPressed) {
    engine.Window().ClearChosenModes();
    SetBoardBackColour(BackColourAtShow);
  }
  // Undoes the page background that FormShow put into the settings.
  if (!ListBoard())
    engine.Window().EditSettings([this](BoardConfig& settings) { settings.BackdropMode = PageBackModeAtShow; });
  // New camera defaults reach the board camera only when they are kept:
  // Cancel takes them back with the rest of the block.
  if (OkPressed) ApplyDefaultsToBoardCamera();
  else CameraSettingsF().BoardCameraDefaultsChanged = false;
  // After Cancel the block written at show comes back; after OK, what OK
  // wrote.
  ReadBoardEntry(engine);
  engine.PlaceToolButtons();
  InvalidateBoard(engine);
}

void TTmExeDialogF::ResetConfigBtnClick() {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // The start mode survives the reset; the colour goes back to white.
  const std::int32_t startMode = engine.StartMode;
  engine.ResetBoardConfig(false, 0);
  engine.Window().SetStartMode(startMode);
  engine.Window().SettingsEdited();
  SetBoardBackColour(kWhite);
  ShowConfig();
  engine.PlaceToolButtons();
  InvalidateBoard(engine);
}

void TTmExeDialogF::ReadConfigBtnClick() {
  if (!TmExeDM) return;
  TmExePanel2().Ask(TPanel2Mode::LoadSettings);
  ShowConfig();
  // Pushes the loaded values into the settings and marks them edited.
  UpdateData(-1);
  InvalidateBoard(*TmExeDM);
}

void TTmExeDialogF::WriteConfigBtnClick() {
  if (!TmExeDM) return;
  TmExePanel2().Ask(TPanel2Mode::SaveSettings);
  // The title names the file written.
  ShowConfig();
}

void TTmExeDialogF::MailDocEditBtnClick() {
  if (!TmExeDM) return;
  TmExePanel2().Ask(TPanel2Mode::MailMemo);
  const int memo = ControlIndex("MailTextMemo");
  if (memo < 0 || memo >= static_cast<int>(Values.size())) return;
  TSettingValue& shown = Values[static_cast<std::size_t>(memo)];
  // The value is stored, and the dialog marked edited, only when the memo text actually differs.
  if (shown.Text == TmExeDM->MailText) return;
  shown.Text = TmExeDM->MailText;
  UpdateData(memo);
}

void TTmExeDialogF::GridBtnClick() {
  if (!TmExeDM) return;
  TmExePanel2().Ask(TPanel2Mode::Grid);
  InvalidateBoard(*TmExeDM);
}

void TTmExeDialogF::SetDefaultCaptureBtnClick() { ShowCameraDefaults(); }

void TTmExeDialogF::SetDefaultTextAttrBtnClick() {
  if (!TmExeDM) return;
  TObj* model = TmExeDM->GetTextTemplatePart(nullptr);
  if (!model) return;
  TTextEditF editor;
  editor.SetTargetPart(model);
  editor.StandardAttrMode = true;
  editor.StandardAttrPart = nullptr;
  // The editor's size centred on the pointer, 8 pixels inside the work area.
  constexpr int kMargin = 8;
  const TDesktopPoint cursor = CurrentDesktop().CursorPos();
  const TDesktopRect area = CurrentDesktop().WorkArea();
  const int left = std::clamp(cursor.x - kTextEditorWidth / 2, area.left + kMargin,
                              std::max(area.left + kMargin, area.right - kMargin - kTextEditorWidth));
  const int top = std::clamp(cursor.y - kTextEditorHeight / 2, area.top + kMargin,
                             std::max(area.top + kMargin, area.bottom - kMargin - kTextEditorHeight));
  editor.PartScreenRect = {left, top, left + kTextEditorWidth, top + kTextEditorHeight};
  RunTextEditorModal(editor);
}

void TTmExeDialogF::TestRecBtnClick() {
  TObj* board = BoardPresenter().ShownBoard();
  if (!TmExeDM || !board) return;
  TSoundEditF editor;
  // A temporary sound part on the board's current page, placed at 0,0 with the test memo.
  TObjRef part = new TObj(board, "Sound", kKindSound, board->CurPage);
  part->RunFlags |= kShownFlag;
  part->Memo = kTestSoundMemo;
  ProgramHost().CompilePart(part.Get(), true);
  if (part) ProgramHost().RecompileReferrers(part.Get());
  // Stops when the reference is empty after compiling, before anything else touches the part.
  if (!part) return;
  part->SetPagePositionQuiet(0);
  part->X = part->Y = 0;
  part->MouseModes = kTestSoundMouseModes;
  part->MouseFlags = kTestSoundMouseFlags;
  // Starts the part's sound data empty, in the engine's sound format.
  if (auto* sound = part->GetTypeData<TSoundObjData>()) sound->ImportWaveFile("", TmExeDM->SoundFormat);
  editor.SetTarget(part.Get());
  editor.Execute();
  // The editor keeps its target only when OK closed it.
  if (part && editor.Target)
    if (auto* sound = part->GetTypeData<TSoundObjData>()) {
      const std::int32_t format = sound->GetFormatCode();
      TmExeDM->Window().EditSettings([format](BoardConfig& settings) { settings.SoundFormat = format; });
    }
  // The test recording is not kept.
  if (part) part->DeleteFromPage(-1, nullptr);
}
