// Bindings that follow the part tree: when parts are renamed, deleted,
// copied or gain variables, the references of other parts' statements that
// now name something else are unbound and those parts compiled again.

#include <algorithm>
#include <string>
#include <vector>

#include "core/TextRules.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "script/RunStatements.h"

namespace {

// Adds the part only once: a null part, or one already in the list, is skipped, so a reader
// reached through several bindings is compiled only once.
void Queue(std::vector<TObjRef>& list, TObj* part) {
  if (part && std::find(list.begin(), list.end(), TObjRef(part)) == list.end()) list.emplace_back(part);
}

// The reader lets go of what the entry binds, and of the triggers its
// statements hold there: once unbound, its next compile could not find them,
// and stale ones would rerun it and pile up with every rebind.
void Unbind(TProgF& prog, TObj* reader, TVariableEntry& entry) {
  // Runs before the two fields are cleared, while the entry still names what it was bound to.
  prog.UnregisterEntry(reader, entry);
  entry.ForeignValue = nullptr;
  entry.Referenced = TObjRef();
}

// Walking up from part reaches top before stop.
bool Inside(const TObj* part, const TObj* top, const TObj* stop) {
  // The part itself counts, so part == top is inside. When top and stop are the same node, top
  // wins because it is tested first. Running past the root gives false.
  for (const TObj* node = part; node; node = node->Parent) {
    if (node == top) return true;
    if (node == stop) return false;
  }
  return false;
}

// The first own entry with a value whose name matches, ignoring case. A null part gives null.
TValData* OwnNamed(const TObj* part, const std::string& name) {
  if (!part) return nullptr;
  for (const TVariableEntry& entry : part->Variables)
    if (KeyRelation(entry.Key) == kRelationOwn && entry.Value && SameTextIgnoringCase(entry.Name, name))
      return entry.Value.get();
  return nullptr;
}

// The first reference of the relation, without attribute, bound to the variable.
TVariableEntry* ReferenceTo(TObj* reader, int relation, const TValData* variable) {
  // Only entries flagged kKeyNamed count as references here; null when the reader has none.
  for (TVariableEntry& entry : reader->Variables)
    if ((entry.Key & kKeyNamed) && KeyRelation(entry.Key) == relation && KeyAttributeId(entry.Key) == 0 &&
        entry.ForeignValue == variable)
      return &entry;
  return nullptr;
}

}  // namespace

// Compiles the parts again; the caller's error state stays as it was.
static void Recompile(TProgF& prog, const std::vector<TObjRef>& parts) {
  // CompilePart can set ErrorFlag, so the flag is saved before the loop and put back after it.
  const bool errors = prog.ErrorFlag;
  for (const TObjRef& ref : parts)
    if (TObj* part = ref.Get()) prog.CompilePart(part, false);
  prog.ErrorFlag = errors;
}

void TProgF::RecompileReferrers(TObj* part) {
  if (!part) return;
  std::vector<TObjRef> list;
  // Only the first message whose part still lives is queued; the break ends the scan there.
  if (part->Root)
    for (const TCompileMessage& line : part->Root->CompileErrors)
      if (TObj* about = line.Part.Get()) {
        Queue(list, about);
        break;
      }
  // The names and values are listed before any claiming starts, so the loop does not walk
  // part->Variables while readers elsewhere are unbound.
  std::vector<std::pair<std::string, TValData*>> own;
  for (const TVariableEntry& entry : part->Variables)
    if (KeyRelation(entry.Key) == kRelationOwn && entry.Value) own.emplace_back(entry.Name, entry.Value.get());
  for (const auto& [name, variable] : own) ClaimShadowedReferences(part, name, variable, list);
  Recompile(*this, list);
}

