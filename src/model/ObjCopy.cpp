// Deep copies of parts: the copy of a subtree with its pages, variables,
// connectors and content streams, and the links between copied connectors.

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "core/Img.h"
#include "core/Messages.h"
#include "core/TextRules.h"
#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/ProgramFormat.h"
#include "model/ValData.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

// Bits 8-23 of a key word: the relation with the attribute id.
constexpr std::uint32_t kOwnVariableKind = 0x1000;
constexpr std::uint32_t kParentVariableKind = 0x4000;

// Example: key 0x00100005 shifted right by 8 is 0x1000, which is the own-variable kind.
std::uint32_t VariableKind(std::uint32_t key) { return (key >> 8) & 0xFFFF; }

const TVariableEntry* FindVariableOfKind(const TObj& part, std::uint32_t kind, const std::string& name) {
  for (const TVariableEntry& entry : part.Variables)
    if (VariableKind(entry.Key) == kind && SameTextIgnoringCase(entry.Name, name)) return &entry;
  return nullptr;
}


// The own variables of the source, and the parent's variables it uses, which
// the copy's parent receives from the source's parent.
void CopyVariables(TObj& copy, const TObj& source) {
  for (const TVariableEntry& entry : source.Variables) {
    const std::uint32_t kind = VariableKind(entry.Key);
    if (kind == kOwnVariableKind) {
      // Own variables without a value, and names the copy already owns, are skipped. This means a
      // second copy of the same name does not duplicate it.
      if (!entry.Value || FindVariableOfKind(copy, kOwnVariableKind, entry.Name)) continue;
      TVariableEntry added;
      added.Name = entry.Name;
      added.Key = entry.Key;
      added.Text = entry.Text;
      added.Value = std::make_unique<TValData>(*entry.Value, &copy);
      copy.Variables.push_back(std::move(added));
    } else if (kind == kParentVariableKind && copy.Parent && source.Parent && !source.Parent->Variables.empty()) {
      // A parent variable the source uses is copied from the source's parent to the copy's parent
      // only if it is not a system variable, has a value there, and the copy's parent lacks it.
      if (ProgramHost().IsSystemVariableName(entry.Name)) continue;
      const TVariableEntry* used = FindVariableOfKind(*source.Parent, kOwnVariableKind, entry.Name);
      if (!used || !used->Value || FindVariableOfKind(*copy.Parent, kOwnVariableKind, entry.Name)) continue;
      TVariableEntry added;
      added.Name = used->Name;
      added.Key = used->Key;
      added.Value = std::make_unique<TValData>(*used->Value, copy.Parent);
      copy.Parent->Variables.push_back(std::move(added));
    }
  }
}

void CopyConnectors(TObj& copy, const TObj& source) {
  for (const auto& from : source.Connectors) {
    // Each connector is copied whole, then takes the copy as its owner and gets its world position
    // recomputed. A bound connector is bound again by the same variable name.
    auto c = std::make_unique<TConnector>(*from);
    c->Owner = &copy;
    c->UpdateWorldPosition();
    TConnector* added = c.get();
    copy.Connectors.push_back(std::move(c));
    if (from->IsBound()) added->BindVariableByName(from->BoundVariableName());
  }
}

// The states of every source page, each pointing at the copied child that
// stands where its child stands among the source's children.
void CopyPages(TObj& copy, const TObj& source) {
  std::unordered_map<const TObj*, TObj*> copies;
  // Children are matched by position, so both child lists must be in the same order.
  for (std::size_t i = 0; i < source.Children.size() && i < copy.Children.size(); ++i)
    copies.emplace(source.Children[i], copy.Children[i]);
  copy.Pages.clear();
  copy.Pages.reserve(source.Pages.size());
  for (const TPageEntry& page : source.Pages) {
    TPageEntry entry{page.Text, nullptr};
    if (page.States) {
      entry.States = std::make_unique<TStateList>();
      for (const auto& state : *page.States) {
        const auto found = copies.find(state->Child);
        // States whose child has no copy are dropped. The page text is always kept.
        if (found == copies.end()) continue;
        auto duplicate = std::make_unique<TObjPageState>(*state);
        duplicate->Child = found->second;
        entry.States->push_back(std::move(duplicate));
      }
    }
    copy.Pages.push_back(std::move(entry));
  }
}

