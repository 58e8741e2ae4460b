#pragma once

// The main window: the state its features share and the features that own
// the rest. Each feature is a small class that keeps its fields to itself and
// registers the queued commands it runs with the window's dispatcher when it
// is made (codes in brackets):
//
//   TCommandDispatcher   CommandDispatcher.h  which handler runs a queued code
//   TCommandQueue        CommandQueue.h       the deferred commands and the input hold
//   TStartUp             StartUp.h            start-up, the board header's switches, the password
//   TProgramArguments    ProgramArguments.h   the command line and its page switches
//   TBoardEnding         BoardEnding.h        closing, ending and replacing a board [10 18 71]
//   TBoardSaving         BoardSaving.h        saving and the dated copies [8]
//   TWindowModes         WindowModes.h        window modes, monitors, placement [33]
//   TPageBackdrop        PageBackdrop.h       what shows behind a page, frozen into pictures [64 65]
//   TSeeThroughWindow    SeeThroughWindow.h   the transparent board over the desktop
//   TSlideShowOverlay    SlideShowOverlay.h   the presentation under the board
//   TWindowPicture       WindowPicture.h      the window's picture and cursor
//   TBoardRepaint        BoardRepaint.h       the incremental repaint and its draw list
//   TPartHitTests        PartHitTests.h       the parts under a point
//   TPointerRouting      PointerRouting.h     pointer events and the tablet module
//   TKeyRouting          KeyRouting.h         keys and the wheel
//   TAutoPageShow        AutoPageShow.h       the automatic page show [73]
//   TWindowHints         WindowHints.h        the hints and the hint windows
//   TBoardMenus          BoardMenus.h         the board menu, the run-time menu, help [9 21]
//   TEditPanelActions    EditPanelActions.h   the edit panel's choices [1]
//   TPartPlacement       PartPlacement.h      putting parts and pages into the board [41-43 49-51 53 54]
//   TPartCommands        PartCommands.h       renames, deletes, compiles and messages of parts [17 44 45 52 57 58 67 82 84]
//   TEngineCommands      EngineCommands.h     the engine's deferred work [20 24 26 32 36-38 46 47 59 66 72 83 85]
//   TEditorCommands      EditorCommands.h     the dialogs and editors [0 2 4-7 14-16 23 27-30 34 35 68-70]
//   TBoardClipboard      BoardClipboard.h     copy and paste [25 48]
//   TFileDrops           FileDrops.h          files and items dropped, opened and added [11 31]
//   TOpenByKind          OpenByKind.h         a file opened as what its kind makes
//   TPartExchange        PartExchange.h       parts dragged out and between instances [12 13 56]
//   TLinkedEditing       LinkedEditing.h      parts edited in another instance
//   TFamilyMessages      FamilyMessages.h     the requests of the other instances
//   TListBoard           ListBoard.h          the file-list board [61]
//   TBoardPrinting       BoardPrinting.h      printing [19]
//   TBoardSharing        BoardSharing.h       the sharing module and mailing the board [63]
//   TRecordButton        RecordButton.h       the record button's session [39 40]
//   TWindowTitle         WindowTitle.h        the window's title
//   TWindowDialogs       WindowDialogs.h      file dialogs, folders, the version box
//   TTempFolder          TempFolder.h         the instance's temporary folder
//
// The features reach the board engine through the window, as Engine(): the
// program attaches the engine once it is made (after the window) and
// detaches it before it goes, and a test attaches the one it built; while
// none is attached a feature leaves the engine's part of its work undone.
// What the window and its features set in the board engine goes through the
// engine's window face, TEngineWindowFace (board/EngineWindowFace.h, reached
// as Window()); the engine's own state stays with its owners in board/, read
// through one accessor each: TBoardPress (Press()), TEnginePointer
// (Pointer()), TToolBarState (ToolBar()), TSoftKeyboardState
// (SoftKeyboard()), TSnapshotState (Snapshot()), TScissorsRegion
// (CutRegion()) and TPageDecode (PageDecode()).

#include <cstdint>
#include <memory>
#include <string>

#include "app/InsertOffer.h"
#include "core/BoardViewport.h"
#include "core/BusyGuard.h"
#include "core/Rect.h"

