#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/ExchangeFile.h"
#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/StarArguments.h"
#include "app/StartPicture.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "documents/LastSaveFileName.h"
#include "journal/CommToBLink.h"
#include "model/DrawImages.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "model/RunState.h"
#include "net/Net.h"
#include "platform/Desktop.h"
#include "script/RunControl.h"
#include "platform/Settings.h"
#include "platform/ShortcutFile.h"
#include "platform/UserFolders.h"
#include "storage/ContainerFormat.h"
#include "storage/ExeLayout.h"
#include "storage/PFile.h"
#include "storage/UnusableFile.h"
#include "storage/VFile.h"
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

std::string Trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return text.substr(a, b - a);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

void TMainForRunF::FormCreate() {
  HintFontSize = 15;
  Volume = Speed = 100;
  WindowMode = -1;
  BackdropKind = 0;
  SeeThrough.SetScreenDepth(32);
  Viewport.BoardScaleX = Viewport.BoardScaleY = 1.0;
  WorkPending = false;
  const std::size_t slash = ExePath.rfind('/');
  if (slash != std::string::npos) ProgramFolder = ExePath.substr(0, slash + 1);
  CloseAction = 0;
  PrepareTempFolder();
  if (!NetF) NetForm = std::make_unique<TNetF>();
  ReleaseWindowMarker(WindowMarker);
  CreateWindowMarker(WindowMarker, TempFolder);
  OpenFamilyListener();
  EditLinkKey.clear();
  if (!StartTimerArmed) {
    StartTimerArmed = true;
    StartTimerEnabled = true;
  }
}

void TMainForRunF::ApplyBoardHeaderFlags() {
  if (!BoardRoot || !BoardRoot->GetPFile()) return;
  const std::uint8_t* header = BoardRoot->GetPFile()->Header.data();
  const std::uint32_t flags = ContainerFormat::GetU32(header + ContainerFormat::kFlagsField);
  const std::uint32_t options = ContainerFormat::GetU32(header + ContainerFormat::kSettings3Field);
  BoardFlags = static_cast<std::int32_t>(flags);
  BoardOptions = static_cast<std::int32_t>(options);
  SmoothDrawingDefault = (flags >> 16) & 1;
  NoSpaceKeyPagingCopy = (flags >> 18) & 1;
  StayOnTop = (flags >> 19) & 1;
  TransparentBoard = (flags >> 21) & 1;
  PasswordRequired = (flags >> 24) & 1;
  DragOutDisabled = (flags >> 28) & 1;
  ExitConfirm = (flags >> 29) & 1;
  HideRunErrorsCopy = (flags >> 30) & 1;
  HideCalcErrorsCopy = !((flags >> 31) & 1);
  HintLevel = static_cast<int>((options >> 20) & 0xF);
  SetEditorFontSize(header[ContainerFormat::kHintFontSizeField]);
  AcceptDrops = true;
}

bool TMainForRunF::CheckColourDepth(int depth) {
  // 24-bit TrueColor is the full colour of an X11 screen.
  if (depth < 24 &&
      AskYesNo("現在の画面の色数はフルカラー(32 ﾋﾞｯﾄ)以上になっていません。\r"
               "画面の色がフルカラーでない場合は、透明モードで正しい色が表示されません。\r"
               "画面の色数を [True Color (32 ﾋﾞｯﾄ)] に設定して下さい。"))
    return false;
  // Without an alpha channel (32 bits) the thresholds rise.
  SeeThrough.SetScreenDepth(depth);
  return true;
}