// The highest frame or page number whose stream a copy takes, by kind.
std::int64_t HighestCopiedNumber(const TObj& copy, int kind) {
  switch (kind) {
    case kKindImage:
    // Image parts take one stream number per page, from 0 up to the last page.
    case kKindImageCompressed: return copy.PageCount() - 1;
    case kKindPen:
    case kKindPaint:
    case kKindFigure: return 0;
    case kKindText:
    case kKindTable:
    case kKindIllustration: return 1;
    // Kinds not listed take every stream numbered up to 1000000.
    default: return 1000000;
  }
}

// The number the suffix begins with; 0 without a leading digit. A number too
// long for 64 bits is larger than any frame number.
std::int64_t LeadingNumber(std::string_view suffix) {
  std::size_t digits = 0;
  while (digits < suffix.size() && suffix[digits] >= '0' && suffix[digits] <= '9') ++digits;
  // Example: "12abc" gives 12 and "x" gives 0. An overflowing run of digits gives INT64_MAX, so
  // that stream is never copied.
  if (digits == 0) return 0;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(suffix.data(), suffix.data() + digits, value);
  return ec == std::errc() ? value : INT64_MAX;
}

// Pictures a part holds in memory only, not yet in its streams.
void DuplicateEditImages(TObj& copy, const TObj& source) {
  if (copy.TypeData && source.TypeData) copy.TypeData->DuplicateEditImage(*source.TypeData);
}

}  // namespace

