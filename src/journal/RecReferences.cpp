// The part and variable references of a record journal, and how the text
// form names a part.

#include <algorithm>

#include "core/TextRules.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"

namespace {

// The reference name of the board root when it is not the scope (the scope
// itself is the empty path).
constexpr const char* kBoardRootName = "/";

// The part that a reference name leads to: "+/" names from the record part,
// anything else from the scope, one child per "/".
TObj* FindByReferenceName(TObj* recordPart, TObj* scope, const std::string& name) {
  TObj* node = scope;
  std::size_t at = 0;
  // A name starting "+/" is read from the record part's children after those two characters. For
  // example, "+/Pen/Tip" takes the record part's child "Pen" and then that part's child "Tip". An
  // empty name leaves the scope itself.
  if (name.rfind("+/", 0) == 0) {
    node = recordPart;
    at = 2;
  }
  while (node && at < name.size()) {
    // Without a further slash the step runs to the name's end, and at then passes the size, which
    // ends the loop.
    const std::size_t slash = std::min(name.find('/', at), name.size());
    const std::string step = name.substr(at, slash - at);
    const auto found = std::find_if(node->Children.begin(), node->Children.end(),
                                    [&](const TObj* child) { return child->Name == step; });
    // A missing step gives null, which ends the lookup; when names repeat, the first child with
    // the name wins.
    node = found == node->Children.end() ? nullptr : *found;
    at = slash + 1;
  }
  return node;
}

}  // namespace

// A direct child of the record part is named "+/" plus its name; any other part is named by its
// path from the scope root, the form FindByReferenceName reads back.
std::string TRecObjData::ReferenceName(const TObj* part) const {
  return part->Parent == Part ? "+/" + part->Name : part->GetPathFrom(ScopeRoot());
}

TObj* TRecObjData::ScopeRoot() const {
  // The recorded scope board while it still exists, else the record part's parent; null without a
  // record part.
  if (TObj* board = RecordScope.Get()) return board;
  return Part ? Part->Parent : nullptr;
}

std::string TRecObjData::PathPrefix(const TObj* part) const {
  if (part->Parent == Part) return "+/" + part->Name + "/";
  // Relative to the scope only when the record part's root is the run root; otherwise the full
  // folder path.
  if (Part && Part->Root == RunEngineHost().RunRoot()) return part->GetFolderPathFrom(ScopeRoot());
  return part->GetFolderPath();
}

TRecObjData* TRecObjData::Of(TObj* part) {
  // Null for a null part or a part of any other kind.
  return part && part->Kind == kKindRecord ? part->GetTypeData<TRecObjData>() : nullptr;
}

TValData* TRecObjData::FindOwnVariable(const TObj* part, const std::string& name) {
  // Only entries with a value and an own relation count; names compare ignoring case, and the
  // first match wins.
  for (const TVariableEntry& entry : part->Variables)
    if (entry.Value && KeyRelation(entry.Key) == kRelationOwn && SameTextIgnoringCase(entry.Name, name))
      return entry.Value.get();
  return nullptr;
}

std::int32_t TRecObjData::AddPartRef(TObj* part) {
  // Repeated calls for one part return its existing index instead of adding an entry.
  for (std::size_t i = 0; i < PartRefs.size(); ++i)
    if (PartRefs[i].Part == part && PartRefs[i].Variable.empty()) return static_cast<std::int32_t>(i);
  std::string name = ReferenceName(part);
  // A parentless part that is not the scope root is stored under kBoardRootName, which
  // ResolvePartRef turns into the record part's root.
  if (part != ScopeRoot() && !part->Parent) name = kBoardRootName;
  PartRefs.push_back({name, part->Ref(), {}});
  return static_cast<std::int32_t>(PartRefs.size() - 1);
}

std::int32_t TRecObjData::AddVarRef(TObj* owner, const std::string& variable) {
  for (std::size_t i = 0; i < VarRefs.size(); ++i)
    if (VarRefs[i].Part == owner && SameTextIgnoringCase(VarRefs[i].Variable, variable))
      return static_cast<std::int32_t>(i);
  VarRefs.push_back({ReferenceName(owner), owner->Ref(), variable});
  return static_cast<std::int32_t>(VarRefs.size() - 1);
}

TObj* TRecObjData::ResolvePartRef(std::int32_t reference) {
  if (reference < 0 || static_cast<std::size_t>(reference) >= PartRefs.size()) return nullptr;
  TRecReference& entry = PartRefs[static_cast<std::size_t>(reference)];
  // An entry with no live part is looked up by name, and the result is kept. If nothing is found,
  // the entry stays empty and the next call tries again.
  if (!entry.Part) {
    TObj* found = entry.Name == kBoardRootName && Part ? Part->Root : FindByReferenceName(Part, ScopeRoot(), entry.Name);
    if (found) entry.Part = found->Ref();
  }
  return entry.Part.Get();
}

TValData* TRecObjData::ResolveVarRef(std::int32_t reference, TObj** owner) {
  // Cleared first, so owner is null on every failing path.
  if (owner) *owner = nullptr;
  if (reference < 0 || static_cast<std::size_t>(reference) >= VarRefs.size()) return nullptr;
  TRecReference& entry = VarRefs[static_cast<std::size_t>(reference)];
  if (!entry.Part) {
    if (TObj* found = FindByReferenceName(Part, ScopeRoot(), entry.Name)) entry.Part = found->Ref();
  }
  TObj* part = entry.Part.Get();
  if (!part) return nullptr;
  TValData* variable = FindOwnVariable(part, entry.Variable);
  if (variable && owner) *owner = part;
  return variable;
}

// A reference whose part has a CopyLink moves to the linked part and is renamed for it; unlinked
// references keep their part and name.
void TRecObjData::RetargetReferences() {
  for (TRecReference& ref : PartRefs) {
    TObj* part = ref.Part.Get();
    TObj* linked = part ? part->CopyLink.Get() : nullptr;
    if (!linked) continue;
    ref.Part = linked->Ref();
    ref.Name = ReferenceName(linked);
  }
  for (TRecReference& ref : VarRefs) {
    TObj* owner = ref.Part.Get();
    TObj* linked = owner ? owner->CopyLink.Get() : nullptr;
    // A variable reference moves only when the linked part has its own variable of that name.
    if (!linked || !FindOwnVariable(linked, ref.Variable)) continue;
    ref.Part = linked->Ref();
    ref.Name = ReferenceName(linked);
  }
}
