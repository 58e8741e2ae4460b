#include "app/StartUp.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ExchangeFile.h"
#include "app/BoardEnding.h"
#include "app/BoardSaving.h"
#include "app/BoardSharing.h"
#include "app/CommandQueue.h"
#include "app/FamilyMessages.h"
#include "app/LinkedEditing.h"
#include "app/ListBoard.h"
#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/PartExchange.h"
#include "app/PointerRouting.h"
#include "app/ProgramArguments.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/TempFolder.h"
#include "app/WindowDialogs.h"
#include "app/WindowHints.h"
#include "app/WindowModes.h"
#include "app/WindowTitle.h"
#include "app/MainWindowView.h"
#include "app/StarArguments.h"
#include "app/StartPicture.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "core/SmallServices.h"
#include "documents/LastSaveFileName.h"
#include "documents/SaveNames.h"
#include "journal/CommToBLink.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "model/RunState.h"
#include "net/Net.h"
#include "platform/Desktop.h"
#include "platform/Iconv.h"
#include "script/RunControl.h"
#include "platform/Settings.h"
#include "platform/ShortcutFile.h"
#include "platform/UserFolders.h"
#include "script/Values.h"
#include "storage/ContainerFormat.h"
#include "storage/ExeLayout.h"
#include "storage/PFile.h"
#include "storage/UnusableFile.h"
#include "storage/VFile.h"
#include "script/run/SimMain.h"
#include "ui/panels/InputDlg.h"
#include "ui/panels/PageSelect.h"

namespace {

// The name the editing program itself runs under; any other name is a
// packaged board.
constexpr const char* kProgramName = "tarmola";
// The header byte whose flag marks a board packaged as a player.
constexpr int kPlayerBuildByte = ContainerFormat::kFlagsField + 3;
constexpr std::uint8_t kPlayerBuildFlag = 0x08;
// The page background of a presentation shown under the board.
constexpr int kPresentationBackdrop = 2;

std::string LowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A remembered password file is read no further than this.
constexpr std::streamsize kPasswordFileLimit = 8191;

std::string ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(kPasswordFileLimit), '\0');
  in.read(text.data(), kPasswordFileLimit);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

// A board opened from a file; none when it failed (the reader has told the
// user why).
std::unique_ptr<TObj> OpenBoardFile(const std::string& path) {
  std::unique_ptr<TObj> root;
  try {
    root = TObj::OpenBoard(path);
  } catch (const std::exception&) {
    root.reset();
  }
  if (root && root->Kind == 0) root.reset();
  return root;
}

}  // namespace

void TStartUp::FormCreate() {
  Main.Hints().NoteHintFontSize(15);
  Main.SetVolume(100);
  Main.SetSpeed(100);
  Main.WindowModes().NoteWindowMode(-1);
  Main.Backdrop().NoteBackdropKind(0);
  Main.SeeThrough().Picture().SetScreenDepth(32);
  Main.Viewport().BoardScaleX = Main.Viewport().BoardScaleY = 1.0;
  Main.SetPending(false);
  Main.Ending().SetCloseAction(0);
  Main.Temp().Prepare();
  Main.Sharing().EnsureSharingModule();
  Main.Family().CreateWindowMarker(Main.Temp().Path());
  Main.Family().OpenFamilyListener();
  Main.LinkedEditing().ReadArgument("");
  if (!TimerArmed) {
    TimerArmed = true;
    TimerOn = true;
  }
}

void TStartUp::ApplyBoardHeaderFlags() {
  TObj* root = Main.BoardRoot();
  if (!root || !root->GetPFile()) return;
  const std::uint8_t* header = root->GetPFile()->Header.data();
  const std::uint32_t flags = ContainerFormat::GetU32(header + ContainerFormat::kFlagsField);
  const std::uint32_t options = ContainerFormat::GetU32(header + ContainerFormat::kSettings3Field);
  BoardFlags = static_cast<std::int32_t>(flags);
  NoSpaceKeyPaging = (flags >> 18) & 1;
  Main.WindowModes().SetStayOnTop((flags >> 19) & 1);
  Main.SeeThrough().SetTransparentBoard((flags >> 21) & 1);
  PasswordOn = (flags >> 24) & 1;
  Main.Exchange().SetDragOutDisabled((flags >> 28) & 1);
  Main.Ending().SetExitConfirm((flags >> 29) & 1);
  HideRunErrors = (flags >> 30) & 1;
  HideCalcErrors = !((flags >> 31) & 1);
  Main.Hints().NoteHintLevel(static_cast<int>((options >> 20) & 0xF));
  Main.Hints().SetEditorFontSize(header[ContainerFormat::kHintFontSizeField]);
  Main.Exchange().SetAcceptDrops(true);
}

