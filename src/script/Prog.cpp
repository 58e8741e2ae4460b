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

// A compile first takes the part's statements out of every table they are
// registered in and empties the compiled form; the statement compiler that
// refills it comes with the expression language.
void TProgF::CompilePart(TObj* part, bool) {
  UnregisterTriggers(part);
  part->Code.clear();
  part->Constants.clear();
  part->StringPool.clear();
  part->Equations.clear();
}

void TProgF::CompileTree(TObj* part, bool) {
  for (std::size_t i = 0; i < part->Children.size(); ++i) CompileTree(part->Children[i], false);
  CompilePart(part, false);
}

void TProgF::ClearPartMessages(TObj* part, bool withDescendants) {
  auto& lines = part->Root->CompileErrors;
  std::erase_if(lines, [part, withDescendants](const TCompileMessage& line) {
    const TObj* about = line.Part.Get();
    return about == part || (withDescendants && about && part->IsAncestorOf(about));
  });
}

void TProgF::UnregisterTriggers(TObj* part) {
  for (const TVariableEntry& entry : part->Variables) {
    const bool attribute = ((entry.Key >> 8) & 0xFFF) != 0;
    if (attribute) {
      TObj* bound = entry.Referenced.Get();
      if (!bound) continue;
      auto fromPart = [part](const TEventEntry& e) { return e.Handler == part; };
      std::erase_if(bound->EventTable, fromPart);
      std::erase_if(bound->Root->EventTable, fromPart);
    } else if (entry.Value) {
      std::erase_if(entry.Value->Dependants, [part](const auto& pair) { return pair.first == part; });
    }
  }
}

// References between statements are resolved by the statement compiler; until
// it exists no statement refers to another part.
void TProgF::RebindReferrers(TObj*) {}
void TProgF::RebindReferrersTree(TObj*) {}
void TProgF::RecompileReferrers(TObj*) {}
