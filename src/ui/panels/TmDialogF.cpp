/*
 * Runs the command dialog. FormShow sets each button's enabled and down state from the engine, the
 * window and the network before the modal run. Click sends a press to the save, exit, grid, hint,
 * bar, help, background and window-mode handlers; most of them set Hidden while a child dialog is
 * up and then call Close. Window and page modes are not applied here. The handlers only record
 * them, and ShowCommandDialog posts them as commands once the modal run ends, then clears them. A
 * mouse-check timer closes the dialog when the pointer strays, but not within a short delay after
 * showing.
 */
#include "ui/panels/TmDialogF.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "board/EngineHost.h"
#include "board/ModalQueue.h"
#include "board/NewParts.h"
#include "board/ShareIndicator.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/CommandPosters.h"
#include "script/RunControl.h"
#include "script/RunSelection.h"
#include "ui/camera/AddCameraImageF.h"
#include "ui/camera/CameraSettingsF.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/PointerStray.h"
#include "ui/panels/TmBtnConfigF.h"
#include "ui/panels/TmExeDialogF.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmNewF.h"
#include "ui/share/NetLinkPanel.h"
#include "ui/share/SendPanel.h"

namespace {

using B = TDialogButton;

// Window modes the buttons ask for: a window, the fitted default window
// (asked for again from a window), a window in front, full screen.
constexpr int kWindowMode = 0;
constexpr int kDefaultWindow = 7;
constexpr int kWindowInFront = 4;
constexpr int kFullScreen = 2;
// Page backgrounds: white board, see-through, file, camera.
constexpr int kWhiteBoard = 0;
constexpr int kSeeThrough = 1;
constexpr int kFileBackground = 2;
constexpr int kCameraBackground = 3;
// Automatic-save modes.
constexpr int kAskOnExit = 0;
constexpr int kSaveNamedAskNew = 1;
// The bar's display mode "hidden", and the word's flag: hidden until shown again.
constexpr int kBarHidden = 1;
// ToolDisplay keeps its display mode in the low byte, as the mask 0xFF in HideOrShowTool shows;
// this bit is ORed above it.
constexpr int kBarHiddenUntilShown = 0x100;
// Hint levels shown by the hint button as on.
constexpr int kFirstHintLevel = 1;
// Hint levels from 1 to 7 show the hint button down; 0, or any level above 7, shows it up.
constexpr int kLastHintLevel = 7;
// How long the dialog waits before the pointer may close it.
constexpr int kMouseCheckDelay = 750;

constexpr const char* kOpenTitle = "ファイルを開く";
// Caption and pattern alternate between '|' separators, and patterns are separated by ';'. The
// first pair, which ChooseFiles picks with filterIndex 1, takes both images and presentations.
constexpr const char* kOpenFilter =
    "画像ﾌｧｲﾙ等 (*.jpeg,*.gif,*.bmp,*.dib,*.jpg,*.png,,,)|*.jpeg;*.gif;*.bmp;*.dib;*.jpg;*.png;*.jpeg;*.ppt;*.pptx;"
    "*.pptm;*.pot;*.potx;*.potm;*.pps;*.ppsx;*.ppsm|画像ﾌｧｲﾙ (*.jpeg,*.gif,*.bmp,*.dib,*.jpg,*.png)|*.jpeg;*.gif;"
    "*.bmp;*.dib;*.jpg;*.png|ﾊﾟﾜｰﾎﾟｲﾝﾄﾌｧｲﾙ (*.ppt,*.pptx,*.pptm,,,)|*.ppt;*.pptx;*.pptm;*.pot;*.potx;*.potm;*.pps;"
    "*.ppsx;*.ppsm|全てのﾌｧｲﾙ (*.*)|*.*";
// Help shows this in the executable form; '\r' breaks the line.
constexpr const char* kExeNotice =
    "現在、単一ﾌｧｲﾙで動作可能な実行形式Exeﾌｧｲﾙとして動作中です。\r実行形式では、別名保存や設定、ﾍﾙﾌﾟ表示等の機能は"
    "使用出来ません。";

// The one dialog, made by TmDialogF() on its first call and kept afterwards.
std::unique_ptr<TTmDialogF> Instance;

// Returns the extension with its dot, lower-cased: "/a/B.PPTX" gives ".pptx". No dot, or a dot
// only before the last '/' (as in "/a.b/c"), gives an empty string. Only '/' counts as a
// separator.
std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// Case does not matter, since LowerExtension has already lowered the extension.
bool IsPresentationFile(const std::string& path) {
  static const char* const kExtensions[] = {".ppt", ".pptx", ".pptm", ".pot", ".potx", ".potm", ".pps", ".ppsx",
                                            ".ppsm"};
  const std::string extension = LowerExtension(path);
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return extension == e; });
}