TObj* TObj::CreateCopy(TObj* parent, TObj* source, bool attach, int page) {
  // page -2 makes a snapshot. It is passed on to every child, and no streams are copied and
  // nothing is compiled.
  const bool snapshot = page == -2;
  // -1 and 0xFFFF both mean the parent's current page. When attaching, any page with bit 0x8000
  // set also means the parent's current page, and a page outside the parent's range throws.
  if (parent && (page == -1 || page == 0xFFFF)) page = parent->CurPage;
  int target = page;
  if (attach && parent) {
    if (target & 0x8000) target = parent->CurPage;
    if (target < 0 || target >= parent->PageCount())
      throw std::out_of_range("CreateCopy: page outside the parent's pages");
  }

  // The unique_ptr owns the copy until it is released into the parent's child list or returned.
  std::unique_ptr<TObj> made(new TObj());
  TObj& copy = *made;
  copy.Pages.clear();
  copy.Parent = parent;
  copy.Kind = source->Kind;
  copy.KindOption = source->KindOption;
  copy.Tag16 = source->Tag16;
  copy.Name = source->Name;
  if (attach && parent) copy.Name = copy.MakeUniqueName(source->Name, false);
  copy.Memo = source->Memo;
  copy.Local = source->Local;
  copy.Clip = source->Clip;
  copy.Width = source->Width;
  copy.Height = source->Height;
  copy.CopySettingsBlock(*source);
  copy.X = source->X;
  copy.Y = source->Y;
  copy.ScaleX = source->ScaleX;
  copy.ScaleY = source->ScaleY;
  copy.Angle = source->Angle;
  copy.Alpha = source->Alpha;
  copy.Text = source->Text;
  copy.DataLines = source->DataLines;
  copy.PagePos = source->PagePos;
  // PagePos is truncated into the current page: 2.7 gives 2. Values of 0 or less, and values at or
  // above 2147483647, give 0.
  copy.CurPage = source->PagePos > 0 && source->PagePos < 2147483647.0 ? static_cast<std::int32_t>(source->PagePos) : 0;
  copy.Lock = source->Lock;
  copy.AnimWaitLeft = 0;

  if (parent) {
    copy.Root = parent->Root;
  } else if (FileM) {
    copy.PFile = FileM->OpenPFile("");
    copy.PFile->Root = &copy;
    if (attach)
      if (const TPFile* from = source->GetPFile()) copy.PFile->Header = from->Header;
  }

  if (ChangeHub().BoardRecord && copy.Root == ChangeHub().BoardRecord) source->CopyLink = &copy;

  copy.PageTimes = source->PageTimes;
  copy.PageEffects = source->PageEffects;

  for (TObj* child : source->Children) {
    // Children are copied unattached and in the source's order, which both RelinkChildConnectors
    // and CopyPages rely on.
    TObj* childCopy = CreateCopy(&copy, child, false, snapshot ? -2 : -1);
    copy.Children.push_back(childCopy);
  }
  copy.RelinkChildConnectors(source->Children);
  CopyPages(copy, *source);

  // Snapshots skip stream copying. The type data is created only after any streams are in place.
  if (!snapshot) CopyTypeDataStreams(&copy, source);
  copy.CreateTypeData();
  DuplicateEditImages(copy, *source);

  copy.Source = source->Source;
  // Variables are copied before the connectors, which are bound again by name.
  CopyVariables(copy, *source);
  CopyConnectors(copy, *source);

  TObj* result = made.release();
  if (attach && parent) {
    // From here the parent owns the copy.
    parent->Children.push_back(result);
    // Placed among its ordered siblings: sorting them all again for every
    // copy would make copying many parts quadratic.
    parent->PlaceChildByName(result);
    std::unique_ptr<TStateList>& states = parent->Pages[static_cast<std::size_t>(target)].States;
    if (!states) states = std::make_unique<TStateList>();
    auto state = std::make_unique<TObjPageState>();
    state->Child = result;
    // The new state takes the copy's own position, scale, angle and page position, and Alpha is
    // narrowed to 16 bits.
    state->Alpha = static_cast<std::int16_t>(result->Alpha);
    state->X = result->X;
    state->Y = result->Y;
    state->ScaleX = result->ScaleX;
    state->ScaleY = result->ScaleY;
    state->Angle = result->Angle;
    state->PagePos = result->PagePos;
    states->push_back(std::move(state));
    NotePartTreeEdit();
  }
  // Unattached copies and snapshots are returned without compiling.
  if (!attach || snapshot) return result;

  // Statements run by the compile may delete the copy.
  TObjRef alive = result;
  ProgramHost().CompileTree(result, false);
  // Each step is taken only while the copy exists. The function returns null if any of these steps
  // deleted it.
  if (alive) ProgramHost().RecompileReferrers(result);
  if (alive) ProgramHost().CopyVariableValues(result, source);
  if (alive) result->UpdateConnectorsOnPage(nullptr);
  if (alive) result->SetChangeFlags(result->ChangeFlags | kChangedAll);
  return alive.Get();
}

// Copies the run, mouse and animation settings. CreateCopy sets AnimWaitLeft separately, to zero.
void TObj::CopySettingsBlock(const TObj& from) {
  TObj& to = *this;
  to.RunFlags = from.RunFlags;
  to.DispAnim = from.DispAnim;
  to.AutoZeroPage = from.AutoZeroPage;
  to.LoopAnim = from.LoopAnim;
  to.StepAnim = from.StepAnim;
  to.MouseModes = from.MouseModes;
  to.MouseFlags = from.MouseFlags;
  to.AnimMode = from.AnimMode;
  to.AnimCount = from.AnimCount;
  to.AnimDirection = from.AnimDirection;
  to.AnimRunning = from.AnimRunning;
  to.PageMoveRunning = from.PageMoveRunning;
  to.JumpPage = from.JumpPage;
  to.AnimCountLeft = from.AnimCountLeft;
  to.DefaultPageTime = from.DefaultPageTime;
  to.AnimMinWait = from.AnimMinWait;
  to.AnimMaxWait = from.AnimMaxWait;
  to.TargetPage = from.TargetPage;
  to.DefaultPageEffect = from.DefaultPageEffect;
  to.MoveStartPos = from.MoveStartPos;
  to.MoveTargetPos = from.MoveTargetPos;
}