void TMainForRunF::StartTimerTimer() {
  if (!TmExeDM) {
    StartTicks = 0;
    return;
  }
  if (!StartTimerEnabled) return;
  if (++StartTicks < 3) return;
  StartTimerEnabled = false;
  WindowMode = -1;
  BackdropKind = 0;

  // Service instances open no board.
  if (const std::size_t slash = CommandLine.find('/');
      slash != std::string::npos && slash + 1 < CommandLine.size() && CommandLine[slash + 1] == '*') {
    if (slash + 2 < CommandLine.size() && CommandLine[slash + 2] == '1') ApplicationTitle = Caption = "ﾌｧｲﾙ読込み";
    Closing = true;
    CloseAction = 2;
    RemoveTempFolder();
    return;
  }
  ReadEditLinkArgument(CommandLine, EditLinkKey, EditLinkWindow);

  const std::string documents = UserDocumentsFolder();
  // A settings file named beside a document applies to that document, which
  // is opened: the settings file alone is no reason to drop it.
  const bool documentWithSettings = !SettingsPath.empty() && !DocumentPath.empty() && DocumentPath != ExePath &&
                                    DocumentPath[0] != '*';
  std::string path = !SettingsPath.empty() && !documentWithSettings ? SettingsPath : DocumentPath;
  std::string ext = LowerExtension(path);
  if (ext == ".lnk" || ext == ".desktop") {
    TShortcutFile shortcut;
    if (ReadShortcutFile(shortcut, path) && !shortcut.Path.empty()) {
      path = shortcut.Path;
      ext = LowerExtension(path);
      if (ext == ".tms") {
        SettingsPath = path;
        DocumentPath.clear();
      } else {
        DocumentPath = path;
        SettingsPath.clear();
      }
    }
  }
  if (ext == ".tmn") {
    DocumentPath = path;
    SettingsPath.clear();
  }
  DataFolder = documents + "/タルモラ";
  if (!SettingsPath.empty()) {
    DataFolder = FolderOf(SettingsPath);
    if (FileNameOf(DataFolder) == "設定") DataFolder = FolderOf(DataFolder);
  }
  if (FileNameOf(ExePath) == kProgramName) {
    EnsureFolder(DataFolder, true);
    for (const char* sub : {"メール送信用", "設定", "記録"}) EnsureFolder(DataFolder + "/" + sub, true);
  }
  if (path == kListBoardArgument) {
    // The file-list board over no board: it is the board this start shows.
    DocumentPath.clear();
    BoardRoot.reset();
    CollectListFiles();
    if (BoardRoot) {
      EditorMode = false;
      PlayOnly = true;
    } else {
      path.clear();
    }
  }
  if (path.empty()) {
    path = ExePath;
    DocumentPath = path;
  }
  // A file named that is not there is said so; the new board takes its name,
  // and no other board (the last one saved) opens in its place.
  const bool missing = path == ExePath && !MissingDocumentPath.empty();
  if (missing) {
    ShowErrorMessage(UnusableFileMessage(MissingDocumentPath, TUnusableFile::NotFound));
    path = MissingDocumentPath;
  }
  MissingDocumentPath.clear();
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
    BoardRoot = OpenBoardFile(path);
    if (!BoardRoot && OpenStatus == 4) path.clear(), ext.clear();
  }
  EndProgress(false);

  if (BoardRoot && selfRunning && path == ExePath) {
    if (const TPFile* file = BoardRoot->GetPFile(); file && (file->Header[kPlayerBuildByte] & kPlayerBuildFlag)) {
      EditorMode = false;
      RunTimeExe = false;
      PlayOnly = true;
    } else {
      EditorMode = true;
      RunTimeExe = true;
      // A newer board for the program may lie beside it.
      const std::string update = (std::filesystem::path(ExePath).parent_path() /
                                  (std::filesystem::path(ExePath).stem().string() + "_update.jpeg")).string();
      if (Exists(update))
        if (std::unique_ptr<TObj> newer = OpenBoardFile(update)) BoardRoot = std::move(newer);
    }
  }
  // A picture that is no board becomes the board's background. A JPEG board
  // that could not be read is no picture, whatever its thumbnail shows.
  if (!BoardRoot && !missing && IsStartPictureExtension(ext) && WhyUnusable(path) != TUnusableFile::Damaged) {
    TStartPictureResult opened = OpenStartPicture(path, ext);
    picture = opened.How;
    if (opened.Board) {
      BoardRoot = std::move(opened.Board);
      // Saving writes a board, never over the picture it came from.
      DocumentPath.clear();
    }
  }
  // A presentation is shown under a new board of its name, not read as one.
  const bool presentation = !BoardRoot && !missing && OpensAsPresentation(path);
  const bool named = !missing && !presentation && !path.empty() && path != ExePath && path[0] != '*' &&
                     ext != ".tms" && ext != ".tmn" && !(OpenStatus == 1 && !OpenShareMarkerPath.empty());
  if (const std::string told = StartPictureMessage(path, picture); !told.empty())
    ShowErrorMessage(told);
  else if (!BoardRoot && named && MessageBoxesShown() == boxesBefore)
    ShowErrorMessage(UnusableFileMessage(path, WhyUnusable(path)));

  // A new board takes the size of the monitor it is shown on.
  const TDesktopRect area = CurrentDesktop().WorkArea();
  TRect monitor{area.left, area.top, area.right, area.bottom};
  if (View) GetMonitorRect(-1, &monitor, nullptr);
  int boardWidth = std::clamp(monitor.Width(), 1, kMaxBoardSide);
  int boardHeight = std::clamp(monitor.Height(), 1, kMaxBoardSide);
  bool sizeGiven = false;

  if (!BoardRoot && (path == ExePath || path == "****" || path == "*****")) {
    if (path == "****") {
      TmExeDM->StartMode = 2;
    } else if (path == "*****") {
      TmExeDM->StartMode = 1;
      FiveStarStart = true;
      const TStarArguments star = ReadStarArguments(CommandLine);
      if (star.HasName) TmExeDM->NamePrefix = star.Name;
      if (star.Width > 0 && star.Height > 0) {
        boardWidth = std::min(star.Width, kMaxBoardSide);
        boardHeight = std::min(star.Height, kMaxBoardSide);
        sizeGiven = true;
      }
    } else {
      TmExeDM->LoadSettingsFile(SettingsPath, true);
    }
    if (TmExeDM->StartMode == 0) {
      const std::string last = ReadLastSaveFileName();
      if (Exists(last)) {
        BoardRoot = OpenBoardFile(last);
        if (BoardRoot) {
          DocumentPath = last;
          SettingsPath.clear();
        }
      }
    }
    path = "*";
  }

  const bool documentOpened = BoardRoot != nullptr;
  if (!BoardRoot) {
    const std::string name = Trim(std::filesystem::path(path).stem().string());
    const std::string rootName =
        (ext != ".tms" && !name.empty() && name[0] != '*') ? name : TmExeDM->NamePrefix;
    BoardRoot = std::make_unique<TObj>(nullptr, rootName, 1, -1);
    BoardRoot->Width = boardWidth;
    BoardRoot->Height = boardHeight;
    BoardRoot->DefaultPageTime = 1000;
    if (LowerExtension(DocumentPath) != ".tmn") DocumentPath.clear();
    EditorMode = true;
  }
  if (FileNameOf(ExePath) != kProgramName) {
    RunTimeExe = EditorMode;
    if (!EditorMode) PlayOnly = true;
  }
  if (const TPFile* file = BoardRoot->GetPFile(); file && file->OpenedReadOnly) DocumentPath.clear();
  ApplyBoardHeaderFlags();
  // Pen drawing kept as movable parts goes back into the layers before the
  // engine reads them.
  ConvertDrawImagesToDrawData(BoardRoot.get(), BoardRoot.get());
  if (DragOutDisabled) AcceptDrops = false;

  // The engine reads the board's configuration (or makes it from the
  // settings file) as it binds to the board.
  TmExeDM->AttachBoard(BoardRoot.get());
  // The board's own size, monitor and window place stay; the rest is the
  // named settings file's.
  if (documentWithSettings && documentOpened) TmExeDM->LoadSettingsFile(SettingsPath, false);
  if (EditorMode && !PlayOnly) {
    // A part file opened as a board becomes an image part, the settings
    // file's settings applying to it.
    if (BoardRoot->Kind != kKindImage && BoardRoot->Kind != kKindImageCompressed) {
      TmExeDM->LoadSettingsFile(SettingsPath, true);
      MakeOpenedRootImage(*BoardRoot);
    }
    if (BoardFlags == 0) {
      // A board that never stored its flags takes them from its configuration.
      TmExeDM->ApplyBoardConfig();
    } else {
      TmExeDM->HideRunErrors = HideRunErrorsCopy;
      TmExeDM->ShowCalcErrors = HideCalcErrorsCopy;
      TmExeDM->NoSpaceKeyPaging = NoSpaceKeyPagingCopy;
      TmExeDM->PasswordOn = PasswordRequired;
      TmExeDM->HintMode = HintLevel;
    }
    AcceptDrops = true;
    TmExeDM->BoardSizeWidth = BoardRoot->Width;
    TmExeDM->BoardSizeHeight = BoardRoot->Height;
    if (DocumentPath.empty()) BoardRoot->SetPageBackground(TmExeDM->BackdropMode, nullptr);
    if (!sizeGiven && !EditLinkKey.empty()) TmExeDM->WindowRect = {};
  } else if (TmExeDM->HintFontIndex + 9 != HintFontSize) {
    SetEditorFontSize(TmExeDM->HintFontIndex + 9);
  }

  // The switches belong to the board the program was started with, not to
  // the boards opened later from the file-list board.
  if (!PageSwitchesApplied) {
    PageSwitchesApplied = true;
    ApplyPageSwitches(BoardRoot.get(), PageLoopSwitch);
  }
  ShownBoard = BoardRoot.get();
  PageSelectF().ClearThumbnails();
  UpdateCaption();
  if (!AskBoardPassword()) {
    // Without the password nothing of the board runs or shows.
    Closing = true;
    CloseAction = 2;
    QuitRequested = true;
    return;
  }
  ButtonsDown = 0;
  const bool placedBefore = TmExeDM && TmExeDM->WindowRect.Left != TmExeDM->WindowRect.Right;
  PlaceStartWindow();
  UpdateBoardScale();

  if (!CheckColourDepth(SeeThrough.ScreenDepth)) {
    // The user goes to fix the display: this start ends here.
    Closing = true;
    CloseAction = 2;
    QuitRequested = true;
    return;
  }
  if (EditorMode && !PlayOnly) SetWindowMode(TmExeDM->WindowMode);
  // Maximized only now: the window mode shows the window normal. The normal
  // rectangle placed above stays what the window returns to.
  if (View && !placedBefore && !ListBoardMode && !TransparentBoard && !View->Borderless() &&
      (WindowPlacement == 0 || WindowPlacement == 2) && BoardFillsItsMonitor())
    View->Maximize();
  PaintState = 0;
  if (presentation) {
    SetProgressTitle("ファイルを開いています", false);
    UpdateProgress("", 25);
    OpenPowerPoint(path);
    SetPageBackdrop(kPresentationBackdrop, false);
    EndProgress(false);
  }
  if (View) {
    FormResize();
  } else {
    TmExeDM->ResizeBoard(nullptr, {0, 0, 1, 1}, Viewport.ClientW, Viewport.ClientH);
    UpdateBoardScale();
  }
  const auto& fraction = TmExeDM->ViewFraction;
  if (fraction[0] != 0 || fraction[2] != 65536) {
    const std::int64_t w = TmExeDM->FrontImage->Width, h = TmExeDM->FrontImage->Height;
    TmExeDM->ViewRect = {static_cast<std::int32_t>(fraction[0] * w / 65536),
                         static_cast<std::int32_t>(fraction[1] * h / 65536),
                         static_cast<std::int32_t>(fraction[2] * w / 65536),
                         static_cast<std::int32_t>(fraction[3] * h / 65536)};
  }
  // Another board: nothing of the last one can be undone on it.
  if (CommToBLinkF) CommToBLinkF->ClearUndoHistory();
  RunControl().StartRun(BoardRoot.get());
  // Pointer and key input are taken from the moment the run starts.
  RunActive = RunLive();
  // The end of the previous board held the message pump; the new run needs it.
  while (MessagePumpGuardCount() > 0) UnblockMessagePump();
  if (TmExeDM->PageListState & 256) PostCommand(nullptr, nullptr, TCommandCode::TogglePageList);
  if (ShownBoard) ShownBoard->SetChangeFlags(kChangedLook | kChangedScreen);
  SetPending();
  // What the start made of the file (a converted root, a picture as the
  // background) is no edit of the user's.
  MarkBoardSaved();
  if (NetF && BoardRoot) NetF->StartForBoard(BoardRoot.get());
}

