/*
 * Connects the part tree to the process's compiler and statement runner. Compile and upgrade
 * requests go through a TCompiler. It uses ProgF when one exists, and otherwise builds a compiler
 * that lives only for that one call. Message clearing, trigger and referrer work, value copying
 * and memory errors are dropped while no ProgF exists, and runs are dropped while no ExecDM
 * exists.
 */
#include "script/ScriptProgramHost.h"

#include <optional>

#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/Prog.h"
#include "script/Vocabulary.h"

namespace {

// The process's compiler, or one made for the request in hand.
class TCompiler {
 public:
  // Each TCompiler() is a temporary: a compiler it builds here is destroyed at the end of the full
  // expression, so nothing built for one request outlives it.
  TProgF* operator->() { return ProgF ? ProgF : &Own.emplace(); }

 private:
  // Empty while ProgF exists.
  std::optional<TProgF> Own;
};

}  // namespace

void TScriptProgramHost::CompilePart(TObj* part, bool run) { TCompiler()->CompilePart(part, run); }
void TScriptProgramHost::CompileTree(TObj* part, bool run) { TCompiler()->CompileTree(part, run); }

// Unlike compiling, these calls build no compiler of their own: with no ProgF, nothing happens.
void TScriptProgramHost::ClearPartMessages(TObj* part, bool withDescendants) {
  if (ProgF) ProgF->ClearPartMessages(part, withDescendants);
}
void TScriptProgramHost::UnregisterTriggers(TObj* part) {
  if (ProgF) ProgF->UnregisterTriggers(part);
}
void TScriptProgramHost::RebindReferrers(TObj* part) {
  if (ProgF) ProgF->RebindReferrers(part);
}
void TScriptProgramHost::RebindReferrersTree(TObj* part) {
  if (ProgF) ProgF->RebindReferrersTree(part);
}
void TScriptProgramHost::RecompileReferrers(TObj* part) {
  if (ProgF) ProgF->RecompileReferrers(part);
}
void TScriptProgramHost::CopyVariableValues(TObj* copy, TObj* source) {
  if (ProgF) ProgF->CopyVariableValues(copy, source);
}
void TScriptProgramHost::BlankForeignReferences(TObj* part) {
  if (ProgF) ProgF->BlankForeignReferences(part);
}

// Asks the vocabulary directly, so it needs no compiler. Id 0 means the name is not a system
// variable.
bool TScriptProgramHost::IsSystemVariableName(const std::string& name) const {
  return TVocabulary::Get().SystemVariableId(name, false) != 0;
}

bool TScriptProgramHost::AdoptStoredCode(TObj* part) { return TCompiler()->AdoptStoredCode(part); }

void TScriptProgramHost::UpgradeSystemVariableNames(TObj* part) { TCompiler()->UpgradeSystemVariableNames(part); }
void TScriptProgramHost::UpgradeGetAndDelayedAssignment(TObj* part) {
  TCompiler()->UpgradeGetAndDelayedAssignment(part);
}
int TScriptProgramHost::UpgradeStringPlus(TObj* part, bool ask) { return TCompiler()->UpgradeStringPlus(part, ask); }

// Without a statement runner, the run request is silently dropped.
void TScriptProgramHost::Run(TObj* handler, int statement, TObj* eventPart, int cause) {
  if (ExecDM) ExecDM->Run(handler, statement, eventPart, cause);
}
void TScriptProgramHost::RunFor(TObj* part, int statement, TValData* variable, int cause) {
  if (ExecDM) ExecDM->RunFor(part, statement, variable, cause);
}

TExecDM* TScriptProgramHost::RunningMachine() const { return ExecDM; }

// With a machine given, the error is pinned to the part it is executing rather than to the part
// passed in. The count appears in the message.
void TScriptProgramHost::ReportMemoryError(TObj* part, TExecDM* context, std::int64_t count) {
  if (ProgF)
    ProgF->ReportRunTimeError(context, context ? context->CurrentPart : part, kRunErrorMemory,
                              "配列ﾒﾓﾘ確保エラー ( " + std::to_string(count) + " )");
}
