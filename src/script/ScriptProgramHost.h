#pragma once

#include "model/PartTreeHosts.h"

// The part tree's compiler and stack machine: the process's compiler
// (`ProgF`) and statement runner (`ExecDM`). Where the part tree asks for a
// compile while no compiler exists (boards opened by tools and tests), one is
// made for that request.
class TScriptProgramHost final : public TProgramHost {
 public:
  void CompilePart(TObj* part, bool run) override;
  void CompileTree(TObj* part, bool run) override;
  void ClearPartMessages(TObj* part, bool withDescendants) override;
  void UnregisterTriggers(TObj* part) override;
  void RebindReferrers(TObj* part) override;
  void RebindReferrersTree(TObj* part) override;
  void RecompileReferrers(TObj* part) override;
  void CopyVariableValues(TObj* copy, TObj* source) override;
  void BlankForeignReferences(TObj* part) override;
  bool IsSystemVariableName(const std::string& name) const override;
  bool AdoptStoredCode(TObj* part) override;
  void UpgradeSystemVariableNames(TObj* part) override;
  void UpgradeGetAndDelayedAssignment(TObj* part) override;
  int UpgradeStringPlus(TObj* part, bool ask) override;
  void Run(TObj* handler, int statement, TObj* eventPart, int cause) override;
  void RunFor(TObj* part, int statement, TValData* variable, int cause) override;
  TExecDM* RunningMachine() const override;
  void ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) override;
};