void TProgF::ClaimShadowedReferences(TObj* owner, const std::string& name, TValData* variable,
                                     std::vector<TObjRef>& list) {
  // A name that is not a system variable (id 0) takes over plain references bound to an outer
  // variable of that name. A system variable's name takes over the attribute references that
  // readers hold on the owner.
  const int id = SystemVariableId(name, false);
  if (id == 0) {
    TObj* parent = owner->Parent;
    // Unbinds each dependant of past that lies inside top (reached before stop) and whose first
    // reference of the relation points at past, unless it already points at variable; each unbound
    // reader is queued.
    const auto claim = [&](TValData* past, const TObj* top, const TObj* stop, int relation) {
      if (!past) return;
      // A copy, because unbinding a reader can change the list being walked.
      const auto dependants = past->Dependants;
      for (const auto& [reader, statement] : dependants) {
        TObj* d = reader.Get();
        if (!d || !Inside(d, top, stop)) continue;
        TVariableEntry* entry = ReferenceTo(d, relation, past);
        if (!entry || entry->ForeignValue == variable) continue;
        Unbind(*this, d, *entry);
        Queue(list, d);
      }
    };
    // Readers inside the owner that bound the parent's variable of this name through the parent
    // relation now find the owner's own variable first.
    if (parent) claim(OwnNamed(parent, name), owner, parent, kRelationParent);
    // Readers inside the parent that bound, through the sibling relation, the variable of a
    // sibling of the parent that has the owner's name.
    if (parent && parent->Parent)
      for (TObj* uncle : parent->Parent->Children)
        if (uncle != parent && uncle->Name == owner->Name)
          claim(OwnNamed(uncle, name), parent, parent->Parent, kRelationSibling);
    return;
  }
  const std::vector<TEventEntry> events = owner->EventTable;  // unbinding takes entries out
  for (const TEventEntry& event : events) {
    TObj* reader = event.Handler.Get();
    // Only handlers registered for this attribute id, and only those with a variable list, are
    // looked at; each unbinds its first matching entry.
    if (event.Code != id || !reader || reader->Variables.empty()) continue;
    for (TVariableEntry& entry : reader->Variables) {
      if (!(entry.Key & kKeyNamed) || KeyAttributeId(entry.Key) != id || entry.Referenced.Get() != owner) continue;
      Unbind(*this, reader, entry);
      Queue(list, reader);
      break;
    }
  }
}

// Unbinds every reader of attribute id on the part, takes their event triples out and compiles
// them again. A null part or id 0 does nothing, and the part reading its own attribute is left
// alone.
void TProgF::RemoveAttributeReaders(TObj* part, int id) {
  if (!part || id == 0) return;
  std::vector<TObjRef> readers;
  const std::vector<TEventEntry> events = part->EventTable;  // unbinding takes entries out
  for (std::size_t i = events.size(); i-- > 0;) {
    TObj* reader = events[i].Handler.Get();
    if (events[i].Code != id || !reader || reader == part || reader->Variables.empty()) continue;
    for (TVariableEntry& entry : reader->Variables) {
      if (!(entry.Key & kKeyNamed) || KeyAttributeId(entry.Key) != id || entry.Referenced.Get() != part) continue;
      Unbind(*this, reader, entry);
      break;
    }
    // A triple without a matching entry goes all the same.
    std::erase_if(part->EventTable, [&](const TEventEntry& e) { return e.Code == id && e.Handler == reader; });
    Queue(readers, reader);
  }
  // The table's storage is released only once no triple is left.
  if (part->EventTable.empty()) part->EventTable.shrink_to_fit();
  Recompile(*this, readers);
}

