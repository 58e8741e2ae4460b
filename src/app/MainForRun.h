#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/HintWinF.h"
#include "app/MyHintWindow.h"
#include "app/Placement.h"
#include "app/PointerInput.h"
#include "app/RootInfoText.h"
#include "board/BoardMenu.h"
#include "board/CommandValue.h"
#include "board/PenSample.h"
#include "board/ShownPartItem.h"
#include "core/BoardViewport.h"
#include "core/BusyGuard.h"
#include "core/Geometry.h"
#include "core/Img.h"
#include "core/Rect.h"
#include "model/HitZone.h"
#include "model/ObjRef.h"
#include "platform/FamilyLink.h"
#include "platform/WindowMarker.h"
#include "script/CommandCode.h"
#include "script/PointerState.h"
#include "ui/seethrough/SeeThroughBoard.h"

class TNetF;
struct TFileDialogAnswer;
struct TFileDialogRequest;
class TStylusDM;
class TObj;
class TMainWindowView;
class TPopupViews;
class TPartDragView;
struct tm;

// The window a drop arrived on: command 11's data.
enum class TDropWindow : std::int32_t { Main = 0, PageList = 1 };

// One deferred command: run by the idle pass of the main loop, never inside
// the handler that posted it.
struct TEventData {
  TCommandCode Code = TCommandCode::ShowCommandDialog;
  TCommandValue Data;
  TCommandValue Argument;
  std::string Text;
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
  // The colour the board is painted on, and the window around the board.
  std::uint32_t BackdropColour() const;
  // Whether the page (-1: the shown board's current page) shows the desktop
  // behind the board: a desktop page (kind 1) on a sharing client, or while
  // the transparent board is on in window mode 2. Records the page's kind in
  // BackdropKind. False until the engine has its front image.
  bool IsSeeThroughPage(int page);

  // Set by the board camera.
  TObj* BoardCameraPart = nullptr;
  bool TransparentBoard = false;
  // The last window mode applied: -1 before the first, 0 window, 2 borderless
  // full screen, 4 window kept in front.
  std::int32_t WindowMode = -1;
  std::int32_t BackdropKind = 0;
  // The transparent board's picture over the desktop, the pixels that catch
  // the pointer (CatchPixel) and the copy of the desktop behind the board.
  TSeeThroughBoard SeeThrough;

  // ---- The transparent board (MainForRunSeeThrough.cpp) ----

  // The window follows TransparentBoard (which the window modes and page
  // backdrops set): switched on, it shows the board over the desktop, or,
  // where the desktop cannot show a see-through window, says so and stays
  // off. While on, the desktop copy is refreshed a band a tick.
  void SyncTransparentBoard();
  void SetTransparentBoard(bool on);
  // Empty pixels catch the pointer (any tool but the arrow) or let it
  // through to the desktop.
  void SetCatchEmptyArea(bool on);
  // One turn of the desktop copy's refresh.
  void RefreshDesktopBackdrop();
  // Captures the desktop behind the window (band 0-7, or -1 the whole
  // window) into the copy; with moveAway the program's windows leave the
  // screen for the capture. True when the copy changed.
  bool CaptureDesktopBehind(int band, bool moveAway);
  // Whether the page (-1: the current one) holds a frozen backdrop picture
  // (a part on layer 7); with remove, every such part leaves the page.
  bool PageHasBackdropPictures(int page, bool remove);

  // ---- Freezing what shows behind a page (MainForRunFreeze.cpp) ----

  // What shows behind the page (-1 or -2: the shown board's current page) on
  // a desktop page of the transparent board, a presentation page while the
  // show runs, or a camera page with the board camera, becomes a picture
  // part ("$TrImage", mouse-drag mode 7) at the bottom of the target's page
  // (none: the shown board). A page holding such a picture is left alone;
  // an equal picture frozen before is placed again instead of a copy.
  void ComposePageImage(int page, TObj* target);
  // The current page's own picture becomes fully transparent.
  void ClearPageBackground();

  // ---- The presentation under the board (MainForRunSlideShow.cpp) ----

  // Opens a presentation file ("*" or any other file opens nothing) as our
  // own slide show when the slide-show program is installed, else with the
  // desktop's program for it; says so when neither starts. A show that is
  // open is ended first.
  void OpenPowerPoint(const std::string& path);
  // Ends the show: our own slide show is paged once more, then its window
  // is closed; the desktop's program gets its window closed.
  void EndPowerPoint();
  // Our own slide show's window comes back to where it was, or leaves the
  // screen.
  void ShowSlideShowWindow(bool show);
  // The window the show runs in, by size (a frameless full-screen window
  // counts twice): with requireTitle only windows titled as a slide show;
  // 0 when none.
  std::uint64_t FindPowerPointWindow(bool requireTitle);
  // The board turned to another page: the show (or the largest window
  // under a desktop page) goes on by a page.
  void AdvanceBackdrop();
  // The transparent board shows the desktop or a running show on the
  // current page.
  bool CurrentPageShowsBackdrop();
  // A presentation file of the kinds shown behind the board; never on a
  // sharing client.
  bool OpensAsPresentation(const std::string& path) const;

  // 0 none, 1 opened with the desktop's program, 2 our own slide show.
  int PowerPointMode = 0;
  std::uint64_t PowerPointWindow = 0;
  // Our slide show's left edge before it was first moved off screen; -1
  // not read yet.
  int SlideShowLeft = -1;

