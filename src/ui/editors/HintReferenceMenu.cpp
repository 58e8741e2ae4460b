// The reference menu of the part information window's list: from a value's
// line to the parts that read it and to the parts and values it names.

#include "model/Obj.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/HintMessageList.h"
#include "ui/editors/ReferenceMenu.h"

namespace {

// The child of that name, compared exactly; none when there is none.
TObj* ChildNamed(TObj* of, const std::string& name) {
  if (!of) return nullptr;
  for (TObj* child : of->Children)
    if (child->Name == name) return child;
  return nullptr;
}

// How the found part names the value `name` of the part `about`: as its
// own, as a child's, a sibling's or the parent's. An attribute ("@x") keeps
// one "@" after the part's path. Empty when the parts are not related so.
std::string NameSeenFrom(const TObj* found, const TObj* about, const std::string& name) {
  const std::string tail = !name.empty() && name[0] == '@' ? name.substr(1) : name;
  if (found == about) return name;
  if (found == about->Parent) return about->Name + "@" + tail;
  if (found->Parent && found->Parent == about->Parent) return "@" + about->Name + "@" + tail;
  if (found->Parent == about) return "@@" + tail;
  return {};
}

}  // namespace

bool THintEditF::ShowReferenceMenu(int index) {
  TObj* part = HeldPart();
  if (!part || index < 0 || index >= static_cast<int>(MessageLines.size())) return false;
  if (index <= static_cast<int>(part->Root->CompileErrors.size())) return false;
  const auto& [line, tag] = MessageLines[static_cast<std::size_t>(index)];
  if (line.compare(0, 2, "if") == 0 || !(tag & (kLineWatched | kLineNotWatched))) return false;
  const std::string text = line.substr(2);
  std::vector<std::string> entries = ReferenceMenuCaptions(text);
  if (entries.empty()) return false;
  ReferenceEntries = std::move(entries);
  ReferenceName = ReferenceNameOf(text);
  TObj* about = LineSubjectPart(*part, tag);
  ReferencePart = about ? about : part;
  if (Window) Window->PopupReferenceMenu();
  return true;
}

void THintEditF::PopupMItemClick(int entry) {
  TObj* part = HeldPart();
  if (!part || entry < 0 || entry >= static_cast<int>(ReferenceEntries.size())) return;
  const TReferenceTarget target = ParseReferenceCaption(ReferenceEntries[static_cast<std::size_t>(entry)]);
  const std::string& name = target.Target;
  if (name.empty()) return;
  TObj* found = nullptr;
  std::string pending;
  if (target.Bracket == TReferenceBracket::Angle) {
    // A reader of the line's value: it is shown at that value's line.
    if (name == "@@")
      found = part->Parent;
    else if (name.size() > 1 && name[0] == '@')
      found = ChildNamed(part->Parent, name.substr(1));
    else
      found = ChildNamed(part, name);
    TObj* about = ReferencePart.Get();
    if (found) pending = NameSeenFrom(found, about ? about : part, ReferenceName);
  } else if (name.compare(0, 2, "@@") == 0) {
    found = part->Parent;
    pending = name.substr(2);
  } else {
    // "@part@value", "@value", "part@value" or "value".
    const std::size_t at = name.find('@', name[0] == '@' ? 1 : 0);
    if (at == std::string::npos) {
      found = part;
      pending = name;
    } else if (name[0] == '@') {
      found = ChildNamed(part->Parent, name.substr(1, at - 1));
      pending = name.substr(at + 1);
    } else {
      found = ChildNamed(part, name.substr(0, at));
      pending = name.substr(at + 1);
    }
  }
  if (!found) return;
  ShowPartAtLine(found, pending.empty() ? "0" : pending);
}