// Without a board, the background counts as the white board.
int CurrentBackground(const TTmExeDM& engine) {
  return engine.BoardPart ? engine.BoardPart->GetPageBackgroundRaw(engine.BoardPart->CurPage) : kWhiteBoard;
}

// True only when a network object exists and reports that it is a client.
bool Joined() { return NetF && NetF->IsClient(); }

// A cancelled file dialog gives an empty list, which every caller treats as nothing to do.
std::vector<std::string> ChooseFiles(bool multiple) {
  TFileDialogRequest request;
  request.kind = TFileDialogKind::Open;
  request.title = kOpenTitle;
  request.filter = kOpenFilter;
  request.filterIndex = 1;
  request.multiple = multiple;
  const TFileDialogAnswer answer = CurrentDesktop().RunFileDialog(request);
  return answer.accepted ? answer.paths : std::vector<std::string>{};
}

}  // namespace

TTmDialogF& TmDialogF() {
  if (!Instance) Instance = std::make_unique<TTmDialogF>();
  return *Instance;
}

// Every enumerator has a case; the final return covers values outside the enumeration.
const char* TTmDialogF::Caption(TDialogButton button) {
  switch (button) {
    case B::New: return "新規追加";
    case B::Save: return "上書保存";
    case B::SaveAs: return "別名保存";
    case B::Exit: return "終了";
    case B::Open: return "開く";
    case B::Send: return "送受信";
    case B::Print: return "印刷";
    case B::Config: return "設定";
    case B::PageBackTm: return "白板";
    case B::PageBackPC: return "透明";
    case B::PageBackCamera: return "カメラ";
    case B::PageBackFile: return "ファイル";
    case B::NormalWindow: return "通常";
    case B::TopMostWindow: return "前面";
    case B::FullScreen: return "全画面";
    case B::GridDisp: return "ｸﾞﾘｯﾄﾞ";
    case B::SendToNet: return "共有";
    case B::HideOrShowTool: return "隠す";
    case B::Help: return "ﾍﾙﾌﾟ";
    case B::HintDisp: return "ﾋﾝﾄ";
    case B::Cancel: return "ｷｬﾝｾﾙ";
  }
  return "";
}

