/*
 * Gives neutral implementations of the program, run-engine, board, share and change-hub host
 * interfaces. Each method does nothing or answers null, false, zero, an empty value or a fixed
 * code. Only AdoptStoredCode changes its argument, clearing the part's compiled data. Code served
 * by these hosts sees no selection, no run root, no shown board, no sharing and no journal.
 */
#pragma once

// The hosts a process without that module answers with: registered until
// the program registers its own, and the neutral doubles tests derive from.

#include <cstdint>
#include <string>

#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ChangeHub.h"

// No compiler and no stack machine: nothing compiles or runs.
class TNoProgram : public TProgramHost {
 public:
  void CompilePart(TObj* part, bool run) override {}
  void CompileTree(TObj* part, bool run) override {}
  void ClearPartMessages(TObj* part, bool withDescendants) override {}
  void UnregisterTriggers(TObj* part) override {}
  void RebindReferrers(TObj* part) override {}
  void RebindReferrersTree(TObj* part) override {}
  void RecompileReferrers(TObj* part) override {}
  void CopyVariableValues(TObj* copy, TObj* source) override {}
  void BlankForeignReferences(TObj* part) override {}
  bool IsSystemVariableName(const std::string& name) const override { return false; }
  void UpgradeSystemVariableNames(TObj* part) override {}
  void UpgradeGetAndDelayedAssignment(TObj* part) override {}
  // Answers 1 whatever ask is, and leaves the part unchanged.
  int UpgradeStringPlus(TObj* part, bool ask) override { return 1; }
  void Run(TObj* handler, int statement, TObj* eventPart, int cause) override {}
  void RunFor(TObj* part, int statement, TValData* variable, int cause) override {}
  // No machine is running, so callers receive null.
  TExecDM* RunningMachine() const override { return nullptr; }
  void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) override {}
  // Without a compiler nothing can check stored code, so none is kept.
  bool AdoptStoredCode(TObj* part) override {
    // The code, constants, string pool, equations and event table are all cleared together, so no
    // part keeps only some of its compiled data; answering false reports that the stored code was
    // not adopted.
    part->Code.clear();
    part->Constants.clear();
    part->StringPool.clear();
    part->Equations.clear();
    part->EventTable.clear();
    return false;
  }
};

// No run engine: nothing is selected or running, parts are deleted at once.
class TNoRunEngine : public TRunEngineHost {
 public:
  TObj* SelectedPart() const override { return nullptr; }
  void SelectPart(TObj* part) override {}
  // With a null root, the connector net walk finds no connector in a running board and passes no
  // value.
  TObj* RunRoot() const override { return nullptr; }
  void SetRunRoot(TObj* root) override {}
  void ForgetPartInEngine(TObj* part) override {}
  bool IsQueuedForDeletion(const TObj* part) const override { return false; }
  // False leaves the deletion to the caller rather than queuing it.
  bool DeferPartDelete(TObj* part, TObj* data) override { return false; }
  void ChangePartPage(TObj* part, int oldPage) override {}
  void HidePart(TObj* part) override {}
  bool MovingSelected() const override { return false; }
  void AddLooseConnectorPart(TObj* part) override {}
  // The view is not filled; false tells the caller not to use it.
  bool GetExportView(double view[4]) const override { return false; }
  // Leaves x and y as the caller passed them.
  bool PointerCoordInPart(const TObj* part, double& x, double& y) const override { return false; }
  void QueueDelayedVariable(TValData* variable) override {}
  void CancelDelayedVariable(TValData* variable) override {}
  void StoreCardResults() override {}
};

// No main window and no board engine: no board is shown.
class TNoBoard : public TBoardHost {
 public:
  TObj* ShownBoard() const override { return nullptr; }
  void SetPending() override {}
  bool WorkPending() const override { return false; }
  void SetWorkPending(bool pending) override {}
  void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source) override {}
  void RebuildListPage() override {}
  bool EditorMode() const override { return false; }
  bool TransparentBoard() const override { return false; }
  std::uint32_t CatchPixel() const override { return 0; }
  TObj* GetPageBackdrop(int page) const override { return nullptr; }
  bool PaintDesktopBehind(TImg& img, int page) override { return false; }
  bool PaintPageLayer(TObj* root, TImg& img, int page) override { return false; }
  void PaintDrawingIntoRegion(TImg& img) override {}
  // An empty reference: no part is carried.
  TObjRef CarriedPart() const override { return TObjRef(); }
  void SetCarriedPart(TObjRef part) override {}
  void WriteEngineState(TObj* root) override {}
  bool LocalPartsShown() const override { return false; }
  bool PenOrEraserChosen() const override { return false; }
  bool ShortCalcButtons() const override { return false; }
  std::string DataFolder() const override { return {}; }
  int MainVolume() const override { return -1; }
};

// No live sharing.
class TNoShare : public TShareHost {
 public:
  TObj* ShareSource() const override { return nullptr; }
  int Participant() const override { return 0; }
  bool IsClient() const override { return false; }
  bool Sharing() const override { return false; }
  void AddChangedPart(TObj* part) override {}
  bool SetTopBoxConnected() const override { return false; }
};

// The hub of a process without a journal: changes go nowhere, and no record
// part plays.
class TNoHub : public TChangeHub {
 public:
  // Every notification is dropped, and its arguments are not used.
  void NotifyChange(TObj*, TChangeCode, TObj*, const TOldValue&, int) override {}
  void NotifyTextChange(TObj*, TChangeCode, const std::string&, TObj*, int, const std::string&) override {}
  void NotifyChangeToRecorders(TObj*, TChangeCode, TObj*) override {}
  void NotifyPartStreamChange(TObj*, const std::string&, TVFile&, TObj*) override {}
  void NotifyPartRename(const std::string&, TObj*, TObj*) override {}
  void NotifyPartReplace(TObj*, TObj*, int, TObj*) override {}
  void BeforeConnectorChange(TObj*, TObj*) override {}
  void AfterConnectorChange(TObj*, TObj*) override {}
  void BeforePageOrderChange(TObj*, int, int, TObj*) override {}
  void AfterPageOrderChange(TObj*, int, int, TObj*) override {}
  void BeforeParentChildChange(TObj*, TObj*) override {}
  void AfterParentChildChange(TObj*, TObj*) override {}
  void BeforePartInfoChange(TObj*, TObj*) override {}
  void AfterPartInfoChange(TObj*, TObj*) override {}
  void ForgetPart(TObj*) override {}
  void ForgetPartInUndo(TObj*) override {}
  void SplitRecordTake(TObj*, bool) override {}
  void StopAllRecordParts() override {}
  // Nothing plays, so there is nothing to stop.
  bool StopAllPlaying() override { return false; }
  void StopRecordingUnder(TObj*, const std::string&) override {}
  void StopPlayingUnder(TObj*) override {}
  void Tick() override {}
  // No tick ever has work, so a caller that polls this method can stay idle.
  bool TickHasWork() const override { return false; }
  void MarkUndoStep() override {}
  void NotifyPageSwitch(TObj*, int) override {}
  void ExecForAVIStartStop(bool) override {}
};