bool TStartUp::CheckColourDepth(int depth) {
  // 24-bit TrueColor is the full colour of an X11 screen.
  if (depth < 24 &&
      AskYesNo("現在の画面の色数はフルカラー(32 ﾋﾞｯﾄ)以上になっていません。\r"
               "画面の色がフルカラーでない場合は、透明モードで正しい色が表示されません。\r"
               "画面の色数を [True Color (32 ﾋﾞｯﾄ)] に設定して下さい。"))
    return false;
  // Without an alpha channel (32 bits) the thresholds rise.
  Main.SeeThrough().Picture().SetScreenDepth(depth);
  return true;
}

void TStartUp::StartTimerTimer() {
  if (!Main.Engine()) {
    Ticks = 0;
    return;
  }
  if (!TimerOn) return;
  if (++Ticks < 3) return;
  TimerOn = false;
  Main.WindowModes().NoteWindowMode(-1);
  Main.Backdrop().NoteBackdropKind(0);
  const std::string& commandLine = Main.Arguments().CommandLine();
  const std::string& exePath = Main.Arguments().ExePath();

  // Service instances open no board.
  if (const std::size_t slash = commandLine.find('/');
      slash != std::string::npos && slash + 1 < commandLine.size() && commandLine[slash + 1] == '*') {
    if (slash + 2 < commandLine.size() && commandLine[slash + 2] == '1') Main.Title().ShowTitle("ﾌｧｲﾙ読込み");
    Main.SetClosing(true);
    Main.Ending().SetCloseAction(2);
    Main.Temp().Remove();
    return;
  }
  Main.LinkedEditing().ReadArgument(commandLine);

  const std::string documents = UserDocumentsFolder();
  // A settings file named beside a document applies to that document, which
  // is opened: the settings file alone is no reason to drop it.
  const bool documentWithSettings = !Main.SettingsPath().empty() && !Main.DocumentPath().empty() && Main.DocumentPath() != exePath &&
                                    Main.DocumentPath()[0] != '*';
  std::string path = !Main.SettingsPath().empty() && !documentWithSettings ? Main.SettingsPath() : Main.DocumentPath();
  std::string ext = LowerExtension(path);
  if (ext == ".lnk" || ext == ".desktop") {
    TShortcutFile shortcut;
    if (ReadShortcutFile(shortcut, path) && !shortcut.Path.empty()) {
      path = shortcut.Path;
      ext = LowerExtension(path);
      if (ext == ".tms") {
        Main.SetSettingsPath(path);
        Main.SetDocumentPath("");
      } else {
        Main.SetDocumentPath(path);
        Main.SetSettingsPath("");
      }
    }
  }
  if (ext == ".tmn") {
    Main.SetDocumentPath(path);
    Main.SetSettingsPath("");
  }
  Main.SetDataFolder(documents + "/タルモラ");
  if (!Main.SettingsPath().empty()) {
    Main.SetDataFolder(FolderOf(Main.SettingsPath()));
    if (FileNameOf(Main.DataFolder()) == "設定") Main.SetDataFolder(FolderOf(Main.DataFolder()));
  }
  if (FileNameOf(exePath) == kProgramName) {
    Main.Dialogs().EnsureFolder(Main.DataFolder(), true);
    for (const char* sub : {"メール送信用", "設定", "記録"}) Main.Dialogs().EnsureFolder(Main.DataFolder() + "/" + sub, true);
  }
  if (path == kListBoardArgument) {
    // The file-list board over no board: it is the board this start shows.
    Main.SetDocumentPath("");
    Main.SetBoardRoot(nullptr);
    Main.ListBoard().CollectListFiles();
    if (Main.BoardRoot()) {
      Main.SetEditorMode(false);
      Main.SetPlayOnly(true);
    } else {
      path.clear();
    }
  }
  if (path.empty()) {
    path = exePath;
    Main.SetDocumentPath(path);
  }
  // A file named that is not there is said so; the new board takes its name,
  // and no other board (the last one saved) opens in its place.
  const bool missing = path == exePath && !Main.Arguments().MissingDocumentPath().empty();
  if (missing) {
    ShowErrorMessage(UnusableFileMessage(Main.Arguments().MissingDocumentPath(), TUnusableFile::NotFound));
    path = Main.Arguments().MissingDocumentPath();
  }
  Main.Arguments().ForgetMissingDocument();
  ext = LowerExtension(path);
  // A file named to be opened that gives no board is reported once: by the
  // reader that found what is wrong, else here.
  const int boxesBefore = MessageBoxesShown();
  TStartPicture picture = TStartPicture::Unreadable;

  SetProgressTitle("起動中", false);
  // A program with a board appended is known by its content: on Linux it
  // has no extension, and it may have any name.
  const bool selfRunning = !missing && CarriesAppendedBoard(path);
  if (selfRunning || (!missing && IsOneOf(ext, {".bhn", ".jpeg", ".jpg", ".exe", ".tmr", ".upic"}))) {
    Main.SetBoardRoot(OpenBoardFile(path));
    if (!Main.BoardRoot() && OpenStatus == 4) path.clear(), ext.clear();
    // Another instance holds the board and serves it: the new board joins
    // it through the marker beside the file, as if the marker was opened.
    if (!Main.BoardRoot() && OpenStatus == 1 && !OpenShareMarkerPath.empty()) Main.SetDocumentPath(OpenShareMarkerPath);
  }
  EndProgress(false);

  if (Main.BoardRoot() && selfRunning && path == exePath) {
    if (const TPFile* file = Main.BoardRoot()->GetPFile(); file && (file->Header[kPlayerBuildByte] & kPlayerBuildFlag)) {
      Main.SetEditorMode(false);
      Main.SetRunTimeExe(false);
      Main.SetPlayOnly(true);
    } else {
      Main.SetEditorMode(true);
      Main.SetRunTimeExe(true);
      // A newer board for the program may lie beside it.
      const std::string update = (std::filesystem::path(exePath).parent_path() /
                                  (std::filesystem::path(exePath).stem().string() + "_update.jpeg")).string();
      if (Exists(update))
        if (std::unique_ptr<TObj> newer = OpenBoardFile(update)) Main.SetBoardRoot(std::move(newer));
    }
  }
  // A picture that is no board becomes the board's background. A JPEG board
  // that could not be read is no picture, whatever its thumbnail shows; a
  // pipe or a device holds none, and is not waited on for one.
  if (!Main.BoardRoot() && !missing && IsStartPictureExtension(ext)) {
    if (const TUnusableFile why = WhyUnusable(path); why != TUnusableFile::Damaged && why != TUnusableFile::NotAFile) {
      TStartPictureResult opened = OpenStartPicture(path, ext);
      picture = opened.How;
      if (opened.Board) {
        Main.SetBoardRoot(std::move(opened.Board));
        // Saving writes a board, never over the picture it came from.
        Main.SetDocumentPath("");
      }
    }
  }
  // A presentation is shown under a new board of its name, not read as one.
  const bool presentation = !Main.BoardRoot() && !missing && Main.SlideShow().OpensAsPresentation(path);
  const bool named = !missing && !presentation && !path.empty() && path != exePath && path[0] != '*' &&
                     ext != ".tms" && ext != ".tmn" && !(OpenStatus == 1 && !OpenShareMarkerPath.empty());
  if (const std::string told = StartPictureMessage(path, picture); !told.empty())
    ShowErrorMessage(told);
  else if (!Main.BoardRoot() && named && MessageBoxesShown() == boxesBefore)
    ShowErrorMessage(UnusableFileMessage(path, WhyUnusable(path)));

  // A new board takes the size of the monitor it is shown on.
  const TDesktopRect area = CurrentDesktop().WorkArea();
  TRect monitor{area.left, area.top, area.right, area.bottom};
  if (Main.View()) Main.WindowModes().GetMonitorRect(-1, &monitor, nullptr);
  int boardWidth = std::clamp(monitor.Width(), 1, kMaxBoardSide);
  int boardHeight = std::clamp(monitor.Height(), 1, kMaxBoardSide);
  bool sizeGiven = false;

  if (!Main.BoardRoot() && (path == exePath || path == "****" || path == "*****")) {
    if (path == "****") {
      TmExeDM->Window().SetStartMode(2);
    } else if (path == "*****") {
      TmExeDM->Window().SetStartMode(1);
      FiveStars = true;
      const TStarArguments star = ReadStarArguments(commandLine);
      if (star.HasName) TmExeDM->Window().SetNamePrefix(star.Name);
      if (star.Width > 0 && star.Height > 0) {
        boardWidth = std::min(star.Width, kMaxBoardSide);
        boardHeight = std::min(star.Height, kMaxBoardSide);
        sizeGiven = true;
      }
    } else {
      Main.Engine()->LoadSettingsFile(Main.SettingsPath(), true);
    }
    if (Main.Engine()->StartMode == 0) {
      const std::string last = ReadLastSaveFileName();
      if (Exists(last)) {
        Main.SetBoardRoot(OpenBoardFile(last));
        if (Main.BoardRoot()) {
          Main.SetDocumentPath(last);
          Main.SetSettingsPath("");
        }
      }
    }
    path = "*";
  }

  const bool documentOpened = Main.BoardRoot() != nullptr;
  if (!Main.BoardRoot()) {
    const std::string name(TrimText(std::filesystem::path(path).stem().string()));
    const std::string rootName =
        (ext != ".tms" && !name.empty() && name[0] != '*') ? name : Main.Engine()->NamePrefix;
    Main.SetBoardRoot(std::make_unique<TObj>(nullptr, rootName, 1, -1));
    Main.BoardRoot()->Width = boardWidth;
    Main.BoardRoot()->Height = boardHeight;
    Main.BoardRoot()->DefaultPageTime = 1000;
    if (LowerExtension(Main.DocumentPath()) != ".tmn") Main.SetDocumentPath("");
    Main.SetEditorMode(true);
  }
  if (FileNameOf(exePath) != kProgramName) {
    Main.SetRunTimeExe(Main.EditorMode());
    if (!Main.EditorMode()) Main.SetPlayOnly(true);
  }
  if (const TPFile* file = Main.BoardRoot()->GetPFile(); file && file->OpenedReadOnly) Main.SetDocumentPath("");
  ApplyBoardHeaderFlags();
  // Pen drawing kept as movable parts goes back into the layers before the
  // engine reads them.
  ConvertDrawImagesToDrawData(Main.BoardRoot(), Main.BoardRoot());
  if (Main.Exchange().DragOutDisabled()) Main.Exchange().SetAcceptDrops(false);

  // The engine reads the board's configuration (or makes it from the
  // settings file) as it binds to the board.
  Main.Engine()->AttachBoard(Main.BoardRoot());
  // The board's own size, monitor and window place stay; the rest is the
  // named settings file's.
  if (documentWithSettings && documentOpened) Main.Engine()->LoadSettingsFile(Main.SettingsPath(), false);
  if (Main.EditorMode() && !Main.PlayOnly()) {
    // A part file opened as a board becomes an image part, the settings
    // file's settings applying to it.
    if (Main.BoardRoot()->Kind != kKindImage && Main.BoardRoot()->Kind != kKindImageCompressed) {
      Main.Engine()->LoadSettingsFile(Main.SettingsPath(), true);
      MakeOpenedRootImage(*Main.BoardRoot());
    }
    if (BoardFlags == 0) {
      // A board that never stored its flags takes them from its configuration.
      Main.Engine()->ApplyBoardConfig();
    } else {
      TmExeDM->Window().TakeBoardSwitches(HideRunErrors, HideCalcErrors, NoSpaceKeyPaging, PasswordOn);
      TmExeDM->Window().SetHintLevel(Main.Hints().HintLevel());
    }
    Main.Exchange().SetAcceptDrops(true);
    Main.Engine()->Window().SetBoardSize(Main.BoardRoot()->Width, Main.BoardRoot()->Height);
    if (Main.DocumentPath().empty()) Main.BoardRoot()->SetPageBackground(Main.Engine()->BackdropMode, nullptr);
    if (!sizeGiven && !Main.LinkedEditing().Key().empty()) Main.Engine()->Window().SetWindowRect({});
  } else if (Main.Engine()->HintFontIndex + 9 != Main.Hints().HintFontSize()) {
    Main.Hints().SetEditorFontSize(Main.Engine()->HintFontIndex + 9);
  }

  // The switches belong to the board the program was started with, not to
  // the boards opened later from the file-list board.
  Main.Arguments().ApplyPageSwitchesOnce(Main.BoardRoot());
  Main.SetShownBoard(Main.BoardRoot());
  PageSelectF().ClearThumbnails();
  Main.Title().UpdateCaption();
  if (!AskBoardPassword()) {
    // Without the password nothing of the board runs or shows.
    RefuseStart();
    return;
  }
  Main.Pointer().ForgetButtons();
  const bool placedBefore = Main.Engine() && Main.Engine()->WindowRect.Left != Main.Engine()->WindowRect.Right;
  PlaceStartWindow();
  Main.UpdateBoardScale();

  if (!CheckColourDepth(Main.SeeThrough().Picture().ScreenDepth)) {
    // The user goes to fix the display: this start ends here.
    RefuseStart();
    return;
  }
  if (Main.EditorMode() && !Main.PlayOnly()) Main.WindowModes().SetWindowMode(Main.Engine()->WindowMode);
  // Maximized only now: the window mode shows the window normal. The normal
  // rectangle placed above stays what the window returns to.
  TMainWindowView* view = Main.View();
  const int placement = Main.Arguments().WindowPlacement();
  if (view && !placedBefore && !Main.ListBoardMode() && !Main.SeeThrough().TransparentBoard() && !view->Borderless() &&
      (placement == 0 || placement == 2) && Main.WindowModes().BoardFillsItsMonitor())
    view->Maximize();
  Main.SetPaintState(0);
  if (presentation) {
    SetProgressTitle("ファイルを開いています", false);
    UpdateProgress("", 25);
    Main.SlideShow().OpenPowerPoint(path);
    Main.Backdrop().SetPageBackdrop(kPresentationBackdrop, false);
    EndProgress(false);
  }
  if (Main.View()) {
    Main.FormResize();
  } else {
    Main.Engine()->ResizeBoard(nullptr, {0, 0, 1, 1}, Main.Viewport().ClientW, Main.Viewport().ClientH);
    Main.UpdateBoardScale();
  }
  const auto& fraction = Main.Engine()->ViewFraction;
  if (fraction[0] != 0 || fraction[2] != 65536) {
    const std::int64_t w = Main.Engine()->FrontImage->Width, h = Main.Engine()->FrontImage->Height;
    Main.Engine()->Window().SetViewRect({static_cast<std::int32_t>(fraction[0] * w / 65536),
                                   static_cast<std::int32_t>(fraction[1] * h / 65536),
                                   static_cast<std::int32_t>(fraction[2] * w / 65536),
                                   static_cast<std::int32_t>(fraction[3] * h / 65536)});
  }
  // Another board: nothing of the last one can be undone on it.
  if (CommToBLinkF) CommToBLinkF->ClearUndoHistory();
  RunControl().StartRun(Main.BoardRoot());
  // Pointer and key input are taken from the moment the run starts.
  Main.SetRunActive(RunLive());
  // The end of the previous board held the message pump; the new run needs it.
  while (MessagePumpGuardCount() > 0) UnblockMessagePump();
  if (Main.Engine()->PageListState & 256) Main.Commands().PostCommand(nullptr, nullptr, TCommandCode::TogglePageList);
  if (Main.ShownBoard()) Main.ShownBoard()->SetChangeFlags(kChangedLook | kChangedScreen);
  Main.SetPending();
  // What the start made of the file (a converted root, a picture as the
  // background) is no edit of the user's.
  Main.Saving().MarkBoardSaved();
  if (NetF && Main.BoardRoot()) NetF->StartForBoard(Main.BoardRoot());
}