// HideOrShowTool has an empty hint. The final return covers values outside the enumeration.
const char* TTmDialogF::Hint(TDialogButton button) {
  switch (button) {
    case B::New:
      return "新規・追加\n新しいボードや部品を作成して追加します。ﾌｧｲﾙを読み込んで追加することや新しいﾎﾞｰﾄﾞを作成する事も"
             "出来ます。\n\nﾃｷｽﾄ,ｻｳﾝﾄﾞ,ｶﾒﾗからの画像,記録部品,値を持つ部品等の作成も可能です。";
    case B::Open:
      return "フォルダを開く\n通常はﾄﾞｷｭﾒﾝﾄ/タルモラ ﾌｫﾙﾀﾞが前面に開きます。ﾌｫﾙﾀﾞからﾌｧｲﾙをﾄﾞﾗｯｸﾞして部品の追加や"
             "ﾌｫﾙﾀﾞに部品をﾄﾞﾗｯｸﾞして保存が出来ます。\n\nﾌｧｲﾙをﾀﾞﾌﾞﾙｸﾘｯｸして開くことも出来ます。";
    case B::Save:
      return "上書き保存（保存）\n上書き保存します。画像ﾌｧｲﾙを開いている場合は画像ﾌｧｲﾙでの保存ﾀﾞｲｱﾛｸﾞが表示されます。"
             "\n\n拡張子がJPEGでないﾌｧｲﾙを開いた場合や書込み禁止の場合は名前を付けて保存になります。";
    case B::SaveAs:
      return "別名保存\n別名や別の種類(画像ﾌｧｲﾙ,単体実行等)で保存します。保存種類の選択が表示されます。";
    case B::Send: return "送る\nページやボードの内容を同じネットワークで動作中のボードやメールで送ります。";
    case B::Print: return "印刷\n現在の内容を印刷します。印刷内容を設定する印刷ダイアログが表示されます。";
    case B::Config:
      return "設定\n設定を行います。サイズやメール宛先などが設定出来ます。\n\n設定は設定ﾌｧｲﾙとして保存や読込みが"
             "出来ます。";
    case B::Exit: return "終了\nタルモラを終了します。保存の問い合わせがあります。";
    case B::PageBackTm: return "白板\n白い背景に切り換えます。";
    case B::PageBackPC:
      return "透明\n透明背景に切り替えます。デスクトップが表示されます。次のﾍﾟｰｼﾞに移動時に取込が行われます。";
    case B::PageBackFile:
      return "ファイル\nファイルを開いて部品やページとして追加します。ファイルは外からドラッグして追加することも"
             "出来ます。";
    case B::PageBackCamera:
      return "カメラ\n接続中のWebカメラの画像を部品や背景として追加します。どのカメラを使うかは設定のカメラ設定で"
             "行います。";
    case B::NormalWindow:
      return "通常\n通常表示に切り替えます。すでに通常表示の場合はｳｨﾝﾄﾞｳｻｲｽﾞを標準のｻｲｽﾞに戻します。\n\n";
    case B::TopMostWindow:
      return "前面\nウィンドウを他のウィンドウの手前に表示します。ウィンドウを手前に表示してメモ書き等に使えます。";
    case B::FullScreen: return "全画面\n全画面表示に切り替えます。ｳｨﾝﾄﾞｳ枠は表示されません。";
    case B::GridDisp:
      return "ｸﾞﾘｯﾄﾞ (Shift+F1ｷｰ)\nｸﾞﾘｯﾄﾞ表示のON/OFFを切替ます。ｸﾞﾘｯﾄﾞの設定は設定ﾎﾞﾀﾝで行います。\n\n";
    case B::HintDisp:
      return "ﾋﾝﾄ (Ctrl+F1ｷｰ)\nﾎﾟｯﾌﾟｱｯﾌﾟﾋﾝﾄ表示を切り替えます。ﾏｳｽ位置の道具や部品のﾋﾝﾄが表示されます。";
    case B::Help: return "ﾍﾙﾌﾟ (F1ｷｰ)\nｵﾝﾗｲﾝﾍﾙﾌﾟを開きます。ヘルプはF1ｷｰでも開きます。\n\n";
    case B::SendToNet: return "共有\nﾈｯﾄﾜｰｸでの共有の開始や接続先の切換を行います。";
    case B::Cancel: return "キャンセルボタン\nこのﾀﾞｲｱﾛｸﾞを閉じて戻ります。";
    case B::HideOrShowTool: return "";
  }
  return "";
}

