// Part names: unique among siblings, renaming and the order of children.

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/PartName.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr int kNameNumbers = 10000;

// The number written after the base, 0 when there is none or it lies outside
// 0..9999.
int NumberAfterBase(const std::string& name, const std::string& base) {
  if (base.size() >= name.size() || name.compare(0, base.size(), base) != 0) return 0;
  int number = 0;
  const auto result = std::from_chars(name.data() + base.size(), name.data() + name.size(), number);
  if (result.ec != std::errc() || result.ptr != name.data() + name.size()) return 0;
  return number < kNameNumbers ? number : 0;
}

bool LessIgnoringCase(const TObj* a, const TObj* b) {
  return std::lexicographical_compare(a->Name.begin(), a->Name.end(), b->Name.begin(), b->Name.end(),
                                      [](unsigned char x, unsigned char y) {
                                        return (x >= 'A' && x <= 'Z' ? x + 32 : x) <
                                               (y >= 'A' && y <= 'Z' ? y + 32 : y);
                                      });
}

}  // namespace

std::string TObj::MakeUniqueName(const std::string& proposed, bool tolerant) const {
  const std::string name = SanitizePartName(proposed, false);
  if (!Parent) return name;
  const auto& siblings = Parent->Children;
  const auto isSibling = [this](const TObj* part) { return part != this; };
  if (std::none_of(siblings.begin(), siblings.end(),
                   [&](const TObj* part) { return isSibling(part) && part->Name == name; }))
    return name;

  const std::string base = StripTrailingDigits(name);
  const int number = NumberAfterBase(name, base);
  std::vector<bool> used(kNameNumbers, false);
  for (const TObj* part : siblings) {
    if (!isSibling(part) || part->Name.compare(0, base.size(), base) != 0) continue;
    if (StripTrailingDigits(part->Name) != base) continue;
    const int taken = NumberAfterBase(part->Name, base);
    // Tolerant: another spelling of the same number (A01 beside A1) does not
    // take the number away.
    if (tolerant && taken == number && part->Name != name) continue;
    used[taken] = true;
  }
  if (!used[number]) return name;
  const auto free = std::find(used.begin(), used.end(), false);
  if (free == used.end()) return base + std::to_string(kNameNumbers + 1);
  const auto i = free - used.begin();
  return i == 0 ? base : base + std::to_string(i);
}

int TObj::Rename(const std::string& proposed, bool exact) {
  if (proposed == Name) return 0;
  // An exact name is taken as it is (temporary names begin with "*", which
  // cleaning would remove), but never one that would split the part's path.
  if (exact && (proposed.empty() || proposed.find('/') != std::string::npos)) return -1;
  const std::string name = exact ? proposed : MakeUniqueName(proposed, true);
  if (name.empty()) return -1;
  if (name == Name) return 0;

  // The streams of the part and its descendants are named after its path.
  const std::string oldPath = GetPath();
  Name = name;
  if (TPFile* file = GetPFile()) file->RenameObjectStreams(oldPath, GetPath());
  ReopenStreams();
  if (Parent) Parent->SortChildrenByName();
  TObjRef self = this;
  if (Name[0] == '*') {
    ProgramHost().ClearPartMessages(this, true);
    ProgramHost().UnregisterTriggers(this);
    ProgramHost().RebindReferrersTree(this);
  } else {
    ProgramHost().CompileTree(this, false);
    ProgramHost().RebindReferrers(this);
    ProgramHost().RecompileReferrers(this);
  }
  if (self) FireEvent(TChangeCode::NameNumber);
  if (self) SetChangeFlags(ChangeFlags | kChangedAll);
  return 0;
}

void TObj::SortChildrenByName() {
  std::stable_sort(Children.begin(), Children.end(), LessIgnoringCase);
  NoteChildOrder();
}

void TObj::PlaceChildByName(TObj* child) {
  if (Children.empty() || Children.back() != child) {
    SortChildrenByName();
    return;
  }
  // The others were found in order when the list last came through here,
  // unless it has grown since (readers append children as the file lists
  // them) or lost a child (which forgets the order); names change only
  // through Rename, which sorts.
  const std::size_t others = Children.size() - 1;
  const bool known = others == OrderedCount && others > 0 && Children[others - 1] == OrderedLast;
  if (!known && !std::is_sorted(Children.begin(), Children.end() - 1, LessIgnoringCase)) {
    SortChildrenByName();
    return;
  }
  Children.pop_back();
  Children.insert(std::upper_bound(Children.begin(), Children.end(), child, LessIgnoringCase), child);
  NoteChildOrder();
}

void TObj::NoteChildOrder() {
  OrderedCount = Children.size();
  OrderedLast = Children.empty() ? nullptr : Children.back();
}

void TObj::SortChildrenByNameTree() {
  SortChildrenByName();
  for (TObj* child : Children) child->SortChildrenByNameTree();
}