void TStartUp::PlaceStartWindow() {
  TMainWindowView* view = Main.View();
  TObj* shown = Main.ShownBoard();
  if (!view) {
    // Nothing to place: the client area is the board.
    Main.Viewport().ClientW = std::max(1, shown->Width);
    Main.Viewport().ClientH = std::max(1, shown->Height);
    return;
  }
  TRect work;
  Main.WindowModes().GetMonitorRect(-1, nullptr, &work);
  auto setClientSize = [view](int width, int height) {
    const TRect bounds = view->Bounds();
    const int frameW = bounds.Width() - view->ClientWidth();
    const int frameH = bounds.Height() - view->ClientHeight();
    view->SetBounds({bounds.left, bounds.top, bounds.left + width + frameW, bounds.top + height + frameH});
  };
  auto centre = [view, &work] {
    const TRect b = view->Bounds();
    const int left = work.left + (work.Width() - b.Width()) / 2;
    const int top = work.top + (work.Height() - b.Height()) / 2;
    view->SetBounds({left, top, left + b.Width(), top + b.Height()});
  };
  const bool transparent = Main.SeeThrough().TransparentBoard();
  if (Main.PlayOnly()) {
    const int placement = Main.Arguments().WindowPlacement();
    if (view->Maximized()) {
      Main.Arguments().SetWindowPlacement(2);
      view->SetBorderless(true);
    } else {
      setClientSize(std::min(shown->Width, work.Width()), std::min(shown->Height, work.Height()));
      if (!transparent && (placement == 0 || placement == 2)) centre();
    }
  }
  if (Main.ListBoardMode())
    centre();
  else if (transparent || Main.Arguments().WindowPlacement() == 0 || Main.Arguments().WindowPlacement() == 2)
    view->SetBounds(Main.WindowModes().GetStartWindowRect());
}