void TMainForRunF::PlaceStartWindow() {
  if (!View) {
    // Nothing to place: the client area is the board.
    Viewport.ClientW = std::max(1, ShownBoard->Width);
    Viewport.ClientH = std::max(1, ShownBoard->Height);
    return;
  }
  TRect work;
  GetMonitorRect(-1, nullptr, &work);
  auto setClientSize = [this](int width, int height) {
    const TRect bounds = View->Bounds();
    const int frameW = bounds.Width() - View->ClientWidth();
    const int frameH = bounds.Height() - View->ClientHeight();
    View->SetBounds({bounds.left, bounds.top, bounds.left + width + frameW, bounds.top + height + frameH});
  };
  auto centre = [this, &work] {
    const TRect b = View->Bounds();
    const int left = work.left + (work.Width() - b.Width()) / 2;
    const int top = work.top + (work.Height() - b.Height()) / 2;
    View->SetBounds({left, top, left + b.Width(), top + b.Height()});
  };
  if (PlayOnly) {
    if (View->Maximized()) {
      WindowPlacement = 2;
      View->SetBorderless(true);
    } else {
      setClientSize(std::min(ShownBoard->Width, work.Width()), std::min(ShownBoard->Height, work.Height()));
      if (!TransparentBoard && (WindowPlacement == 0 || WindowPlacement == 2)) centre();
    }
  }
  if (ListBoardMode)
    centre();
  else if (TransparentBoard || WindowPlacement == 0 || WindowPlacement == 2) {
    View->SetBounds(GetStartWindowRect());
  }
}