// Collects the readers of the part, both attribute readers from its event table and dependants of
// its own variables, and resolves each of their bindings on the part again. Those that now resolve
// elsewhere are unbound and compiled again. Neighbours' variables that the part itself read are
// then checked for having lost their last reader.
void TProgF::RebindReferrers(TObj* part) {
  if (!part) return;
  std::vector<TObjRef> readers;
  for (const TEventEntry& event : part->EventTable) {
    TObj* reader = event.Handler.Get();
    if (reader && reader != part && !reader->Variables.empty()) Queue(readers, reader);
  }
  std::vector<TValData*> referenced;
  for (const TVariableEntry& entry : part->Variables) {
    if (KeyRelation(entry.Key) == kRelationOwn && entry.Value) {
      RunStatements().ForgetVariable(entry.Value.get());
      for (const auto& [reader, statement] : entry.Value->Dependants)
        if (TObj* d = reader.Get(); d && d != part && !d->Variables.empty()) Queue(readers, d);
    } else if (KeyAttributeId(entry.Key) == 0 && entry.ForeignValue) {
      referenced.push_back(entry.ForeignValue);
    }
  }
  std::vector<TObjRef> changed;
  for (const TObjRef& ref : readers) {
    TObj* reader = ref.Get();
    if (!reader) continue;
    for (std::size_t i = 0; i < reader->Variables.size(); ++i) {
      TVariableEntry& entry = reader->Variables[i];
      if (!(entry.Key & kKeyNamed)) continue;
      const int id = KeyAttributeId(entry.Key);
      // An attribute reference binds the part itself; a plain one binds a variable the part owns.
      const bool bound = id != 0 ? entry.Referenced.Get() == part
                                 : entry.ForeignValue && entry.ForeignValue->Owner == part;
      if (!bound) continue;
      int resolvedId = id;
      // Copies, because the call below may move the entry they come from.
      const std::string text = entry.Text, name = entry.Name;
      const TBinding now = FindReferencedTarget(KeyRelation(entry.Key), reader, text, name, resolvedId);
      // The resolution may have added an implicit variable to a list.
      TVariableEntry& again = reader->Variables[i];
      // Unchanged means: for an attribute reference, the same part and id with no variable; for a
      // plain one, the very variable it already holds.
      const bool same = id != 0 ? (!now.Variable && now.Part == part && resolvedId == id)
                                : (now.Variable && now.Variable == again.ForeignValue);
      if (same) continue;
      Unbind(*this, reader, again);
      Queue(changed, reader);
    }
  }
  Recompile(*this, changed);
  // Once this part's statements have been recompiled, implicit variables it read in its neighbours
  // may have no dependants left.
  if (!referenced.empty()) DropUnusedImplicitVariablesAround(part, &referenced);
}

// Depth-first over the subtree. It stops when rebinding freed the part, and it walks a copy of the
// children as refs, so a child freed meanwhile is skipped.
void TProgF::RebindReferrersTree(TObj* part) {
  if (!part) return;
  TObjRef alive = part;
  RebindReferrers(part);
  if (!alive) return;
  const std::vector<TObjRef> children(part->Children.begin(), part->Children.end());
  for (const TObjRef& child : children)
    if (TObj* c = child.Get()) RebindReferrersTree(c);
}

// The index is a variable-list index, twice the entry's position. Connectors on it lose it, and
// those past it move down one entry. Removing index 4: a connector at 4 becomes -1, one at 6
// becomes 4, and one at 2 stays.
void TProgF::DetachVariable(TObj* owner, int index, TValData* variable, std::vector<TObjRef>* list) {
  if (owner) {
    for (const auto& connector : owner->Connectors) {
      if (!connector) continue;
      if (connector->VarIndex == index) connector->VarIndex = -1;
      else if (connector->VarIndex > index) connector->VarIndex -= 2;
    }
  }
  if (!variable) return;
  // A copy, because unbinding a reader can change the list being walked.
  const auto dependants = variable->Dependants;
  for (const auto& [ref, statement] : dependants) {
    TObj* reader = ref.Get();
    // The owner's own statements and readers without variables are skipped; each reader unbinds
    // only its first plain reference to the variable.
    if (!reader || reader == owner || reader->Variables.empty()) continue;
    for (TVariableEntry& entry : reader->Variables) {
      if (!(entry.Key & kKeyNamed) || KeyAttributeId(entry.Key) != 0 || entry.ForeignValue != variable) continue;
      Unbind(*this, reader, entry);
      if (list) Queue(*list, reader);
      break;
    }
  }
}