void TStartUp::RefuseStart() {
  Main.SetClosing(true);
  Main.Ending().SetCloseAction(2);
  Quit = true;
}

void TStartUp::TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, int hintLevel) {
  HideRunErrors = hideRunErrors;
  HideCalcErrors = showCalcErrors;
  NoSpaceKeyPaging = noSpaceKeyPaging;
  if (SimMainF) SimMainF->PageKeysOff = noSpaceKeyPaging;
  Main.Hints().NoteHintLevel(hintLevel);
}

std::string TStartUp::BoardPassword() const {
  const TPFile* file = Main.BoardRoot() ? Main.BoardRoot()->GetPFile() : nullptr;
  if (!file) return {};
  const auto* field = reinterpret_cast<const char*>(file->Header.data() + ContainerFormat::kPasswordField);
  std::size_t length = 0;
  while (length < ContainerFormat::kPasswordBytes && field[length] != '\0') ++length;
  return ConvertToUtf8(TTextEncoding::ShiftJis, field, length);
}

bool TStartUp::AskBoardPassword() {
  if (!PasswordOn) return true;
  const std::string password = BoardPassword();
  if (password == Main.Arguments().ParamText()) {
    PasswordOn = false;
    return true;
  }
  const TPFile* file = Main.BoardRoot() ? Main.BoardRoot()->GetPFile() : nullptr;
  const std::string boardPath = file ? file->FileName : Main.DocumentPath();
  const std::string passwordFile = ChangeExtension(boardPath, "") + "_Password.txt";
  if (PasswordFileMatches(ReadPasswordFile(passwordFile), password, ComputerName())) {
    PasswordOn = false;
    return true;
  }
  TInputDlgF dialog;
  dialog.Mode = TInputMode::Password;
  dialog.Caption = "ﾊﾟｽﾜｰﾄﾞ入力 - " + FileNameOf(boardPath);
  dialog.ExpectedPassword = password;
  dialog.PasswordFile = passwordFile;
  dialog.PasswordCorrect = false;
  dialog.ShowModal();
  if (dialog.PasswordCorrect) PasswordOn = false;
  return !PasswordOn;
}
