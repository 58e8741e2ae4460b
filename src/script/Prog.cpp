/*
 * Owns the process-wide compiler instance and its compile entry point over a part tree. It also
 * removes a part's compile messages from the board and copies own variable values from a source
 * part into its copy, firing the attribute events those variables read. A further routine blanks
 * the entries that point into other parts. Parts are held through TObjRef wherever a statement or
 * handler run in between may recompile or free them.
 */
#include "script/Prog.h"

#include <algorithm>

#include "core/TextRules.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "model/EquationData.h"
#include "model/ValData.h"

TProgF* ProgF = nullptr;

TProgF::TProgF() { ProgF = this; }

TProgF::~TProgF() {
  if (ProgF == this) ProgF = nullptr;
}

void TProgF::CompileTree(TObj* part, bool run) {
  // Children always compile without running; only the top call may run, and RunPartCode then
  // covers the descendants.
  for (std::size_t i = 0; i < part->Children.size(); ++i) CompileTree(part->Children[i], false);
  CompilePart(part, false);
  if (!run) return;
  // A part that did not compile has no statements; the others still run.
  ErrorFlag = false;
  RunPartCode(part, true);
}

void TProgF::ClearPartMessages(TObj* part, bool withDescendants) {
  auto& lines = part->Root->CompileErrors;
  // A line is removed when it names the part itself, or a descendant if asked; a line whose part
  // was freed reads as null and stays.
  std::erase_if(lines, [part, withDescendants](const TCompileMessage& line) {
    const TObj* about = line.Part.Get();
    return about == part || (withDescendants && about && part->IsAncestorOf(about));
  });
}

void TProgF::CopyVariableValues(TObj* copy, TObj* source) {
  // Holding the copy by reference lets the loop notice when a statement run by an assignment freed
  // it.
  TObjRef alive = copy;
  for (TVariableEntry& entry : copy->Variables) {
    // Only own entries that have a value take part; the first source entry of the same name,
    // ignoring case, supplies the value.
    if (KeyRelation(entry.Key) != kRelationOwn || !entry.Value) continue;
    for (const TVariableEntry& from : source->Variables) {
      if (KeyRelation(from.Key) != kRelationOwn || !from.Value || !SameTextIgnoringCase(from.Name, entry.Name)) continue;
      entry.Value->AssignFrom(*from.Value, kCauseCompiled);
      break;
    }
    // A statement run by the assignment may have recompiled or freed the copy.
    if (!alive) return;
  }
  // The events are taken first: a handler may recompile and change the list.
  std::vector<std::pair<TObjRef, int>> events;
  // Pass 0 collects events bound to other parts and pass 1 those bound to the copy, so the copy's
  // events fire last.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TVariableEntry& entry : copy->Variables) {
      const int id = KeyAttributeId(entry.Key);
      TObj* bound = entry.Referenced.Get();
      if (id == 0 || !bound || (bound == copy) != (pass == 1)) continue;
      events.emplace_back(bound, id);
    }
  }
  for (const auto& [part, id] : events)
    if (TObj* target = part.Get()) target->FireEvent(id);
  if (!alive) return;
  std::vector<std::pair<TObjRef, TObjRef>> pairs;
  // Children are paired by exact name, so a child pairs with every source child of that name; the
  // pairs are held by reference because the recursive copies can free parts.
  for (TObj* child : copy->Children)
    for (TObj* other : source->Children)
      if (child->Name == other->Name) pairs.emplace_back(child, other);
  for (const auto& [child, other] : pairs)
    if (child && other) CopyVariableValues(child.Get(), other.Get());
}

void TProgF::BlankForeignReferences(TObj* part) {
  for (TVariableEntry& entry : part->Variables) {
    // Own entries are left untouched; every other entry loses its text, foreign value and binding
    // but keeps its place in the list.
    if (KeyRelation(entry.Key) == kRelationOwn) continue;
    entry.Text.clear();
    entry.ForeignValue = nullptr;
    entry.Referenced = TObjRef();
  }
}
