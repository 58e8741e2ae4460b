#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Img.h"
#include "core/Rect.h"
#include "platform/WindowMarker.h"

class TNetF;
class TObj;

// The main window's state and handlers (the window itself is a thin Qt view).
// One instance for the whole process (`MainForRunF`, null while none exists).
class TMainForRunF {
 public:
  TMainForRunF();
  ~TMainForRunF();
  TMainForRunF(const TMainForRunF&) = delete;
  TMainForRunF& operator=(const TMainForRunF&) = delete;

  // The next run-loop tick repaints and runs the pending work.
  void SetPending() { WorkPending = true; }
  // Rebuilds the current page of the file-list board.
  void RebuildListPage();
  // Asks the window to close; the window's close handling ends the board and
  // the program.
  void Close() { CloseRequested = true; }

  bool WorkPending = false;
  bool CloseRequested = false;
  // The settings file (".tms") in use.
  std::string SettingsPath;
  // The user's data folder.
  std::string DataFolder;
  // The part whose page is shown (the board root unless a part was entered).
  TObj* ShownBoard = nullptr;

  // ---- What shows behind a page (MainForRunBackdrop.cpp) ----

  // The part shown behind a page of the shown board, outside the tree: the
  // sharing viewer's picture on a sharing client, else the board camera on
  // a camera page (background kind 3); none otherwise.
  TObj* GetPageBackdrop(int page) const;
  // Whether the page (-1: the shown board's current page) shows the desktop
  // behind the board: a desktop page (kind 1) on a sharing client, or while
  // the transparent board is on in window mode 2. Records the page's kind in
  // BackdropKind. False until the engine has its front image.
  bool IsSeeThroughPage(int page);

  // Set by live sharing on a client and by the board camera.
  TObj* SharedViewerPart = nullptr;
  TObj* BoardCameraPart = nullptr;
  bool TransparentBoard = false;
  std::int32_t WindowMode = 0;
  std::int32_t BackdropKind = 0;
  // The darkest pixel that still catches the pointer on the transparent board.
  std::uint32_t CatchPixel = 0x01000000;
  // The copy of the desktop behind the board, shown on see-through pages.
  std::unique_ptr<TImg> DesktopImage;

  // ---- Command line (CommandLine.cpp) ----

  // Picks the document and the settings file from the command line: quoted
  // texts, star arguments ("*****" and the rest up to a blank), switches
  // after "/" (skipped; a word with a further "/" before its next blank is an
  // absolute path) and unquoted texts, which may hold blanks where the
  // text up to a blank names an existing file. Relative texts are taken
  // from the folder the program was started in. Without a document, DocumentPath is the
  // star argument or ExePath.
  void ParseCommandLine(const std::string& commandLine);
  // The program's arguments as one command line: an argument with a blank
  // is quoted unless it begins with "*" (the star arguments keep their
  // numbers and name on the line).
  static std::string JoinArguments(int argc, const char* const* argv);

  // The document to open; empty: the board has no file name yet.
  std::string DocumentPath;
  // Folder of the executable, with a trailing separator.
  std::string ProgramFolder;
  // Full path of the executable.
  std::string ExePath;
  // The command line as given, read again by the start-up for "*****".
  std::string CommandLine;

  // ---- Start-up (MainForRunStart.cpp) ----

  // Once the global modules exist: the state the window starts with, the
  // temporary folder and the start timer.
  void FormCreate();
  // The start timer's tick: on the third tick after the engine exists, opens
  // the board named on the command line (or the last saved one, or a new
  // one), applies its settings, places and scales the window and attaches
  // the engine.
  void StartTimerTimer();
  // Copies the board container header's flag words into the window's fields.
  void ApplyBoardHeaderFlags();
  // Asks the desktop's colour depth question when the screen shows fewer
  // than 24 bits; false when the user chose to fix the display (the
  // program then ends).
  bool CheckColourDepth(int depth);
  // Renders the shown board's current page at the client size into the
  // engine's board image.
  void PresentWholeBoard();

  bool StartTimerEnabled = false;
  bool StartTimerArmed = false;
  std::uint8_t StartTicks = 0;
  std::unique_ptr<TObj> BoardRoot;
  bool EditorMode = true;
  bool RunTimeExe = false;
  bool PlayOnly = false;
  bool Closing = false;
  int CloseAction = 0;
  int PaintState = 2;
  std::int32_t BoardFlags = 0;
  std::int32_t BoardOptions = 0;
  bool PasswordRequired = false;
  bool DragOutDisabled = false;
  bool AcceptDrops = false;
  bool ExitConfirm = false;
  bool StayOnTop = false;
  bool SmoothDrawingDefault = false;
  bool NoSpaceKeyPagingCopy = false;
  bool HideRunErrorsCopy = false;
  bool HideCalcErrorsCopy = false;
  int HintLevel = 0;
  int HintFontSize = 15;
  // The "*****" argument asked for a new board of its own size and name.
  bool FiveStarStart = false;
  // Client size used for the board scale.
  int ClientW = 0;
  int ClientH = 0;
  // Frame sizes of the window (window size minus client size).
  int FrameWidth = 0;
  int FrameHeight = 0;
  double BoardScaleX = 1.0;
  double BoardScaleY = 1.0;
  int BoardOriginX = 0;
  int BoardOriginY = 0;
  int ScreenDepth = 32;
  std::uint32_t FloorPixel = 0x02000000;
  int AlphaThreshold = 1;
  int AlphaFloor = 2;
  // The window's rectangle on the screen as the start-up placed it.
  TRect WindowBounds;
  // The process should end (a refused start); read by the window.
  bool QuitRequested = false;
  // Tells the other instances that this main window runs.
  TWindowMarker WindowMarker;
  // The sharing module, made with the window when none exists yet.
  std::unique_ptr<TNetF> NetForm;

  // ---- Window title (WindowTitle.cpp) ----

  // Sets ApplicationTitle and Caption from the document's name, the page
  // indicator, the selected part, volume, speed, pause and zoom.
  void UpdateCaption();

  std::string ApplicationTitle;
  std::string Caption;
  // Linked-editing key of another instance's part; empty when none.
  std::string EditLinkKey;
  bool ListBoardMode = false;
  int Volume = 100;
  int Speed = 100;

  // ---- Temporary folder (TempFolder.cpp) ----

  // Makes this instance's own temporary folder (mode 0700, held by a lock)
  // and removes those of instances that have gone and are a day old.
  void PrepareTempFolder();
  // Removes the folder and its contents at exit.
  void RemoveTempFolder();

  // Empty: nothing to clean at exit.
  std::string TempFolder;
  // The lock that marks TempFolder as in use; -1 when none.
  int TempFolderLock = -1;

  // ---- Main window utilities (WindowUtilities.cpp) ----

  // The normal (bordered) window rectangle for the board: the configured
  // window rectangle when its title band meets the work area, else one
  // fitted and centred there; stored as the configured rectangle.
  TRect GetStartWindowRect();
  // Makes the folder (asking first unless quiet) for an editable board of
  // the program itself; true only when it was made now.
  bool EnsureFolder(const std::string& path, bool quiet);

  // ---- Window view (MainForRunView.cpp) ----

  // The window's client area has the new size: the board is scaled to it
  // and shown again.
  void ClientResized(int width, int height);
};

extern TMainForRunF* MainForRunF;

// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;

// Nesting count of operations that the command queue, the repaint and the run
// loop must not interrupt (renderings, saves, modal edits); they wait while it
// is above 0.
extern int BusyDepth;