class TAutoPageShow;
class TBoardClipboard;
class TBoardEnding;
class TBoardMenus;
class TBoardPrinting;
class TBoardRepaint;
class TBoardSaving;
class TBoardSharing;
class TCommandDispatcher;
class TCommandQueue;
class TEditPanelActions;
class TEditorCommands;
class TEngineCommands;
class TFamilyMessages;
class TFileDrops;
class TKeyRouting;
class TLinkedEditing;
class TListBoard;
class TMainWindowView;
class TObj;
class TOpenByKind;
class TPageBackdrop;
class TPartCommands;
class TPartExchange;
class TPartHitTests;
class TPartPlacement;
class TPointerRouting;
class TProgramArguments;
class TRecordButton;
class TSeeThroughWindow;
class TSlideShowOverlay;
class TStartUp;
class TTempFolder;
class TTmExeDM;
class TWindowDialogs;
class TWindowHints;
class TWindowModes;
class TWindowPicture;
class TWindowTitle;
struct tm;

// The main window's state and handlers (the window itself is a thin Qt view).
// One instance for the whole process (`MainForRunF`, null while none exists).
class TMainForRunF {
 public:
  TMainForRunF();
  virtual ~TMainForRunF();
  TMainForRunF(const TMainForRunF&) = delete;
  TMainForRunF& operator=(const TMainForRunF&) = delete;

  // ---- The features ----

  TCommandDispatcher& Dispatcher() const { return *Dispatch; }
  TCommandQueue& Commands() const { return *Queue; }
  TStartUp& StartUp() const { return *Start; }
  TProgramArguments& Arguments() const { return *Args; }
  TBoardEnding& Ending() const { return *End; }
  TBoardSaving& Saving() const { return *Save; }
  TWindowModes& WindowModes() const { return *Modes; }
  TPageBackdrop& Backdrop() const { return *Behind; }
  TSeeThroughWindow& SeeThrough() const { return *Transparent; }
  TSlideShowOverlay& SlideShow() const { return *Show; }
  TWindowPicture& Picture() const { return *Screen; }
  TBoardRepaint& Repaint() const { return *Repaints; }
  TPartHitTests& HitTests() const { return *Hits; }
  TPointerRouting& Pointer() const { return *Pointers; }
  TKeyRouting& Keys() const { return *KeyInput; }
  TAutoPageShow& AutoShow() const { return *PageShow; }
  TWindowHints& Hints() const { return *HintWindows; }
  TBoardMenus& Menus() const { return *Menu; }
  TEditPanelActions& EditPanel() const { return *Panel; }
  TBoardClipboard& Clipboard() const { return *Clip; }
  TPartPlacement& Placement() const { return *Place; }
  TFileDrops& Drops() const { return *Dropped; }
  TOpenByKind& Opening() const { return *Opener; }
  TPartExchange& Exchange() const { return *Exchanged; }
  TLinkedEditing& LinkedEditing() const { return *Linked; }
  TFamilyMessages& Family() const { return *FamilyLink; }
  TListBoard& ListBoard() const { return *List; }
  TBoardPrinting& Printing() const { return *Print; }
  TBoardSharing& Sharing() const { return *Share; }
  TRecordButton& Recording() const { return *Record; }
  TPartCommands& Parts() const { return *PartWork; }
  TWindowTitle& Title() const { return *Titles; }
  TWindowDialogs& Dialogs() const { return *FileDialogs; }
  TTempFolder& Temp() const { return *TempFiles; }

  // ---- What the features share ----

  // The board engine the features work through; none until the program has
  // made it (it is made after the window) and none again once it is about to
  // go, so every feature checks for it. Tests hand in the engine they built.
  TTmExeDM* Engine() const { return BoardEngine; }
  void AttachEngine(TTmExeDM* engine) { BoardEngine = engine; }
  // The window on the desktop; none before it exists (and in tests that need
  // no window).
  TMainWindowView* View() const { return Window; }
  void SetView(TMainWindowView* view) { Window = view; }
  // The board being run, owned here; giving another frees the one before.
  TObj* BoardRoot() const { return Root.get(); }
  void SetBoardRoot(std::unique_ptr<TObj> board);
  std::unique_ptr<TObj> TakeBoardRoot();
  // The part whose page is shown (the board root unless a part was entered).
  TObj* ShownBoard() const { return Shown; }
  void SetShownBoard(TObj* board) { Shown = board; }
  // The part belongs to the board shown: a queued command on a part that
  // left it does nothing.
  bool InShownBoard(const TObj* part) const;
  // A part on its way into the board and where it goes.
  TInsertOffer& Offer() { return Offered; }
  // The board's file; empty while it has no name.
  const std::string& DocumentPath() const { return Document; }
  void SetDocumentPath(const std::string& path) { Document = path; }
  // The settings file (".tms") in use, and the user's data folder.
  const std::string& SettingsPath() const { return Settings; }
  void SetSettingsPath(const std::string& path) { Settings = path; }
  const std::string& DataFolder() const { return Data; }
  void SetDataFolder(const std::string& path) { Data = path; }

