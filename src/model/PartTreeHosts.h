#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ChangeHub.h"
#include "model/ObjRef.h"

class TImg;
class TObj;
class TValData;
class TVFile;
class TExecDM;

// What the part tree needs from the layers above it. Each module above
// implements its interface and registers it at start-up; every operation is
// pure, so that a module that forgets one does not compile. Until one is
// registered (and in the part tree's own tests) the registry answers as a
// process without that module: "nothing there", and nothing is done.

// The compiler and the stack machine.
class TProgramHost {
 public:
  virtual ~TProgramHost() = default;

  virtual void CompilePart(TObj* part, bool run) = 0;
  // The children depth first, then the part.
  virtual void CompileTree(TObj* part, bool run) = 0;
  virtual void ClearPartMessages(TObj* part, bool withDescendants) = 0;
  virtual void UnregisterTriggers(TObj* part) = 0;
  virtual void RebindReferrers(TObj* part) = 0;
  virtual void RebindReferrersTree(TObj* part) = 0;
  virtual void RecompileReferrers(TObj* part) = 0;
  virtual void CopyVariableValues(TObj* copy, TObj* source) = 0;
  virtual void BlankForeignReferences(TObj* part) = 0;
  // Whether the name (without "@") is one of the language's system variables.
  virtual bool IsSystemVariableName(const std::string& name) const = 0;
  // Compiled code read from a board: kept when it validates, else compiled
  // again from the source; whether the stored code was kept. Without a
  // compiler nothing can check stored code, so none is kept.
  virtual bool AdoptStoredCode(TObj* part) = 0;
  // Rewrites of the statement texts of older boards before they are compiled.
  virtual void UpgradeSystemVariableNames(TObj* part) = 0;
  virtual void UpgradeGetAndDelayedAssignment(TObj* part) = 0;
  virtual int UpgradeStringPlus(TObj* part, bool ask) = 0;

  // Runs the handler's statement starting at that word for an event of the part.
  virtual void Run(TObj* handler, int statement, TObj* eventPart, int cause) = 0;
  // Runs a dependant statement of a variable that changed.
  virtual void RunFor(TObj* part, int statement, TValData* variable, int cause) = 0;
  // The stack machine that runs statements now; none without one.
  virtual TExecDM* RunningMachine() const = 0;
  // A variable could not take the element count a statement asked for;
  // context is the machine whose statement asked, if any.
  virtual void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) = 0;
};

// The run engine.
class TRunEngineHost {
 public:
  virtual ~TRunEngineHost() = default;

  virtual TObj* SelectedPart() const = 0;
  virtual void SelectPart(TObj* part) = 0;
  virtual TObj* RunRoot() const = 0;
  virtual void SetRunRoot(TObj* root) = 0;
  // Drops every reference the engine keeps to the part (it is being freed).
  virtual void ForgetPartInEngine(TObj* part) = 0;
  // Whether the part waits for the main loop to delete it.
  virtual bool IsQueuedForDeletion(const TObj* part) const = 0;
  // Queues the part's deletion for the main loop while the run may still use
  // it; false when the caller deletes it at once.
  virtual bool DeferPartDelete(TObj* part, TObj* data) = 0;
  // The part turned from oldPage to another page.
  virtual void ChangePartPage(TObj* part, int oldPage) = 0;
  // The part and the shown children on its current page become invisible.
  virtual void HidePart(TObj* part) = 0;
  // The pointer is moving the selected part.
  virtual bool MovingSelected() const = 0;
  // The part lost a connector link: its loose automatic connectors go at the
  // next left release. A part is listed once.
  virtual void AddLooseConnectorPart(TObj* part) = 0;
  // The export view x0, y0, x1, y1 in fractions of the board, when exported
  // frames show only that; false when they show the whole board.
  virtual bool GetExportView(double view[4]) const = 0;
  // The active pointer's position in the part's coordinates (origin at its
  // centre, y up); false while no pointer is known.
  virtual bool PointerCoordInPart(const TObj* part, double& x, double& y) const = 0;
  // The registry of delayed ("#=") values.
  virtual void QueueDelayedVariable(TValData* variable) = 0;
  virtual void CancelDelayedVariable(TValData* variable) = 0;
  // Before a board is saved: the quiz cards' answers into their grading tables.
  virtual void StoreCardResults() = 0;
};

