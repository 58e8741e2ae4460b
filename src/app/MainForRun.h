#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Img.h"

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
  std::int32_t WindowMode = 0;
  std::int32_t BackdropKind = 0;
  // The darkest pixel that still catches the pointer on the transparent board.
  std::uint32_t CatchPixel = 0x01000000;
  // The copy of the desktop behind the board, shown on see-through pages.
  std::unique_ptr<TImg> DesktopImage;
};

extern TMainForRunF* MainForRunF;

// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;

// Nesting count of operations that the command queue, the repaint and the run
// loop must not interrupt (renderings, saves, modal edits); they wait while it
// is above 0.
extern int BusyDepth;