  // The window's role: the editor, a board that only plays, a self-running
  // program, the file-list board; and whether the run takes input.
  bool EditorMode() const { return Editor; }
  void SetEditorMode(bool on) { Editor = on; }
  bool PlayOnly() const { return PlayOnlyBoard; }
  void SetPlayOnly(bool on) { PlayOnlyBoard = on; }
  bool RunTimeExe() const { return SelfRunning; }
  void SetRunTimeExe(bool on) { SelfRunning = on; }
  bool ListBoardMode() const { return FileList; }
  void SetListBoardMode(bool on) { FileList = on; }
  bool RunActive() const { return Running; }
  void SetRunActive(bool on) { Running = on; }
  // A close is under way: the next close request is allowed at once.
  bool Closing() const { return CloseUnderWay; }
  void SetClosing(bool on) { CloseUnderWay = on; }
  // 2 while no board runs (nothing is painted), 1 background colour only,
  // 0 normal.
  int PaintState() const { return Paint; }
  void SetPaintState(int state) { Paint = state; }
  // The board's area in the window ("client pixels" of the handlers), the
  // zoom and the mapping of client pixels to the board.
  TBoardViewport& Viewport() { return Mapping; }
  const TBoardViewport& Viewport() const { return Mapping; }
  // The run's volume and speed in percent; -1 while the board hides them.
  int Volume() const { return SoundVolume; }
  void SetVolume(int volume) { SoundVolume = volume; }
  int Speed() const { return RunSpeed; }
  void SetSpeed(int speed) { RunSpeed = speed; }

  // The next run-loop tick repaints and runs the pending work (or, with
  // false, has nothing to do).
  void SetPending(bool pending = true) { Pending = pending; }
  bool WorkPending() const { return Pending; }
  // Asks the window to close; the window's close handling ends the board and
  // the program.
  void Close() { CloseAsked = true; }
  bool CloseRequested() const { return CloseAsked; }
  // The window takes the request to close it (once).
  bool TakeCloseRequest();

  // ---- The idle pass (MainForRun.cpp) ----

