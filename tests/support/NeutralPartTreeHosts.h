#pragma once

// The neutral hosts of the part tree's tests: no compiler, no run engine, no
// board shown and no sharing; they answer "nothing there" and do nothing. A
// test's own host derives from one and answers what the test watches.

#include <cstdint>
#include <string>

#include "model/EquationData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

// No compiler and no stack machine.
class TNeutralProgramHost : public TProgramHost {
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
  int UpgradeStringPlus(TObj* part, bool ask) override { return 1; }
  void Run(TObj* handler, int statement, TObj* eventPart, int cause) override {}
  void RunFor(TObj* part, int statement, TValData* variable, int cause) override {}
  TExecDM* RunningMachine() const override { return nullptr; }
  void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) override {}
  // Without a compiler nothing can check stored code, so none is kept.
  bool AdoptStoredCode(TObj* part) override {
    part->Code.clear();
    part->Constants.clear();
    part->StringPool.clear();
    part->Equations.clear();
    part->EventTable.clear();
    return false;
  }
};

// No run engine: nothing is selected or running, parts are deleted at once.
class TNeutralRunEngineHost : public TRunEngineHost {
 public:
  TObj* SelectedPart() const override { return nullptr; }
  void SelectPart(TObj* part) override {}
  TObj* RunRoot() const override { return nullptr; }
  void SetRunRoot(TObj* root) override {}
  void ForgetPartInEngine(TObj* part) override {}
  bool IsQueuedForDeletion(const TObj* part) const override { return false; }
  bool DeferPartDelete(TObj* part, TObj* data) override { return false; }
  void ChangePartPage(TObj* part, int oldPage) override {}
  void HidePart(TObj* part) override {}
  bool MovingSelected() const override { return false; }
  void AddLooseConnectorPart(TObj* part) override {}
  bool GetExportView(double view[4]) const override { return false; }
  bool PointerCoordInPart(const TObj* part, double& x, double& y) const override { return false; }
  void QueueDelayedVariable(TValData* variable) override {}
  void CancelDelayedVariable(TValData* variable) override {}
};

// No main window and no board engine: no board is shown.
class TNeutralBoardHost : public TBoardHost {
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
class TNeutralShareHost : public TShareHost {
 public:
  TObj* ShareSource() const override { return nullptr; }
  int Participant() const override { return 0; }
  bool IsClient() const override { return false; }
  void AddChangedPart(TObj* part) override {}
  bool SetTopBoxConnected() const override { return false; }
};