  // ---- The main window's life values read by the window modes, ending and
  // activation (MainForRunEnding.cpp) ----

  // The board being run; owned here.
  std::unique_ptr<TObj> BoardRoot;
  // The board's file; empty while it has no name.
  std::string DocumentPath;
  // A file named on the command line that does not exist (then no document
  // was named): the start-up tells the user and starts a new board.
  std::string MissingDocumentPath;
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
  // 2 while no board runs (nothing is painted), 1 background colour only,
  // 0 normal.
  int PaintState = 2;
  // The board's area in the window ("client pixels" of the handlers), the
  // zoom and the mapping of client pixels to the board.
  TBoardViewport Viewport;
  bool ViewChanged = false;
  bool PointerRefresh = false;
  int Volume = 100;
  int Speed = 100;
  // The record clock: engine steps of the record button's recording, -1
  // while the button is idle.
  int RecordTime = -1;
  // The record button's first and second press (MainForRunRecording.cpp).
  void StartRecording();
  void StopRecording();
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
  // A borderless window: the board stays in front and the program's other
  // windows close.
  void CloseOtherForms();
  // The window moved or changed size.
  void OnWindowPosChanged();
  // The window moved: true while the move needs nothing more (no progress
  // window is active).
  bool OnWindowMove();
  // Whether a click on the window activates it: not while the transparent
  // board lets clicks through to the desktop. The click itself always goes on.
  bool OnMouseActivate() const { return !TransparentBoard; }
  void OnDisplayChange() { DisplayChanged = true; }
  // Gives the current page backdrop kind 0 (white board), 1 (desktop), 2
  // (presentation) or 3 (camera); keepPicture keeps the page as it was and
  // puts the new backdrop on a page after it.
  void SetPageBackdrop(int kind, bool keepPicture);
  // Makes board the shown and running board: the run of the old one stops
  // and the old board is freed. restoreWindow puts a framed window back to
  // its normal place.
  void ReplaceBoard(std::unique_ptr<TObj> board, bool restoreWindow);
  // Gives the part a text child named and showing name, unless the part has
  // left the board or already has a child of that name.
  void AddNamedTextPart(TObj* parent, const std::string& name);
  // Command 84: the message a statement sent to a part; a "Quit" closes the
  // window once however often it is sent.
  void RunPartMessage(TObj* part, const std::string& text);
  // Clears the mark the tablet packets read; the engine resets it whenever
  // it changes tools.
  void ResetStylusMark() { StylusMark = 0; }
  std::uint8_t StylusMark = 0;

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
  // The board is about to go without a question (the session ends, another
  // board replaces it): edits are saved as AutoSaveMode says, or kept as a
  // dated copy where it would ask. When that fails (a full disk) the copy
  // goes to the temporary or the runtime folder, and the message of the
  // failure names where.
  void KeepEditedBoard();
  // A board from another board is about to take the shown board's place,
  // whatever the exit settings say: an edited board, or one that came from
  // another board itself and may be the only copy of its lesson, is kept as
  // a dated copy first, named by a line in the message window. False when it
  // could not be kept (the save said why): the received board must not
  // replace it then.
  bool KeepBoardBeforePeerReplace();
  // The shown board came from another board and has not been saved here
  // since.
  bool BoardFromPeer = false;
  // Saves the board under DocumentPath; the path written, or empty.
  std::string SaveOverwrite();
  // Save-as of the part (the board root or one part) in the kind: 1 board
  // file (a part as a board of its own), 2 image, 3 self-running program, 7
  // movie, 10 a separate board. The path written, or empty (cancelled or
  // failed).
  std::string SaveAs(int kind, TObj* part);
  // The self-running program at path (".exe" forced); an update board left
  // beside it is offered for deletion first. 0 when written.
  int SaveAsRunTimeExe(const std::string& path);
  // The save dialog's default extension for its filter entry.
  static std::string SaveDialogTypeChange(const std::string& filter, int filterIndex);
  // The name dialog of a board without a usable name: the root's name and
  // the time in the data folder. Empty when cancelled.
  std::string AskSaveName();
  // The board as a JPEG board at path; the path, or empty when it failed.
  std::string WriteJpegBoard(const std::string& path);
  // The picture export dialog for the part, proposing path; true when it
  // wrote the pictures.
  bool ExportPictures(const std::string& path, TObj* part);
  // A folder setting as a path: empty means the desktop, a leading "." the
  // data folder.
  std::string ResolveFolderSetting(const std::string& text) const;
  // A folder setting the program writes in. A board from another board
  // brought its settings with it, and the sender never chooses where this
  // computer writes: its boards go to the fallback until saved here.
  std::string WriteFolderSetting(const std::string& text, const std::string& fallback) const;

  // Asks the run engine to stop; the end of the run calls EndBoardSession.
  void EndBoard();
  // SaveOverwrite, naming an unnamed board by the day first; a board whose
  // file's form cannot be written here is kept as a dated copy, and the
  // teacher is told where. False (and the name as it was) when nothing was
  // saved.
  bool SaveNamed();
  // The board saved under the folder and name of the day, its own name
  // unchanged; the path written, or empty.
  std::string KeepDatedCopy();
  // The user changed the board (its parts, pages, drawings or settings)
  // since it was opened or last saved: only then does closing save or ask.
  // Turning pages, zooming and moving the window change nothing.
  bool BoardChangedSinceSave() const;
  // The board as it is now counts as saved.
  void MarkBoardSaved();
  // The change hub's count of the user's edits when the board was opened or
  // last saved.
  std::uint64_t EditsAtLastSave = 0;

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
  // Where in a client area of width x height the board shows, keeping its
  // shape (the whole area while no board is open).
  TRect FitBoardArea(int width, int height) const;
  // The run loop's upkeep about every 200 ms.
  void MouseCheckTimerTimer();