  // One idle pass: the queued commands, or else the repaint.
  void ProcessPending();
  // The idle pass, while a run takes input.
  void RunPending();
  // Something the idle pass must not interrupt is under way (a rendering, a
  // paint of the engine, the run loop's tick, a guarded message pump).
  bool PassHeld() const;
  // The run loop's tick is held back (the progress window giving the window
  // back, an export stepping the board frame by frame): nothing may run its
  // pass ahead of it.
  bool TickHeldBack() const;
  // Renders the board under a client rectangle and presents it: each area
  // the repaint finds changed comes here.
  virtual void RepaintBoardRect(const TRect& rect);
  // The repaint half of the idle pass at once, for a modal dialog that
  // changes the board live; when it cannot run now it waits for the next
  // pass. Queued commands keep waiting either way.
  void RepaintNow();
  // After a failure: every hold and the pointer state back to rest.
  void ResetInputState();
  // The hold that queued commands, the repaint pass and the run loop's tick
  // wait for while work that must not be interrupted runs (a rendering, a
  // save, the open board menu); the layers below reach it as BusyGuard().
  TBusyGuard& Busy() { return Held; }
  // Drops what refers to the part or a part inside it (the run engine's
  // selection); page -1: the part is gone, else it left that page.
  void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source);
  // The client area changed size: the engine's buffers and the mapping of
  // board units to client pixels follow.
  void FormResize();
  void UpdateBoardScale();
  // Where in a client area of width x height the board shows, keeping its
  // shape (the whole area while no board is open).
  TRect FitBoardArea(int width, int height) const;
  // The run loop's upkeep about every 200 ms; while held it does nothing (it
  // holds itself while it runs).
  void MouseCheckTimerTimer();
  // Whether the check may still change something with no event coming (a
  // start-up to finish, a title to follow, a cursor or buttons to hide in a
  // while); otherwise it waits for the next event and an idle board sleeps.
  bool PeriodicCheckDue() const;
  void HoldPeriodicCheck(bool held) { PeriodicCheckBusy = held; }
  // An allocation failed: the drawing-layer caches are written back and
  // freed, and the boards drop their container page caches, before the
  // allocator tries once more.
  void ReleaseMemoryCaches();

 private:
  std::unique_ptr<TObj> Root;
  TObj* Shown = nullptr;
  std::string Document;
  std::string Settings;
  std::string Data;
  TMainWindowView* Window = nullptr;
  TTmExeDM* BoardEngine = nullptr;
  bool Editor = true;
  bool PlayOnlyBoard = false;
  bool SelfRunning = false;
  bool FileList = false;
  bool Running = false;
  bool CloseUnderWay = false;
  int Paint = 2;
  TBoardViewport Mapping;
  TInsertOffer Offered;
  int SoundVolume = 100;
  int RunSpeed = 100;
  bool Pending = false;
  bool CloseAsked = false;
  bool PeriodicCheckBusy = false;
  TBusyCount Held;

  // Made in this order, and gone in the opposite one: a feature's
  // registrations and references point only at those made before it.
  std::unique_ptr<TCommandDispatcher> Dispatch;
  std::unique_ptr<TCommandQueue> Queue;
  std::unique_ptr<TTempFolder> TempFiles;
  std::unique_ptr<TProgramArguments> Args;
  std::unique_ptr<TWindowDialogs> FileDialogs;
  std::unique_ptr<TWindowTitle> Titles;
  std::unique_ptr<TWindowHints> HintWindows;
  std::unique_ptr<TWindowModes> Modes;
  std::unique_ptr<TSeeThroughWindow> Transparent;
  std::unique_ptr<TSlideShowOverlay> Show;
  std::unique_ptr<TPageBackdrop> Behind;
  std::unique_ptr<TWindowPicture> Screen;
  std::unique_ptr<TBoardRepaint> Repaints;
  std::unique_ptr<TPartHitTests> Hits;
  std::unique_ptr<TPartPlacement> Place;
  std::unique_ptr<TEditPanelActions> Panel;
  std::unique_ptr<TOpenByKind> Opener;
  std::unique_ptr<TFileDrops> Dropped;
  std::unique_ptr<TLinkedEditing> Linked;
  std::unique_ptr<TPartExchange> Exchanged;
  std::unique_ptr<TFamilyMessages> FamilyLink;
  std::unique_ptr<TBoardClipboard> Clip;
  std::unique_ptr<TListBoard> List;
  std::unique_ptr<TBoardSaving> Save;
  std::unique_ptr<TBoardEnding> End;
  std::unique_ptr<TBoardPrinting> Print;
  std::unique_ptr<TBoardSharing> Share;
  std::unique_ptr<TRecordButton> Record;
  std::unique_ptr<TAutoPageShow> PageShow;
  std::unique_ptr<TBoardMenus> Menu;
  std::unique_ptr<TPointerRouting> Pointers;
  std::unique_ptr<TKeyRouting> KeyInput;
  std::unique_ptr<TPartCommands> PartWork;
  std::unique_ptr<TEngineCommands> EngineWork;
  std::unique_ptr<TEditorCommands> EditorWork;
  std::unique_ptr<TStartUp> Start;
};

extern TMainForRunF* MainForRunF;

// The command-line argument that opens the file-list board.
inline constexpr char kListBoardArgument[] = "?";

// The exit command's name for an unnamed board: saveFolder + "/" + the date as
// "yyyy年mm月dd日(weekday)" + "/" + boardName made a plain file name
// (PlainFileName) + " " + the time as "m月d日hh時mm分ss秒" + ".jpeg".
std::string DatedSavePath(const std::string& saveFolder, const std::string& boardName, const struct tm& when);