// The reset runs before the engine check, so without an engine the dialog shows every button
// enabled and none down.
void TTmDialogF::FormShow(int now) {
  CloseRequested = Hidden = false;
  Enabled.fill(true);
  Down.fill(false);
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // Clears previously chosen modes, so what ShowCommandDialog posts afterwards comes only from
  // this showing.
  engine.Window().ClearChosenModes();
  const int background = CurrentBackground(engine);
  const bool joined = Joined();
  GroupCaption = joined ? "ネットワーク接続中は接続先背景を表示" : "背景の切換、新しいページや部品の追加";
  // A client disables the white-board, see-through and camera backgrounds; the file background
  // stays enabled.
  for (B button : {B::PageBackTm, B::PageBackPC, B::PageBackCamera}) Enabled[Index(button)] = !joined;
  Down[Index(B::PageBackTm)] = background == kWhiteBoard;
  Down[Index(B::PageBackPC)] = background == kSeeThrough;
  Down[Index(B::PageBackCamera)] = background == kCameraBackground;
  Down[Index(B::PageBackFile)] = background == kFileBackground;
  const bool framed = !WindowState().Borderless();
  const bool inFront = CommandDialogHost().StayOnTop();
  // Exactly one of the three window buttons is down: full screen when borderless, otherwise normal
  // or in front according to StayOnTop.
  Down[Index(B::NormalWindow)] = framed && !inFront;
  Down[Index(B::TopMostWindow)] = framed && inFront;
  Down[Index(B::FullScreen)] = !framed;
  // In the executable form the listed buttons are disabled. Save stays enabled only when the
  // document path itself ends in ".exe". Exit, grid, hint, help and the bar button stay enabled.
  if (WindowState().RunTimeExe()) {
    Enabled[Index(B::Save)] = LowerExtension(CommandDialogHost().DocumentPath()) == ".exe";
    for (B button : {B::New, B::Print, B::SendToNet, B::Open, B::PageBackTm, B::PageBackPC, B::PageBackCamera,
                     B::PageBackFile, B::SaveAs, B::Send, B::Config})
      Enabled[Index(button)] = false;
  }
  Down[Index(B::GridDisp)] = engine.GridOn != 0;
  const int hints = WindowSettings().HintLevel();
  Down[Index(B::HintDisp)] = hints >= kFirstHintLevel && hints <= kLastHintLevel;
  // The dialog button counts as reachable only if the bar is not hidden, its buttons are visible,
  // the Dialog code has a slot, and that slot's rectangle is not empty. Otherwise the
  // hidden-until-shown flag is set, so the bar button's caption offers to show the bar.
  bool reachable = false;
  if (engine.ToolDisplay != kBarHidden) {
    const int slot = engine.FindButtonSlot(ToolButtonCode::Dialog);
    reachable = engine.ToolBar().ToolButtonsVisible && slot >= 0 &&
                !engine.ToolBar().ButtonRects[static_cast<std::size_t>(slot)].IsEmpty();
  }
  if (!reachable) engine.Window().SetToolDisplay(engine.ToolDisplay | kBarHiddenUntilShown);
  HideOrShowCaption = (engine.ToolDisplay & kBarHiddenUntilShown) ? "表示" : "隠す";
  PointerEntered = false;
  // PointerEntered and ShownAt start the wait that the mouse-check timer sits out.
  ShownAt = now;
}

void TTmDialogF::DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& bounds, int now) {
  // Does nothing while a child dialog has hidden this one, or within 750 ms of showing. If the
  // dialog was shown at 1000, a tick at 1500 returns early, while one at 1800 asks PointerStrayed.
  if (Hidden || MillisecondsBetween(now, ShownAt) < kMouseCheckDelay) return;
  if (PointerStrayed(PointerEntered, cursor, bounds)) Close();
}

void TTmDialogF::BtnEndDrag(TDialogButton button, int x, int y, int width, int height) {
  // A drag that ends inside the button's own rectangle counts as a click from the dialog. An end
  // anywhere else closes the dialog, including x equal to width or y equal to height.
  if (x >= 0 && y >= 0 && x < width && y < height)
    Click(button, true);
  else
    Close();
}

void TTmDialogF::Click(TDialogButton button, bool fromDialog) {
  // Presses from the dialog respect Enabled; presses from the button runner (fromDialog false)
  // skip that check.
  if (fromDialog && !IsEnabled(button)) return;
  TTmExeDM* engine = TmExeDM;
  const bool exe = WindowState().RunTimeExe();
  switch (button) {
    // Cases that return either close on their own or leave the dialog open; cases that break reach
    // the Close at the end.
    case B::New: New(fromDialog); return;
    case B::Open: Open(); return;
    case B::Save:
      // Data 0: unlike Exit's save, the board does not end after saving.
      EngineCommandQueue().PostCommand(nullptr, 0, PostedCode(TCommandPoster::CommandDialogSave));
      break;
    case B::SaveAs:
      // In the executable form SaveAs, Send and Config only close.
      if (!exe) {
        Hidden = true;
        AskSaveAsKind(CommandDialogHost().DocumentPath());
      }
      break;
    case B::Send:
      if (!exe) {
        Hidden = true;
        ShowSendDialog();
        if (engine) RedrawDialogButton(*engine);
      }
      break;
    case B::Print:
      Hidden = true;
      WindowActions().PrintMItemClick();
      break;
    case B::Config:
      if (!exe) {
        Hidden = true;
        ShowSettingsDialog();
      }
      break;
    case B::Exit: Exit(); return;
    case B::GridDisp: GridDisp(); return;
    case B::HintDisp:
      // Closes before switching the hint window.
      Close();
      if (engine) engine->HintWinMItemClick();
      return;
    case B::HideOrShowTool: HideOrShowTool(); return;
    case B::Help: Help(); return;
    case B::SendToNet:
      Hidden = true;
      ShowConnectDialog(false);
      if (engine) RedrawDialogButton(*engine);
      break;
    case B::PageBackTm:
    case B::PageBackPC:
    case B::PageBackCamera:
    case B::PageBackFile:
    case B::NormalWindow:
    case B::TopMostWindow:
    case B::FullScreen: WindowModeBtnClick(button); return;
    case B::Cancel: break;
  }
  Close();
}