  bool PeriodicCheckBusy = false;
  // ---- Deferred command queue (MainForRunCommands.cpp) ----

  // Appends a command; the first blocking command posted into an empty queue
  // holds pointer and key input until the pass that runs it.
  TEventData& PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code);
  TEventData& PostCommandText(TCommandValue data, TCommandValue argument, const std::string& text,
                              TCommandCode code);
  // Queued commands with this code, this Data and the part as Argument.
  int CountQueuedCommands(TCommandValue data, TObj* part, TCommandCode code) const;
  virtual void ExecuteCommand(TEventData& item);
  // One idle pass: the queued commands, or else the repaint.
  void ProcessPending();
  // Something the idle pass must not interrupt is under way (a rendering, a
  // paint of the engine, the run loop's tick, a guarded message pump).
  bool PassHeld() const;
  // The run loop's tick is held back (the progress window giving the window
  // back, an export stepping the board frame by frame): nothing may run its
  // pass ahead of it.
  bool TickHeldBack() const;
  // The repaint half of the idle pass at once, for a modal dialog that
  // changes the board live; when it cannot run now it waits for the next
  // pass. Queued commands keep waiting either way.
  void RepaintNow();
  // The idle pass, while a run takes input.
  void RunPending();
  // After a failure: every hold and the pointer state back to rest.
  void ResetInputState();

  std::deque<TEventData> CommandQueue;
  bool InputBlocked = false;
  bool ExecutingCommands = false;
  // Mouse buttons held down, as the pointer handlers track them.
  std::uint8_t ButtonsDown = 0;

  // ---- Incremental repaint (MainForRunRepaint.cpp) ----

  // Adds a client rectangle to the area re-rendered by the next idle pass.
  void InvalidateBoardRect(const TRect& rect);
  // Renders the board under a client rectangle and presents it.
  virtual void RepaintBoardRect(const TRect& rect);
  void BeginDrawListPass();
  // What a walk of the part tree read: the tree's edit count before it and
  // the parts and state that decide what shows.
  struct TMarkedTree {
    std::uint64_t Edits = 0;
    const TObj* Board = nullptr;
    const TObj* Carried = nullptr;
    const TObj* Selected = nullptr;
    bool RunLive = false;
    std::size_t Items = 0;
    bool Valid = false;
  };
  TMarkedTree MarkedTreeNow() const;
  // Whether the tree may have changed since the last complete walk.
  bool PartTreeToMark() const;
  std::size_t MarkPartTree(TObj* part, bool changed, std::size_t position);
  std::size_t UpdateDrawItem(TObj* part, bool changed, std::size_t position);
  void FlushDrawListPass();
  void ClearChangedFlags();
  // The repaint half of the idle pass; the message pump is blocked
  // throughout.
  void RunRepaintPass();

  // The parts shown on the current page, in drawing order.
  std::vector<TShownPartItem> DrawList;
  // The walk of the part tree copies each page's children here, one stretch
  // per level, so that a pass allocates nothing once the board has been shown.
  std::vector<TObj*> MarkWalk;
  TMarkedTree LastMarked;
  std::int32_t PassStamp = 0;
  // Areas changed in this pass (board pixels); an empty one is a merged entry.
  std::vector<TRect> DirtyRects;
  TRect PendingRepaintRect;
  TRect FrameRepaintRect;
  // Tool parts, painted by the engine over the board.
  std::vector<TShownPartItem> ToolPartList;

  // ---- Presenting the board (MainForRunPresent.cpp) ----

  // Puts a painted area of the board (the image's bounds, client pixels)
  // into the window's picture and has the window show it there.
  void PaintBoardImage(const TImg& image, const TRect& rect);
  // The window's picture for the engine to paint area into directly: when
  // area is the whole client area and the window shows the board as
  // painted (not premultiplied over the desktop); none otherwise.
  TImg* BoardPictureFor(const TRect& area);
  // The same into the transparent board's picture over the desktop.
  void PaintSeeThrough(const TImg& image, const TRect& area);
  // Zoomed over the desktop, the board's empty areas show the desktop copy
  // zoomed as the board is (img covers the client pixels of area).
  void PaintZoomedDesktop(TImg& img, const TRect& area) const;
  // After the handler of an input event: what it changed (a pen's segment,
  // a hover, a dragged part) is shown at once by the repaint pass the next
  // tick would run, rather than up to a tick later; the tick then finds
  // nothing left. Queued commands keep their turn at the tick, and nothing
  // happens while the pass could not run there either.
  void PresentInput();
  // Idle moments bring in the memory a stroke on the shown page writes, so
  // that the pen's first crossing of it does not wait for page faults:
  // whether some is left to bring in now (the board shown, no button or pen
  // down), and bringing in a slice of it; true while some remains.
  bool DrawingMemoryToWarm() const;
  bool WarmDrawingMemory();
  // Shows the cursor the engine chose (its WindowCursor) over the window.
  void ShowEngineCursor();

  // What the window shows, client pixels; made at the client size by the
  // first presentation after a resize.
  std::unique_ptr<TImg> ScreenImage;
  // The cursor id last given to the window; -1 before the first.
  int ShownCursor = -1;

  // ---- Hit testing (MainForRunHitTest.cpp) ----

  // The topmost part under a board point (client point plus the board
  // origin) and the zone of it there. With below, only parts drawn below
  // that part count.
  TObj* HitTestParts(double x, double y, THitZone& zone, TObj* below = nullptr);
  // The part under the point among the selected part's descendants and its
  // draggable siblings below it, raised to a child or sibling of it.
  TObj* HitTestBelowPart(double x, double y);
  // The topmost visible part whose box holds the point (a text or a table
  // only, with the flag).
  TObj* HitTestVisibleParts(double x, double y, bool textOrTableOnly);
  // A part that can take the dragged part at the point.
  TObj* FindDropTargetPart(TObj* part, double x, double y);
  // Whether a client point lies on the selected part (24 pixels around it
  // included).
  bool IsPointOnSelectedPart(std::int32_t x, std::int32_t y);

  // Sizes of the selection frame's handles, screen pixels.
  std::int32_t HandleSizeX = 10;
  std::int32_t HandleSizeY = 10;

  // ---- Pointer routing (MainForRunPointer.cpp) ----

  // The window's pointer events, from the window itself or from the tablet
  // module, the run engine or the program (sender None). The sample is the
  // event as its device gave it, in client pixels; the routing hands it on
  // to the board's tools unchanged but for the buttons it sees held.
  void FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift, const TPenSample& sample);
  void FormMouseMove(TPointerSender sender, std::uint16_t shift, const TPenSample& sample);
  void FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, const TPenSample& sample);
  // The same at a whole client pixel with no device behind it, now.
  void FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseDown(sender, button, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseMove(TPointerSender sender, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseMove(sender, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseUp(sender, button, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseEnter();
  void FormMouseLeave();
  // Releases a left press whose release was lost.
  void CancelStaleLeftPress();
  // The window became active or inactive.
  void SetWindowActive(bool active);
  // The engine's hover and move at a client point, as if the pointer moved
  // there.
  void RefreshPointerAt(std::int32_t x, std::int32_t y);

  bool WindowActive = true;
  bool LeftDown = false;
  // Pen or touch events arrived while the window was active: its own mouse
  // events would repeat them.
  bool PenEventsSeen = false;
  std::uint16_t SavedShift = 0;
  TIntPoint PressPoint;
  TIntPoint PressScreenPoint;
  TIntPoint PressWindowPos;
  TIntPoint LastPoint;
  TIntPoint ReleasePoint;
  int PressTime = 0;
  int MoveTime = 0;
  int ReleaseTime = 0;
  bool ReleaseSeen = false;
  // The pointer went 32 pixels or more from the press with a button down.
  bool Dragged = false;
  bool WindowDragging = false;
  bool WindowDragMoved = false;
  TObjRef HitPart;
  TObjRef PressPart;
  THitZone HitZone = THitZone::None;
  bool PendingDoubleClick = false;
  // Shift-drag: 0 none, 1 waiting for 32 pixels of travel, 2 horizontal, 3
  // vertical.
  std::int32_t AxisLockState = 0;
  std::int32_t AxisLockMode = 0;
  TIntPoint AxisLockStart;
  // During a left press the pointer left the client area.
  bool LeftClient = false;
  // A move with a sender came since the last made-up move was routed.
  bool RealMoveSeen = false;
  // The press started a drawing stroke: a cancelled press takes it back.
  bool DrawingPress = false;
  bool AutoPageShow = false;
  // The automatic page show (AutoPageShow.cpp), from the engine's slide-show
  // setting (command 73); ending it gives each page back its own time (by
  // page id) and the tool bar its display setting.
  void BeginAutoPageShow();
  void EndAutoPageShow();
  // A release on the board while the show runs: the arrow's left button
  // turns to the next page, its right button back; the right button of
  // another tool brings the arrow back.
  void AutoPageShowRelease(TMouseButton button);
  std::vector<std::pair<std::int32_t, std::int32_t>> SavedShowPageTimes;
  std::int32_t SavedShowToolDisplay = 0;
  // Pen and touch contacts that do not drive the pointer.
  std::vector<TPenContact> PenContacts;
  // The run engine's state of each pen or touch contact.
  std::vector<std::unique_ptr<TPointerState>> PenStates;

  // ---- Keys and wheel (MainForRunKeys.cpp) ----

  // Virtual-key codes; a key set to 0 was consumed.
  void FormKeyDown(int& key, std::uint16_t shift);
  void FormKeyUp(int& key, std::uint16_t shift);
  void FormKeyPress(char32_t& key);
  // Keys forwarded by dialogs and tool windows (source 4 with the flag, else
  // 3); they never reach the parts.
  void ForwardDialogKeyDown(int& key, bool flag, std::uint16_t shift);
  void ForwardDialogKeyPress(char32_t& key, bool flag);
  // source 0: the main window itself.
  void HandleKeyDown(int& key, std::uint16_t shift, int source);
  void HandleKeyUp(int& key, std::uint16_t shift, int source);
  char32_t HandleKeyPress(char32_t key, int source);
  // One wheel notch at a client point; answers whether it was handled.
  bool FormMouseWheelDown(std::uint16_t shift, std::int32_t x, std::int32_t y);
  bool FormMouseWheelUp(std::uint16_t shift, std::int32_t x, std::int32_t y);

  // ---- Hints (MainForRunHints.cpp, MyHintWindow.cpp, HintWinF.cpp) ----

  // The hint level everywhere it is kept (0 none, 1-7 which hints show).
  void SetHintLevel(int level);
  // Dialogs silence hints around their modal phase.
  void SuppressHints(bool flag);
  // The hint and information windows' font size (15 below 9).
  void SetEditorFontSize(int size);
  // The application's current hint changed: the hint window's memo shows it.
  void OnApplicationHint(const std::string& hint);
  // The window's hint follows the engine's hint text, else the run engine's,
  // else the board's information text.
  void UpdateWindowHint();
  // Input that may close the shown hint.
  void HintMessage(TMyHintWindow::TMessage message);
  // The hint's timer: a hint shows once the pointer rests over it, and goes
  // after a while.
  void HintTick();
  // Whether HintTick has anything to do: a hint shown, or one waiting to show.
  bool HintPending() const { return HintShown || (!Hint.empty() && ShowHints); }
  // The shown hint goes, and the next shows only after the pointer rests.
  void CancelHint();

  // The window's hint; shown only while hints are not suppressed.
  std::string Hint;
  // The board's information text as the hint last read it.
  TRootInfoText RootInfo;
  bool ShowHints = true;
  // Millisecond of day the hint delay started; 0 not started.
  int HintStartTime = 0;
  // The cursor when the hint was last painted; x -1000: no hint shows.
  TIntPoint HintCursorPos{-1000, 0};
  TMyHintWindow HintWindow{*this};
  THintWinF HintWin;
  bool HintShown = false;
  int HintShownTime = 0;
  // Millisecond of day before which the next hint is not tried.
  int HintRetryTime = 0;
  // The views of the menu and the hints; none in tests that need none.
  TPopupViews* Popups = nullptr;

  // ---- The board menu and what the menu and keys ask of the window (MainForRunMenu.cpp) ----

  // Command 9: the board menu at the pointer (the list board's item menu for
  // item).
  void PopupBoardMenu(TObj* item);
  // The menu of a running board outside the editor, with its check marks
  // and limits as they are now (RunTimeMenu.cpp).
  TMenuItem RunTimePopupMenu() const;
  void PopupRunTimeMenu();
  // Semi-transparency (opacity 192) on or off.
  void DispTrMItemClick();
  // The window frame on or off, the client size kept.
  void DispBoarderMItemClick();
  bool SemiTransparent = false;
  // The menus' full-screen toggle, through the command dialog's buttons.
  void FullScreenMItemClick();
  // Opens the help; then the hint window shows.
  void ShowHelp();
  // The edit panel's choice carried out on a part (EditPanelActions.cpp):
  // the placement code to insert with, -1 when the action is done.
  int ApplyEditPanelAction(TObj* part, int action, int placement);
  // Puts part where the placement code says, into target (none: the board)
  // at the client point (InsertObjects.cpp); answers the part made, or none
  // when only existing parts changed.
  TObj* InsertObjects(TObj* part, TObj* target, int placement, TIntPoint point);
  // Offers part in the edit panel at the pointer (or at the client point
  // at) and carries out the choice (kind 0 new child, 1 new or pasted part,
  // 3 pointer release).
  void AskInsertObject(TObj* part, int kind, bool paste = false, const TIntPoint* at = nullptr);
  // The part offered or acted on by the edit panel, and where it goes.
  TObjRef DraggedPart;
  TObjRef DropTarget;
  // Engine steps for a part just placed; its page position kept.
  void UpdatePlacedPart(TObj* part);
  // Choices 101, 119 and 127 on the part offered: its page or the part.
  void DeleteOffered(int action);
  // The pointer in client pixels.
  TIntPoint CursorInClient() const;
  // Steps of InsertObjects (InsertObjects.cpp).
  TObj* AddPart(TObj* source, TObj* target, TPlacement code, TIntPoint point);
  void PlaceAtPoint(TObj* part, TPlacement code, TIntPoint point);
  void MakeBackgroundPart(TObj* part);
  void StackAsBackground(TObj* part);
  TObj* ReplacePart(TObj* source, TObj* target);
  void TogglePartTransparent(TObj* part);
  void DrawToFrontAndDelete(TObj* part);
  void AddCoveringPage(TObj* part, std::uint32_t colour);
  void DuplicatePage(TObj* part);
  void AddEmptyPage(TObj* target);
  TObj* AddOnNewPage(TObj* source, TObj* target);
  // A new page of the target after its current one, the source added there
  // as a child that does not drag.
  TObj* AddOnNewPartPage(TObj* source, TObj* target, TIntPoint point);
  // Pages of a part into another (CopyPages.cpp): pages first..last (-1 the
  // source's current page) after the target's current page, scaled
  // uniformly to the target's box; skipDrawImages leaves "$DrawImage" parts
  // out. Never past 1000 pages.
  void CopyPagesInto(TObj* target, TObj* source, int first, int last, int transparency, bool skipDrawImages);
  // Every page of a board from elsewhere after the target's current page,
  // stretched to the target's box, with the board's pen drawing.
  void AppendBoardPages(TObj* target, TObj* source);
  int CopyPageRange(TObj* target, TObj* source, int first, int last, double sx, double sy, int transparency,
                    bool skipDrawImages);
  TObj* AddAsPages(TObj* source, TObj* target, TPlacement code);
  // The part drawn into its parent's picture, and into the page's
  // background parts when the parent is the board; then removed from its
  // page (DrawIntoParent.cpp).
  void DrawIntoParentAndDelete(TObj* source);
  void StampIntoBackgroundParts(TObj* source, TObj* root);
  // The target's picture on its current page replaced by the source drawn
  // with its children, stretched to the target's box.
  void ReplaceImage(TObj* source, TObj* target);
  // The part with its children into the front drawing, the children removed.
  void DrawChildrenToFront(TObj* source);
  // The children of the part's page drawn into its own picture and removed.
  void FlattenChildren(TObj* part);
  // Every part on the part's current page hidden and removed, last first.
  void RemoveShownChildren(TObj* part);
  // The board's current page made one image part (PageToPart.cpp).
  TObj* PageToPart(TObj* board);
  // The children of a group as separate parts of the board (PlaceChildren.cpp).
  TObj* PlaceChildren(TObj* source, TObj* target);
  // The background colour made transparent in every frame of the part
  // (TransparencyOptions), its box set from the content.
  void MakePartTransparent(TObj* part);
  // The window's remembered drop point (client pixels).
  TIntPoint DropPoint;
  // The options parts are drawn into the board with: 1 see-through
  // background colour, 2 see-through outside.
  int TransparencyOptions = 0;

  // ---- Tablet input (StylusDM.cpp) ----

  // Makes the tablet module on the window's first paint and switches tablet
  // input on as the configuration says.
  void EnsureStylusModule();

  std::unique_ptr<TStylusDM> StylusModule;

  // ---- The file-list board (ListBoard.cpp, ListBoardMenu.cpp, ThumbnailCache.cpp) ----

  // Collects the board and settings files of the data folder and makes the
  // shown board the list board (one made when there is none), with as many
  // pages as the tiles need; builds page 0. Nothing without a data folder.
  void CollectListFiles();
  // Builds the list page's tiles when it has none yet.
  void BuildListPage(int page);
  // Empties the thumbnail cache and collects the lists again.
  void ReLoadMItemClick();
  // One slice (about 100 ms) of the shown list page's waiting tile pictures.
  void UpdateThumbnailCache();
  // Called while a tile's picture decodes: sound and the window go on.
  void JpegLoadProgress();
  // The item menu of a tile (command 9 on the list board).
  void PopupListMenu(TObj* item);
  enum class TListMenuEntry { Open, OpenNewWindow, Delete, ChangeFileName, MakeShortCut };
  // The entry acts on MenuTargetPart (else PointerPart).
  void OpenMenuItemClick(TListMenuEntry entry);
  // An executable part on the list board asked for a target the program
  // opens itself: "?" (by the part's name or text) or a board.
  void OpenListTarget(TObj* part, const std::string& target);
  void PostListSettingsCommand();
  // Command 61: loads a settings file an executable part chose, else shows
  // the settings dialog; reloads the list when the settings files changed.
  void RunListSettingsCommand();

  std::string AskListFile();
  void OpenInThisWindow(const std::string& path);

  std::vector<std::string> ListSettingsFiles;
  std::vector<std::string> ListBoardFiles;
  bool ListsCollected = false;
  std::unique_ptr<TObj> ThumbnailCache;
  bool ThumbnailBusy = false;
  TObjRef MenuTargetPart;
  TObjRef PointerPart;
  // The list board's open-and-add chose this file as the next board.
  std::string ListOpenedFile;
  // Where the list board's open-file dialog opens: the folder of the file
  // chosen last.
  std::string ListOpenFolder;

  // ---- Adding files (OpenFiles.cpp) ----

  // Command 31: pictures and boards chosen go to the drop command (11), a
  // presentation becomes the last page's background; on the file-list board
  // the first file chosen opens as the next board.
  void OpenFilesToAdd();
  // The paths that still exist wait for command 11; nothing is posted when
  // none does.
  void PostFileList(const std::vector<std::string>& paths);
  // A drop carrying another instance's exchange file, as the text the drag
  // offered under kExchangeMimeType; false when nothing was taken.
  bool TakeExchangeDrop(const std::string& exchange, TIntPoint at);

  std::vector<std::string> PendingDropFiles;
  std::int32_t PlacementCode = 0;
  std::int32_t PanelFlags = 0;
  // The presentation shown as the file background of pages.
  std::string PresentationFile;
  // Where the open-and-add dialog opens: the folder of the file chosen last.
  std::string AddFilesFolder;

  // ---- Opening a file by its kind and drops (OpenFileByType*.cpp, Drop*.cpp) ----

  // The file as what its kind makes (a board, a picture, a table, a sound, a
  // launcher, ...). loadOnly: kept as PendingObject, nothing inserted; the
  // answer is 2 when a movie or sound import made it, else 1. Otherwise the
  // object (PendingObject when path is empty and one is set) goes into target
  // with the placement code at the client point; 0. serial 1 offers the
  // serial-numbered pictures beside a picture as pages.
  int OpenFileByType(const std::string& path, TObj* target, int placement, TIntPoint at, bool loadOnly, int serial);
  // The pictures to load for path: the serial-numbered ones beside it when
  // there are several and the user wants them (answer 1), else path alone (0).
  int CollectSerialImages(const std::string& path, std::vector<std::string>& list);
  // Command 11: the pending drop list onto the window it was dropped on.
  void DropAtPosition(TDropWindow window, bool ask);
  // Files dropped on a window (or pasted): they wait for command 11; on the
  // file-list board the last one opens as the next board.
  void TakeDroppedFiles(const std::vector<std::string>& paths, TDropWindow window);
  // A drop of another program: its items ("*1" links, "*2" texts, "*2" with
  // a picture), its title and picture wait for command 11.
  void TakeOleDrop(const std::vector<std::string>& files, const std::vector<std::string>& items,
                   const std::string& title, std::unique_ptr<TImg> picture,
                   TDropWindow window = TDropWindow::Main);
  // Where a drop on the window lands: point, target and page.
  void LocateDropPoint(TDropWindow window);
  // A web link as an image part fetched into the temporary folder; none when
  // the link is no picture this program fetches.
  std::unique_ptr<TObj> PartFromUrl(const std::string& url);
  // The data folder in the desktop's file manager.
  void OpenDataFolder();
  // Steps of command 11 (DropAtPosition.cpp, DropPageList.cpp): the part a
  // link, text or picture item makes; a settings file or presentation
  // dropped (true: the drop ends); the items put in with the placement
  // code; the copies on the page list's page; the drop's state cleared.
  std::unique_ptr<TObj> PartFromSpecialItem(const std::string& item);
  bool DropSettingsOrPresentation();
  void InsertDroppedItems(int code, int n);
  void DropOnPageList();
  void EndDrop();

  // The object made from the first pending drop item, waiting to be inserted.
  std::unique_ptr<TObj> PendingObject;
  // The serial-picture question's remembered answer: 0 ask, 1 one picture,
  // 2 or more all.
  int SerialImageAnswer = 0;
  // The title that came with the last drop of another program.
  std::string DropTitle;
  // The picture that came with it (the "*2" item without text).
  std::unique_ptr<TImg> DropPicture;
  // The page a drop on the page list lands on (negative: none).
  int DropPage = -1;
  // The point of the last drop on a window, client pixels; negative x: take
  // the pointer.
  TIntPoint DropCursor{-1, -1};

  // ---- Clipboard (MainForRunClipboard.cpp) ----

  // Commands 48 and 25 on the shown board.
  void CopyToClipboard(TMenuItemId item);
  void PasteFromClipboard(bool fromMenu);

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

  // The page switches of the command line on the loaded board (/L, /H, /P,
  // /R, /S, /V, /W); result takes the /R count. True when /L or /P was given.
  bool ApplyPageSwitches(TObj* board, int& result);
  // The /P parameter; a tab while none was given.
  std::string ParamText = "\t";
  // The /R count: page animation loops (-1 stops it); none given: -2.
  int PageLoopSwitch = -2;
  bool PageSwitchesApplied = false;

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
  // The password a board's header keeps (CP932 in the file, UTF-8 here).
  std::string BoardPassword() const;
  // A board that asks for its password: true once it was given (or need not
  // be: the "/P" switch's text, or a password remembered on this computer);
  // false when the user cancelled (the program then ends).
  bool AskBoardPassword();
  // Places and sizes the window for the board that starts.
  void PlaceStartWindow();
  // The board fits its monitor but a framed window round it would not fit
  // the work area: the window shows maximized instead.
  bool BoardFillsItsMonitor();

  bool StartTimerArmed = false;
  std::uint8_t StartTicks = 0;
  std::int32_t BoardFlags = 0;
  std::int32_t BoardOptions = 0;
  bool PasswordRequired = false;
  bool DragOutDisabled = false;
  bool AcceptDrops = false;
  bool StayOnTop = false;
  bool SmoothDrawingDefault = false;
  bool NoSpaceKeyPagingCopy = false;
  bool HideRunErrorsCopy = false;
  bool HideCalcErrorsCopy = false;
  int HintLevel = 0;
  int HintFontSize = 15;
  // The "*****" argument asked for a new board of its own size and name.
  bool FiveStarStart = false;
  // How a play-only window is placed: 0 centred, 1 at its saved corner, 2
  // maximised (borderless), 3 minimised.
  int WindowPlacement = 0;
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

  // ---- Other instances of the program (FamilyMessages.cpp) ----

  // Listens for the requests of the other instances; nothing without a
  // runtime folder.
  void OpenFamilyListener();
  // Answers one request waiting on FamilyListener (its handle is readable).
  void ServeFamilyRequest();
  // The reply to a request of the instance sender.
  std::uint32_t HandleFamilyRequest(const TFamilyRequest& request, std::uint32_t sender);
  // The clip object of the instance with this id, as a new detached part
  // the caller owns (a copy of ClipObject for the own id); null when there
  // is none or the peer refuses.
  TObj* PullObjectFromWindow(std::uint32_t instanceId);
  // Asks every other borderless instance to minimize.
  void MinimizeFamilyWindows();

  TFamilyListener FamilyListener;
  // The last text another program sent to be kept; nothing else reads it.
  std::string LastFamilyText;
  // The private copy of the last part copied to the clipboard.
  std::unique_ptr<TObj> ClipObject;

  // ---- Parts dragged between windows and edited in another instance
  // (ExchangeDrop.cpp, DragOut.cpp, LinkedEditing.cpp) ----

  // Whether a part dropped by another instance would be taken now: a board
  // that takes drops, no panel open, no queued command running.
  bool MayTakeDrop() const;
  // The part in the exchange file that instance sender wrote for a drag; it
  // waits in PeerDropPart for command 12. False when nothing was taken.
  bool TakePeerDrop(const std::string& path, std::uint32_t sender);
  // Command 12: the part from another instance offered at the pointer.
  void DropObjectFromPeer();
  // Command 56: the part (the shown board for its page) dragged out of the
  // window until released; true when the drag ran.
  bool DragPartOut(TObj* part);
  // Command 13: a drag out released over this window.
  void DragOutEnd();
  // The dragged part as a JPEG board in the mail folder of the data folder,
  // named after it and the time; the path, or empty when not written.
  std::string WriteDraggedJpeg(TObj* part, const std::string& path);
  std::string DraggedJpegPath(TObj* part) const;
  // The dragged part as this instance's drag exchange file; the path, or
  // empty.
  std::string WriteDragExchange(TObj* part);
  // Starts another instance of the program with the arguments; with a part,
  // the part is written to a file of its own that the instance edits and
  // gives back ("/EditLink*" arguments).
  void OpenInNewInstance(TObj* part, const std::string& arguments);
  // The save of a board opened for linked editing: written to its file and
  // handed back to the instance that started this one. False when nothing
  // was sent.
  bool SendEditLinkBack();
  // An edited part coming back ("EditLink*" key "*" file): it replaces the
  // part of that key. False when nothing was replaced.
  bool ReceiveEditLink(const std::string& text);

  // The part another instance dropped, until command 12 places it.
  std::unique_ptr<TObj> PeerDropPart;
  // The part being dragged out of the window, and whether a drag out runs.
  TObjRef DragOutPart;
  bool DragSource = false;
  bool DuringOleDrag = false;
  // During a drag out the pointer came back over the selected part.
  bool DragReentered = false;
  // The desktop's drag; none in tests that need none.
  TPartDragView* PartDrag = nullptr;
  // The instance that started this one for linked editing; 0 when none.
  std::uint32_t EditLinkWindow = 0;

  // ---- Temporary folder (TempFolder.cpp) ----

  // Makes this instance's own temporary folder (mode 0700, held by a lock).
  // Those of instances that have gone and are a day old are removed later
  // (SweepGoneInstanceFolders): looking at every folder left beside it must
  // not hold the board's first view back.
  void PrepareTempFolder();
  // Removes the folders PrepareTempFolder left to remove, once; called by the
  // upkeep once the start-up has shown the board.
  void SweepGoneInstanceFolders();
  // Removes the folder and its contents at exit.
  void RemoveTempFolder();

  // Empty: nothing to clean at exit.
  std::string TempFolder;
  // The folder whose gone instances' folders are still to be removed; empty
  // once done.
  std::string InstanceSweepBase;
  // The lock that marks TempFolder as in use; -1 when none.
  int TempFolderLock = -1;
  // The 256 colours of the index palette, for the colour dialog.
  std::array<std::uint32_t, 256> PaletteColors{};

  // ---- Printing (MainForRunPrint.cpp) ----

  // The print request of the menus: the board is printed by command 19.
  void PrintMItemClick();
  // Command 19.
  void PrintBoard();

  // ---- Main window utilities (WindowUtilities.cpp) ----

  // Makes the folder (asking first unless quiet) for an editable board of
  // the program itself; true only when it was made now.
  bool EnsureFolder(const std::string& path, bool quiet);
  // Runs a common dialog (its Execute) while the window knows that a file
  // dialog is open; true when the user confirmed.
  bool ExecuteDialog(const std::function<bool()>& execute);
  // A file dialog through ExecuteDialog, with the hourglass shown while it
  // runs when busy; the answer is not accepted when it was cancelled.
  TFileDialogAnswer AskFileDialog(const TFileDialogRequest& request, bool busy);
  // The program's name and version in an information box.
  void VersionMItemClick();
  void SaveAVIFileMItemClick();
  // An allocation failed: the drawing-layer caches are written back and
  // freed, and the boards drop their container page caches, before the
  // allocator tries once more.
  void ReleaseMemoryCaches();

 private:
  // Held by work that queued commands, the repaint pass and the run loop's
  // tick must wait for; the layers below reach it as BusyGuard().
  TBusyCount Busy;
  // The part's item with fresh bounds; a selected part grows by the margin.
  TShownPartItem MakeDrawItem(TObj* part, int selectionMargin) const;
  // The release once its sender is settled (x, y: the sample's whole pixel).
  void RouteMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, TPenSample sample, std::int32_t x,
                    std::int32_t y);
};

extern TMainForRunF* MainForRunF;

// The command-line argument that opens the file-list board.
inline constexpr char kListBoardArgument[] = "?";

// The exit command's name for an unnamed board: saveFolder + "/" + the date as
// "yyyy年mm月dd日(weekday)" + "/" + boardName made a plain file name
// (PlainFileName) + " " + the time as "m月d日hh時mm分ss秒" + ".jpeg".
std::string DatedSavePath(const std::string& saveFolder, const std::string& boardName, const struct tm& when);
