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
// implements its interface and registers it at start-up; until one is
// registered (and in the part tree's own tests) a neutral host stands in,
// which answers "nothing there" and does nothing.

// The compiler and the stack machine.
class TProgramHost {
 public:
  virtual ~TProgramHost() = default;

  virtual void CompilePart(TObj* part, bool run) {}
  // The children depth first, then the part.
  virtual void CompileTree(TObj* part, bool run) {}
  virtual void ClearPartMessages(TObj* part, bool withDescendants) {}
  virtual void UnregisterTriggers(TObj* part) {}
  virtual void RebindReferrers(TObj* part) {}
  virtual void RebindReferrersTree(TObj* part) {}
  virtual void RecompileReferrers(TObj* part) {}
  virtual void CopyVariableValues(TObj* copy, TObj* source) {}
  virtual void BlankForeignReferences(TObj* part) {}
  // Whether the name (without "@") is one of the language's system variables.
  virtual bool IsSystemVariableName(const std::string& name) const { return false; }
  // Compiled code read from a board: kept when it validates, else compiled
  // again from the source; whether the stored code was kept. Without a
  // compiler nothing can check stored code, so none is kept.
  virtual bool AdoptStoredCode(TObj* part);
  // Rewrites of the statement texts of older boards before they are compiled.
  virtual void UpgradeSystemVariableNames(TObj* part) {}
  virtual void UpgradeGetAndDelayedAssignment(TObj* part) {}
  virtual int UpgradeStringPlus(TObj* part, bool ask) { return 1; }

  // Runs the handler's statement starting at that word for an event of the part.
  virtual void Run(TObj* handler, int statement, TObj* eventPart, int cause) {}
  // Runs a dependant statement of a variable that changed.
  virtual void RunFor(TObj* part, int statement, TValData* variable, int cause) {}
  // The stack machine that runs statements now; none without one.
  virtual TExecDM* RunningMachine() const { return nullptr; }
  // A variable could not take the element count a statement asked for;
  // context is the machine whose statement asked, if any.
  virtual void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) {}
};

// The run engine.
class TRunEngineHost {
 public:
  virtual ~TRunEngineHost() = default;

  virtual TObj* SelectedPart() const { return nullptr; }
  virtual void SelectPart(TObj* part) {}
  virtual TObj* RunRoot() const { return nullptr; }
  virtual void SetRunRoot(TObj* root) {}
  // Drops every reference the engine keeps to the part (it is being freed).
  virtual void ForgetPartInEngine(TObj* part) {}
  // Whether the part waits for the main loop to delete it.
  virtual bool IsQueuedForDeletion(const TObj* part) const { return false; }
  // Queues the part's deletion for the main loop while the run may still use
  // it; false when the caller deletes it at once.
  virtual bool DeferPartDelete(TObj* part, TObj* data) { return false; }
  // The part turned from oldPage to another page.
  virtual void ChangePartPage(TObj* part, int oldPage) {}
  // The part and the shown children on its current page become invisible.
  virtual void HidePart(TObj* part) {}
  // The pointer is moving the selected part.
  virtual bool MovingSelected() const { return false; }
  // The part lost a connector link: its loose automatic connectors go at the
  // next left release. A part is listed once.
  virtual void AddLooseConnectorPart(TObj* part) {}
  // The export view x0, y0, x1, y1 in fractions of the board, when exported
  // frames show only that; false when they show the whole board.
  virtual bool GetExportView(double view[4]) const { return false; }
  // The active pointer's position in the part's coordinates (origin at its
  // centre, y up); false while no pointer is known.
  virtual bool PointerCoordInPart(const TObj* part, double& x, double& y) const { return false; }
  // The registry of delayed ("#=") values.
  virtual void QueueDelayedVariable(TValData* variable) {}
  virtual void CancelDelayedVariable(TValData* variable) {}
};

// The main window and the board engine that show the board.
class TBoardHost {
 public:
  virtual ~TBoardHost() = default;

  // The board root the main window shows; none while no board is open.
  virtual TObj* ShownBoard() const { return nullptr; }
  // Something changed that the main loop must take up (repaint, lists).
  virtual void SetPending() {}
  virtual bool WorkPending() const { return false; }
  virtual void SetWorkPending(bool pending) {}
  // The part is leaving the page (page >= 0) or the board (-1): the window's
  // references to it go, or move to the replacement.
  virtual void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source) {}
  // The board list of the file-list board changed its page.
  virtual void RebuildListPage() {}
  // The board is being edited (not played).
  virtual bool EditorMode() const { return false; }
  // The board is shown over the desktop (the transparent board).
  virtual bool TransparentBoard() const { return false; }
  // The darkest pixel that still catches the pointer on the transparent board.
  virtual std::uint32_t CatchPixel() const { return 0; }
  // The part shown behind the given page of the shown board, if any.
  virtual TObj* GetPageBackdrop(int page) const { return nullptr; }
  // Paints the desktop behind a see-through page of the shown board into
  // img; false when the page shows no desktop.
  virtual bool PaintDesktopBehind(TImg& img, int page) { return false; }
  // Paints the drawing layer of the page of the board root into img (the
  // engine's live layer for the board it holds); false when the engine
  // paints no layer now (offscreen rendering, no board held).
  virtual bool PaintPageLayer(TObj* root, TImg& img, int page) { return false; }
  // Composes the live drawing into img, which covers a region of the shown
  // board.
  virtual void PaintDrawingIntoRegion(TImg& img) {}
  // The part the pointer carries.
  virtual TObjRef CarriedPart() const { return TObjRef(); }
  virtual void SetCarriedPart(TObjRef part) {}
  // Before the board root is saved: the engine writes the drawing layers of
  // the board it holds and its board configuration into the root's container.
  virtual void WriteEngineState(TObj* root) {}
  // The scissors are chosen or connectors snap to the grid: local parts show.
  virtual bool LocalPartsShown() const { return false; }
  // The eraser or a pen slot is chosen.
  virtual bool PenOrEraserChosen() const { return false; }
  // The board setting that leaves the pressed look of a calculation button
  // to its own release ("計算用ﾎﾞﾀﾝを長めに表示" off).
  virtual bool ShortCalcButtons() const { return false; }
  // The user's data folder: where files of a board without a file of its own go.
  virtual std::string DataFolder() const { return {}; }
  // The main volume in per cent (0 to 100), -1 while none is set.
  virtual int MainVolume() const { return -1; }
};

// Live sharing.
class TShareHost {
 public:
  virtual ~TShareHost() = default;

  // The source of changes that arrive from the board shared with.
  virtual TObj* ShareSource() const { return nullptr; }
  // This board's number among the shared boards; 0 when not sharing.
  virtual int Participant() const { return 0; }
  // This board follows a serving board.
  virtual bool IsClient() const { return false; }
  // The part's data is to be sent to the boards shared with.
  virtual void AddChangedPart(TObj* part) {}
  // A set-top box is connected: changes made by statements are sent too.
  virtual bool SetTopBoxConnected() const { return false; }
};

// The registered hosts, or the neutral ones. Registering none puts the
// neutral one back.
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

// True from the start of a board run to its end; read by the renderers, the
// savers and the part tree.
extern bool RunInProgress;
// True while a run takes pointer input: set at the start of a run, cleared
// first thing when it stops and when the main window ends the board.
extern bool RunLive;
// True when the open board may be edited with the board tools (it is not a
// player build).
extern bool EditToolsOn;