void TTmDialogF::New(bool fromDialog) {
  if (fromDialog) {
    // The button runner opens the new-and-add choice from the queue; the
    // dialog stays open until then, so the queue runs now rather than when
    // the dialog has closed.
    CommandDialogHost().PostCommandText(PostedCode(TCommandPoster::CommandDialogNewBoard), "New");
    RunQueuedCommandsFromModal();
    return;
  }
  // From the button runner, the new dialog is shown directly and the dialog then closes.
  Hidden = true;
  ShowNewDialog();
  Close();
}

void TTmDialogF::Open() {
  Hidden = true;
  // Only one file is asked for, and it opens in a new instance; a cancel just closes.
  const std::vector<std::string> files = ChooseFiles(false);
  if (!files.empty()) CommandDialogHost().OpenInNewInstance(files.front());
  Close();
}

void TTmDialogF::Exit() {
  // Without an engine the mode counts as asking on exit.
  const int mode = TmExeDM ? TmExeDM->AutoSaveMode : kAskOnExit;
  const bool unnamed = CommandDialogHost().DocumentPath().empty();
  if (mode != kAskOnExit && !(mode == kSaveNamedAskNew && !unnamed)) {
    EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::CommandDialogExit));
    Close();
    return;
  }
  Hidden = true;
  // Any other answer, such as a cancel, just closes.
  switch (AskExitMode(CommandDialogHost().DocumentPath())) {
    case TPanel2Result::SaveAndExit:
      // Data not 0: the board ends once the save succeeded.
      EngineCommandQueue().PostCommand(1, nullptr, PostedCode(TCommandPoster::CommandDialogSave));
      break;
    // The stop request also makes ShowCommandDialog return before posting any chosen mode.
    case TPanel2Result::ExitWithoutSaving: RunControl().RequestStop(); break;
    default: break;
  }
  Close();
}

void TTmDialogF::GridDisp() {
  Close();
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // The view's checkable button has already flipped its own state, which
  // the dialog never sees: the grid switches from the engine's.
  engine.Window().ShowGrid(engine.GridOn == 0);
  // Marks the whole board changed, so it is drawn again with or without the grid.
  if (engine.BoardPart) engine.BoardPart->SetChangeFlags(engine.BoardPart->ChangeFlags | kChangedAll);
}

void TTmDialogF::HideOrShowTool() {
  Close();
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // Shows the buttons when the flag is set and hides them when it is not, then flips the flag.
  // Example: 0x101 shows them, the flip gives 0x001, and the hidden low byte makes the word 0.
  // Starting from 0, the buttons hide and the word becomes 0x100.
  engine.ShowToolButtons((engine.ToolDisplay & kBarHiddenUntilShown) != 0, false);
  const std::int32_t display = engine.ToolDisplay ^ kBarHiddenUntilShown;
  engine.Window().SetToolDisplay((display & 0xFF) == kBarHidden ? 0 : display);
}

void TTmDialogF::Help() {
  // In the executable form the notice is shown and the dialog stays open.
  if (WindowState().RunTimeExe()) {
    ShowNoticeMessage(std::string("ダイアログ\r") + kExeNotice);
    return;
  }
  Close();
  WindowActions().ShowHelp();
}

