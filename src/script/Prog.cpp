#include "script/Prog.h"

#include <algorithm>

#include "model/Obj.h"
#include "script/EquationData.h"
#include "script/ValData.h"

TProgF* ProgF = nullptr;

TProgF::TProgF() { ProgF = this; }

TProgF::~TProgF() {
  if (ProgF == this) ProgF = nullptr;
}

void TProgF::CompileTree(TObj* part, bool run) {
  for (std::size_t i = 0; i < part->Children.size(); ++i) CompileTree(part->Children[i], false);
  CompilePart(part, false);
  if (!run) return;
  // A part that did not compile has no statements; the others still run.
  ErrorFlag = false;
  RunPartCode(part, true);
}

void TProgF::ClearPartMessages(TObj* part, bool withDescendants) {
  auto& lines = part->Root->CompileErrors;
  std::erase_if(lines, [part, withDescendants](const TCompileMessage& line) {
    const TObj* about = line.Part.Get();
    return about == part || (withDescendants && about && part->IsAncestorOf(about));
  });
}

// References between statements are resolved by the statement compiler; until
// it exists no statement refers to another part.
void TProgF::RebindReferrers(TObj*) {}
void TProgF::RebindReferrersTree(TObj*) {}
void TProgF::RecompileReferrers(TObj*) {}