// The main window and the board engine that show the board.
class TBoardHost {
 public:
  virtual ~TBoardHost() = default;

  // The board root the main window shows; none while no board is open.
  virtual TObj* ShownBoard() const = 0;
  // Something changed that the main loop must take up (repaint, lists).
  virtual void SetPending() = 0;
  virtual bool WorkPending() const = 0;
  virtual void SetWorkPending(bool pending) = 0;
  // The part is leaving the page (page >= 0) or the board (-1): the window's
  // references to it go, or move to the replacement.
  virtual void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source) = 0;
  // The board list of the file-list board changed its page.
  virtual void RebuildListPage() = 0;
  // The board is being edited (not played).
  virtual bool EditorMode() const = 0;
  // The board is shown over the desktop (the transparent board).
  virtual bool TransparentBoard() const = 0;
  // The darkest pixel that still catches the pointer on the transparent board.
  virtual std::uint32_t CatchPixel() const = 0;
  // The part shown behind the given page of the shown board, if any.
  virtual TObj* GetPageBackdrop(int page) const = 0;
  // Paints the desktop behind a see-through page of the shown board into
  // img; false when the page shows no desktop.
  virtual bool PaintDesktopBehind(TImg& img, int page) = 0;
  // Paints the drawing layer of the page of the board root into img (the
  // engine's live layer for the board it holds); false when the engine
  // paints no layer now (offscreen rendering, no board held).
  virtual bool PaintPageLayer(TObj* root, TImg& img, int page) = 0;
  // Composes the live drawing into img, which covers a region of the shown
  // board.
  virtual void PaintDrawingIntoRegion(TImg& img) = 0;
  // The part the pointer carries.
  virtual TObjRef CarriedPart() const = 0;
  virtual void SetCarriedPart(TObjRef part) = 0;
  // Before the board root is saved: the engine writes the drawing layers of
  // the board it holds and its board configuration into the root's container.
  virtual void WriteEngineState(TObj* root) = 0;
  // The scissors are chosen or connectors snap to the grid: local parts show.
  virtual bool LocalPartsShown() const = 0;
  // The eraser or a pen slot is chosen.
  virtual bool PenOrEraserChosen() const = 0;
  // The board setting that leaves the pressed look of a calculation button
  // to its own release ("計算用ﾎﾞﾀﾝを長めに表示" off).
  virtual bool ShortCalcButtons() const = 0;
  // The user's data folder: where files of a board without a file of its own go.
  virtual std::string DataFolder() const = 0;
  // The main volume in per cent (0 to 100), -1 while none is set.
  virtual int MainVolume() const = 0;
};

// Live sharing.
class TShareHost {
 public:
  virtual ~TShareHost() = default;

  // The source of changes that arrive from the board shared with.
  virtual TObj* ShareSource() const = 0;
  // This board's number among the shared boards; 0 when not sharing.
  virtual int Participant() const = 0;
  // This board follows a serving board.
  virtual bool IsClient() const = 0;
  // This board serves its board to boards that have joined it, or follows a
  // serving board: changes are gathered for the boards shared with only
  // meanwhile.
  virtual bool Sharing() const = 0;
  // The part's data is to be sent to the boards shared with.
  virtual void AddChangedPart(TObj* part) = 0;
  // A set-top box is connected: changes made by statements are sent too.
  virtual bool SetTopBoxConnected() const = 0;
};

// The registered hosts, or those of a process without the module.
// Registering none puts that one back.
TProgramHost& ProgramHost();
TRunEngineHost& RunEngineHost();
TBoardHost& BoardHost();
TShareHost& ShareHost();
TChangeHub& ChangeHub();
void SetProgramHost(TProgramHost* host);
void SetRunEngineHost(TRunEngineHost* host);
void SetBoardHost(TBoardHost* host);
void SetShareHost(TShareHost* host);
void SetChangeHub(TChangeHub* hub);
// Each face of the registered change hub (with none registered, a hub that
// hands nothing on).
TPartChangeReports& PartChangeReports();
TChangeBrackets& ChangeBrackets();
TJournalForgetting& JournalForgetting();
TRecordPartControl& RecordPartControl();
TRunStepReports& RunStepReports();

// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;
