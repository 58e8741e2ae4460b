#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Img.h"
#include "core/Rect.h"

class TObj;
class TMainWindowView;
struct tm;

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
  // Drops what refers to the part or a part inside it (the run engine's
  // selection); page -1: the part is gone, else it left that page.
  void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source);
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
  // The last window mode applied: -1 before the first, 0 window, 2 borderless
  // full screen, 4 window kept in front.
  std::int32_t WindowMode = -1;
  std::int32_t BackdropKind = 0;
  // The darkest pixel that still catches the pointer on the transparent board.
  std::uint32_t CatchPixel = 0x01000000;
  // The copy of the desktop behind the board, shown on see-through pages.
  std::unique_ptr<TImg> DesktopImage;

  // ---- The main window's life values read by the window modes, ending and
  // activation (MainForRunEnding.cpp) ----

  // The board being run; owned here.
  std::unique_ptr<TObj> BoardRoot;
  // The board's file; empty while it has no name.
  std::string DocumentPath;
  bool EditorMode = true;
  bool PlayOnly = false;
  bool RunTimeExe = false;
  bool RunActive = false;
  bool ListBoardMode = false;
  // A close is under way: the next close request is allowed at once.
  bool Closing = false;
  // 2: the next close frees the window and ends the process.
  int CloseAction = 0;
  // Closing a play-only board asks first.
  bool ExitConfirm = false;
  // 2 while the board is being ended or replaced (nothing is painted).
  int PaintState = 0;
  std::int32_t ClientW = 1;
  std::int32_t ClientH = 1;
  bool ViewChanged = false;
  bool PointerRefresh = false;
  bool ZoomActive = false;
  double ZoomFactorX = 1;
  double ZoomFactorY = 1;
  // Client pixels to board units: ((x + BoardOriginX) / BoardScaleX,
  // -(y + BoardOriginY) / BoardScaleY).
  double BoardScaleX = 1;
  double BoardScaleY = 1;
  std::int32_t BoardOriginX = 0;
  std::int32_t BoardOriginY = 0;
  int Volume = 100;
  int Speed = 100;
  // The window on the desktop; none before it exists (and in tests that need
  // no window).
  TMainWindowView* View = nullptr;

  // ---- Window modes and monitors (MainForRunWindowModes.cpp) ----

  // Applies mode 0 (window), 2 (full screen on the board's monitor), 4
  // (window kept in front) or 7 (the fitted default window, or back to the
  // rectangle before it when already there; stored as 0).
  void SetWindowMode(int mode);
  // The configured monitor when it exists, else the monitor that overlaps
  // the window most (0 when none does).
  int GetBoardMonitor();
  // n below 0: the board's monitor. Fills the rectangles of monitor n when it
  // exists (null pointers are skipped); answers the monitor count.
  int GetMonitorRect(int n, TRect* monitorRect, TRect* workArea);
  // The normal framed window rectangle for the board, also kept as the
  // configuration's window rectangle.
  TRect GetStartWindowRect();
  // The area the board may use: the client area of a framed window, or the
  // work area of the board's monitor relative to its corner.
  TRect GetUsableClientRect();
  void FitWindowToBoard();
  void KeepOnTop();
  // The window moved or changed size.
  void OnWindowPosChanged();
  void OnDisplayChange() { DisplayChanged = true; }

  std::int32_t BoardMonitor = 0;
  TRect UsableRect;
  bool DisplayChanged = false;
  // Where a second mode 7 returns to.
  TRect SavedWindowRect;
  // A common file dialog is open.
  bool FileDialogOpen = false;

  // ---- Ending a board and shutdown (MainForRunEnding.cpp) ----

  // A close request: answers whether the window may close now.
  bool FormCloseQuery();
  // The window closes; answers whether it is freed (else it stays until the
  // end of the run closes it again).
  bool FormClose();
  // The run that was asked to stop has stopped: restart with the board chosen
  // in the file-list board, or end the program.
  void EndBoardSession();
  // The exit command: save, ask or quit as the configuration's AutoSaveMode
  // says; a save that fails or is cancelled leaves the board running.
  void ExitByAutoSaveMode();
  // The session ends (logging off, shutting down, SIGTERM): the board is saved
  // as AutoSaveMode says, or kept as a copy where it would ask, before the
  // run stops.
  void OnQueryEndSession();
  // Saves the board under DocumentPath; the path written, or empty.
  std::string SaveOverwrite();
  // A folder setting as a path: empty means the desktop, a leading "." the
  // data folder.
  std::string ResolveFolderSetting(const std::string& text) const;

  // Asks the run engine to stop; the end of the run calls EndBoardSession.
  void EndBoard();
  // SaveOverwrite, naming an unnamed board by the day first; false (and the
  // name as it was) when nothing was saved.
  bool SaveNamed();

  // The start-up sequence runs again (with DocumentPath) at its next turn.
  bool StartTimerEnabled = false;

  // ---- Activation, resizing and the periodic check (MainForRunActivation.cpp) ----

  // The application was restored from the taskbar: a borderless window
  // covers its board's monitor again.
  void AppRestore();
  // The client area changed size: the engine's buffers and the mapping of
  // board units to client pixels follow.
  void FormResize();
  void UpdateBoardScale();
  // The run loop's upkeep about every 200 ms.
  void MouseCheckTimerTimer();

  bool PeriodicCheckBusy = false;
};

extern TMainForRunF* MainForRunF;

// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;

// Nesting count of operations that the command queue, the repaint and the run
// loop must not interrupt (renderings, saves, modal edits); they wait while it
// is above 0.
extern int BusyDepth;

// The exit command's name for an unnamed board: saveFolder + "/" + the date as
// "yyyy年mm月dd日(weekday)" + "/" + boardName + " " + the time as
// "m月d日hh時mm分ss秒" + ".jpeg".
std::string DatedSavePath(const std::string& saveFolder, const std::string& boardName, const struct tm& when);