void TObj::RelinkChildConnectors(const std::vector<TObj*>& sources) {
  // Needs one source per child, in the same order. Otherwise no links are made.
  if (Children.size() != sources.size()) return;
  std::unordered_map<const TObj*, std::size_t> index;
  for (std::size_t i = 0; i < sources.size(); ++i) index.emplace(sources[i], i);
  // Example: if source child 0's connector 1 links to source child 2's connector 0, then copy
  // child 0's connector 1 is linked to copy child 2's connector 0. Links to parts outside these
  // siblings are not carried over.
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const TObj* from = sources[i];
    TObj* to = Children[i];
    // Only connector indices present on both the source and the copy are relinked.
    const std::size_t count = std::min(from->Connectors.size(), to->Connectors.size());
    for (std::size_t j = 0; j < count; ++j) {
      for (const TConnector* link : from->Connectors[j]->Links) {
        const auto k = index.find(link->Owner);
        const int m = link->IndexInOwner();
        if (k == index.end() || m < 0) continue;
        const auto& partners = Children[k->second]->Connectors;
        if (static_cast<std::size_t>(m) < partners.size()) to->Connectors[j]->LinkQuiet(partners[m].get());
      }
    }
  }
}

// pairs is a flat list of source and copy, alternating, so the partner of the entry at k is at k +
// 1. Each lookup is a linear search.
void TObj::RelinkCopiedConnectors(const std::vector<TObj*>& pairs) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const TObj* from = pairs[i];
    TObj* to = pairs[i + 1];
    const std::size_t count = std::min(from->Connectors.size(), to->Connectors.size());
    for (std::size_t j = 0; j < count; ++j) {
      for (const TConnector* link : from->Connectors[j]->Links) {
        const auto k = std::find(pairs.begin(), pairs.end(), link->Owner);
        const int m = link->IndexInOwner();
        // A link whose owner is not in the list, or is the last entry with nothing after it, is
        // skipped.
        if (k == pairs.end() || k + 1 == pairs.end() || m < 0) continue;
        const auto& partners = (*(k + 1))->Connectors;
        if (static_cast<std::size_t>(m) < partners.size()) to->Connectors[j]->LinkQuiet(partners[m].get());
      }
    }
  }
}

void TObj::CopyTypeDataStreams(TObj* copy, TObj* source) {
  // Pictures edited in memory reach the frames first.
  if (source->TypeData) source->TypeData->BeforeStreamCopy();
  TPFile* from = source->GetPFile();
  TPFile* to = copy->GetPFile();
  if (!from || !to) return;
  const std::int64_t highest = HighestCopiedNumber(*copy, source->Kind);
  // Streams are named by the part's path, then "!", then a suffix that starts with a number.
  const std::string prefix = source->GetPath() + "!";
  const std::string copyPrefix = copy->GetPath() + "!";

  std::vector<std::string> suffixes;
  auto it = from->Streams.find(prefix + "0");
  // The walk starts at the stream numbered 0. If the source has no such stream, nothing is copied.
  if (it == from->Streams.end()) return;
  for (; it != from->Streams.end(); ++it) {
    const std::string& name = it->first;
    // Names with the exact prefix are collected when their leading number is within the limit for
    // the kind.
    if (name.compare(0, prefix.size(), prefix) == 0) {
      const std::string_view suffix = std::string_view(name).substr(prefix.size());
      if (LeadingNumber(suffix) <= highest) suffixes.emplace_back(suffix);
    } else if (name.size() < prefix.size() || !SameTextIgnoringCase(std::string_view(name).substr(0, prefix.size()), prefix)) {
      break;
    }
  }

  // The progress window lets other work run: the parts are held by reference.
  TObjRef sourceAlive = source, copyAlive = copy;
  for (std::size_t i = 0; i < suffixes.size(); ++i) {
    // Progress is reported every 10 streams; for example, with 25 streams, i = 20 shows 80. A true
    // result from UpdateProgress stops the copy.
    if (i % 10 == 0 && UpdateProgress("データ複写中", static_cast<int>(i * 100 / suffixes.size()))) return;
    if (!sourceAlive || !copyAlive) return;
    TVFile in(from, prefix + suffixes[i]);
    TVFile out(to, copyPrefix + suffixes[i]);
    in.CopyTo(out);
  }
}