// Removes kKeyKeep variables that no statement depends on, or only those listed when variables is
// given. References that the children, the parent or the parent's children hold to a removed
// variable are unbound first.
void TProgF::DropUnusedImplicitVariables(TObj* part, const std::vector<TValData*>* variables) {
  if (!part) return;
  bool moved = false;
  // Walks from the end, so erasing an entry never shifts an entry still to be visited.
  for (std::size_t i = part->Variables.size(); i-- > 0;) {
    TVariableEntry& entry = part->Variables[i];
    TValData* variable = entry.Value.get();
    if (!(entry.Key & kKeyKeep) || !variable || !variable->Dependants.empty()) continue;
    if (variables && std::find(variables->begin(), variables->end(), variable) == variables->end()) continue;
    DetachVariable(part, static_cast<int>(i * 2), variable, nullptr);
    const auto forget = [this, variable](TObj* holder) {
      if (!holder) return;
      for (TVariableEntry& other : holder->Variables)
        if (other.ForeignValue == variable) Unbind(*this, holder, other);
    };
    for (TObj* child : part->Children) forget(child);
    if (TObj* parent = part->Parent) {
      forget(parent);
      for (TObj* sibling : parent->Children) forget(sibling);
    }
    // Erasing any entry but the last shifts the later ones down, which stales their compiled
    // indices.
    if (i + 1 < part->Variables.size()) moved = true;
    part->Variables.erase(part->Variables.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!moved) return;
  // Later entries moved down: every compiled index past the removed ones is
  // stale, the part's own code as much as its readers'.
  TObjRef alive = part;
  RebindReferrers(part);
  if (!alive) return;
  RecompileReferrers(part);
  if (!alive) return;
  Recompile(*this, {TObjRef(part)});
  if (alive) part->SetChangeFlags(static_cast<std::uint8_t>(part->ChangeFlags | 0x73));
}

// The part's neighbourhood: its parent, the parent's other children and its own children. The part
// must not be null. Refs are taken first, so a node freed while an earlier one is handled is
// skipped.
void TProgF::DropUnusedImplicitVariablesAround(TObj* part, const std::vector<TValData*>* variables) {
  std::vector<TObjRef> around;
  if (TObj* parent = part->Parent) {
    around.emplace_back(parent);
    for (TObj* sibling : parent->Children)
      if (sibling != part) around.emplace_back(sibling);
  }
  for (TObj* child : part->Children) around.emplace_back(child);
  for (const TObjRef& ref : around)
    if (TObj* node = ref.Get()) DropUnusedImplicitVariables(node, variables);
}

// Each own variable of the copy, unless its name is in skip, takes the value of the source's first
// own variable of the same name; names are compared ignoring case. A copy variable with no match
// in the source keeps its value.
void TProgF::CopyVariableValuesExcept(TObj* copy, TObj* source, const std::vector<std::string>& skip) {
  if (!copy || !source) return;
  TObjRef alive = copy;
  for (std::size_t i = 0; i < copy->Variables.size(); ++i) {
    TVariableEntry& entry = copy->Variables[i];
    if (KeyRelation(entry.Key) != kRelationOwn || !entry.Value) continue;
    if (std::any_of(skip.begin(), skip.end(), [&](const std::string& name) { return SameTextIgnoringCase(name, entry.Name); }))
      continue;
    for (const TVariableEntry& from : source->Variables) {
      if (KeyRelation(from.Key) != kRelationOwn || !from.Value || !SameTextIgnoringCase(from.Name, entry.Name)) continue;
      entry.Value->AssignFrom(*from.Value, kCauseCompiled);
      break;
    }
    // The assignment runs the variable's dependants, which may free the copy.
    if (!alive) return;
  }
}
