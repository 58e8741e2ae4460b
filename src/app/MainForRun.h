#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "core/Rect.h"
#include "model/ObjRef.h"
#include "model/PartTransform.h"

class TObj;

// A value of a deferred command: a part (held as a reference, so that a part
// freed while the command waits reads as none) or a number.
struct TCommandValue {
  TCommandValue() = default;
  TCommandValue(std::nullptr_t) {}              // NOLINT: no value
  TCommandValue(TObj* part) : Part(part) {}     // NOLINT: a part converts to its value
  TCommandValue(std::int32_t number) : Number(number) {}  // NOLINT: so does a number

  TObjRef Part;
  std::int32_t Number = 0;
};

// One deferred command: run by the idle pass of the main loop, never inside
// the handler that posted it.
struct TEventData {
  std::uint8_t Code = 0;
  TCommandValue Data;
  TCommandValue Argument;
  std::string Text;
};

// One part shown on the current page, as the last repaint pass saw it.
struct TShownPartItem {
  // Reads as none once the part is freed; the next pass drops the item.
  TObjRef Part;
  std::int32_t Stamp = 0;
  // Board pixels, grown for the selection frame and connector dots.
  TRect Bounds;
  TPartTransform Transform;
  bool Seen = false;
};

// The main window's state and handlers (the window itself is a thin Qt view).
// One instance for the whole process (`MainForRunF`, null while none exists).
class TMainForRunF {
 public:
  TMainForRunF();
  virtual ~TMainForRunF();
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

  // ---- Deferred command queue (MainForRunCommands.cpp) ----

  // Appends a command; the first blocking command posted into an empty queue
  // holds pointer and key input until the pass that runs it.
  TEventData& PostCommand(TCommandValue data, TCommandValue argument, int code);
  TEventData& PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text, int code);
  // Queued commands with this code, this Data and the part as Argument.
  int CountQueuedCommands(TCommandValue data, TObj* part, int code) const;
  virtual void ExecuteCommand(TEventData& item);
  // One idle pass: the queued commands, or else the repaint.
  void ProcessPending();
  // The idle pass, while a run takes input.
  void RunPending();
  // After a failure: every hold and the pointer state back to rest.
  void ResetInputState();

  std::deque<TEventData> CommandQueue;
  bool InputBlocked = false;
  bool ExecutingCommands = false;
  bool Closing = false;
  // Mouse buttons held down, as the pointer handlers track them.
  std::uint8_t ButtonsDown = 0;

  // ---- Incremental repaint (MainForRunRepaint.cpp) ----

  // Adds a client rectangle to the area re-rendered by the next idle pass.
  void InvalidateBoardRect(const TRect& rect);
  // Renders the board under a client rectangle and presents it.
  virtual void RepaintBoardRect(const TRect& rect);
  void BeginDrawListPass();
  std::size_t MarkPartTree(TObj* part, bool changed, std::size_t position);
  std::size_t UpdateDrawItem(TObj* part, bool changed, std::size_t position);
  void FlushDrawListPass();
  void ClearChangedFlags();
  // The repaint half of the idle pass.
  void RunRepaintPass();

  // The parts shown on the current page, in drawing order.
  std::vector<TShownPartItem> DrawList;
  std::int32_t PassStamp = 0;
  // Areas changed in this pass (board pixels); an empty one is a merged entry.
  std::vector<TRect> DirtyRects;
  TRect PendingRepaintRect;
  TRect FrameRepaintRect;
  // Tool parts, painted by the engine over the board.
  std::vector<TShownPartItem> ToolPartList;
  // 2: no board runs, nothing is painted; 1: background colour only; 0: normal.
  std::int32_t PaintState = 0;
  double BoardScaleX = 1.0;
  double BoardScaleY = 1.0;
  std::int32_t BoardOriginX = 0;
  std::int32_t BoardOriginY = 0;
  // Size of the window's client area (the board image).
  std::int32_t ClientWidth = 0;
  std::int32_t ClientHeight = 0;

 private:
  // The part's item with fresh bounds; a selected part grows by the margin.
  TShownPartItem MakeDrawItem(TObj* part, int selectionMargin) const;
};

extern TMainForRunF* MainForRunF;

// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;

// Nesting count of operations that the command queue, the repaint and the run
// loop must not interrupt (renderings, saves, modal edits); they wait while it
// is above 0.
extern int BusyDepth;
