#pragma once

#include <string>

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
};

extern TMainForRunF* MainForRunF;

// Nesting count of operations that the command queue, the repaint and the run
// loop must not interrupt (renderings, saves, modal edits); they wait while it
// is above 0.
extern int BusyDepth;