void TTmDialogF::WindowModeBtnClick(TDialogButton button) {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  // Hidden is set first, so the mouse-check timer leaves the dialog open while file or camera
  // dialogs run.
  Hidden = true;
  switch (button) {
    case B::PageBackTm: engine.Window().ChoosePageMode(kWhiteBoard); break;
    case B::PageBackPC: engine.Window().ChoosePageMode(kSeeThrough); break;
    case B::PageBackFile: PageBackFile(engine); break;
    case B::PageBackCamera: PageBackCamera(engine); break;
    case B::NormalWindow:
      // Normal asks for the fitted default window when already in a window. Normal and in front
      // also choose the white board; full screen leaves the page mode as it was.
      engine.Window().ChooseWindowMode(WindowState().WindowMode() == kWindowMode ? kDefaultWindow : kWindowMode);
      engine.Window().ChoosePageMode(kWhiteBoard);
      break;
    case B::TopMostWindow:
      engine.Window().ChooseWindowMode(kWindowInFront);
      engine.Window().ChoosePageMode(kWhiteBoard);
      break;
    case B::FullScreen: engine.Window().ChooseWindowMode(kFullScreen); break;
    default: break;
  }
  Close();
}

void TTmDialogF::PageBackFile(TTmExeDM& engine) {
  // During a presentation that is not yet on the file background, this only switches to it,
  // without asking for files.
  const bool presenting = CommandDialogHost().PresentationRunning();
  if (presenting && CurrentBackground(engine) != kFileBackground) {
    engine.Window().ChoosePageMode(kFileBackground);
    return;
  }
  const std::vector<std::string> files = ChooseFiles(true);
  if (files.empty()) return;
  // Only the first file's extension decides. A presentation first moves the board to its last
  // page, then becomes the presentation file. Any other choice adds all the files.
  if (IsPresentationFile(files.front())) {
    TObj* board = engine.BoardPart;
    // For example, with 5 pages while on page 2, the position becomes 4.
    if (board && board->CurPage < board->PageCount() - 1)
      board->SetPagePositionFrom(nullptr, board->PageCount() - 1, board->PageCount() - 1);
    CommandDialogHost().SetPresentationFile(files.front());
    engine.Window().ChoosePageMode(kFileBackground);
  } else {
    CommandDialogHost().AddFiles(files);
  }
}

void TTmDialogF::PageBackCamera(TTmExeDM& engine) {
  // Answers are compared by number; a cancel or any unlisted answer does nothing.
  switch (TmExePanel2().Ask(TPanel2Mode::Camera)) {
    case ResultNumber(TPanel2Result::CameraPart):
      // The camera part is sized to the whole shown board.
      if (TObj* board = BoardPresenter().ShownBoard())
        AddNewCameraPart(board, engine.CameraDefaults, board->Width, board->Height);
      break;
    case ResultNumber(TPanel2Result::CameraBackground):
      engine.Window().ChoosePageMode(kCameraBackground);
      EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::CommandDialogCamera));
      break;
    case ResultNumber(TPanel2Result::CameraImage): ShowAddCameraImage(engine); break;
    case ResultNumber(TPanel2Result::CameraSettings):
      // Defaults edited in the settings are applied to the board's camera at once.
      ShowCameraDefaults();
      ApplyDefaultsToBoardCamera();
      break;
    default: break;
  }
}

void ShowCommandDialog(TTmExeDM& engine) {
  WindowActions().EndAutoPageShow();
  TTmDialogF& dialog = TmDialogF();
  dialog.FormShow(MillisecondsOfDay());
  dialog.ShowModal();
  // After a stop request, or while the window closes, no chosen mode is posted or cleared.
  if ((RunControl().IsStopRequested()) || WindowState().Closing()) return;
  // With window mode -1 and the view zoomed, the view zooms out to the whole board.
  if (WindowState().WindowMode() == -1 && engine.IsZoomed()) engine.ZoomToWholeBoard();
  // The window mode is queued before the page mode, each with the mode as data, and both are
  // cleared afterwards.
  if (engine.ChosenWindowMode != -1)
    EngineCommandQueue().PostCommand(nullptr, engine.ChosenWindowMode, PostedCode(TCommandPoster::CommandDialogWindowMode));
  if (engine.ChosenPageMode != -1)
    EngineCommandQueue().PostCommand(nullptr, engine.ChosenPageMode, PostedCode(TCommandPoster::CommandDialogPageMode));
  engine.Window().ClearChosenModes();
}
