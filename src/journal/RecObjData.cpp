// The journal's side tables, trimming and the undo captures.

#include "journal/RecObjData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "journal/DrawingDiff.h"
#include "journal/JournalHost.h"
#include "journal/PartSnapshot.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr std::int32_t kValueGrowth = 1024;
// When the undo journal grows past kUndoLimit integers, it is cut so that about kUndoKeep of the
// newest integers remain. For example, 300,002 integers lose 150,000, and 150,002 remain.
constexpr std::size_t kUndoLimit = 299'999;
constexpr std::size_t kUndoKeep = 150'000;

// Only words below kFirstUnindexedWord carry a kind and side-table index that CompactSideTables
// renumbers; every other value word passes through unchanged.
bool IsIndexed(std::uint32_t word) { return word < kFirstUnindexedWord; }

}  // namespace

// ---- Values ----

std::int32_t TRecObjData::PushValue(double value) {
  // Values.size() is the capacity and ValueCount the slots in use, so the buffer grows only when
  // they meet. For example, 1024 of 1024 slots used grows it to 2048, and the new slots are zero.
  if (ValueCount >= static_cast<std::int32_t>(Values.size())) Values.resize(Values.size() + kValueGrowth, 0.0);
  Values[static_cast<std::size_t>(ValueCount)] = value;
  // Answers the slot just written, the count before the increment.
  return ValueCount++;
}

std::uint32_t TRecObjData::MakeNumberValue(double value) {
  // A whole number in the range -65535 to 65535 lives in the word itself, shifted by 65536 so that
  // its index is positive. For example, -3 is stored as 65533, and NumberOf subtracts 65536 again.
  if (std::trunc(value) == value && std::fabs(value) < 65536)
    return ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(static_cast<std::int32_t>(value) + 65536));
  // Fractions and larger magnitudes take one Double slot of the value buffer.
  return ValueWord(TValueKind::Double, static_cast<std::uint32_t>(PushValue(value)));
}

std::uint32_t TRecObjData::MakeTextValue(const std::string& text) {
  // The empty text takes no string slot; word 0 stands for it, and TextOf answers an empty string
  // for 0.
  if (text.empty()) return 0;
  Strings.push_back(text);
  // Equal texts are not merged: each call adds its own slot.
  return ValueWord(TValueKind::String, static_cast<std::uint32_t>(Strings.size() - 1));
}

std::uint32_t TRecObjData::AddBulk(std::unique_ptr<TRecArrayData> datum) {
  BulkData.push_back(std::move(datum));
  return ValueWord(TValueKind::Bulk, static_cast<std::uint32_t>(BulkData.size() - 1));
}

std::optional<double> TRecObjData::NumberOf(std::uint32_t word) const {
  const std::uint32_t index = IndexOfWord(word);
  switch (KindOfWord(word)) {
    // A Plain word's index is the number itself.
    case TValueKind::Plain: return static_cast<double>(index);
    case TValueKind::SmallInt: return static_cast<double>(static_cast<std::int32_t>(index) - 65536);
    case TValueKind::String: {
      if (index >= Strings.size()) return std::nullopt;
      char* end = nullptr;
      const double v = std::strtod(Strings[index].c_str(), &end);
      // strtod reads only a leading number, so "12ab" gives 12. A text with no leading number
      // gives none.
      return end != Strings[index].c_str() ? std::optional<double>(v) : std::nullopt;
    }
    default: {
      // DoublesOfKind tells how many consecutive doubles a kind spans; 0 means the kind holds no
      // number. All of its slots must lie below ValueCount, and the first slot is answered.
      const int count = DoublesOfKind(KindOfWord(word));
      if (count == 0 || static_cast<std::int64_t>(index) + count > ValueCount) return std::nullopt;
      return Values[index];
    }
  }
}

std::optional<std::string> TRecObjData::TextOf(std::uint32_t word) const {
  // Word 0 is tested before its kind is decoded, so it always reads as the empty text.
  if (word == 0) return std::string();
  if (KindOfWord(word) == TValueKind::String) {
    const std::uint32_t index = IndexOfWord(word);
    if (index >= Strings.size()) return std::nullopt;
    return Strings[index];
  }
  const std::optional<double> v = NumberOf(word);
  if (!v) return std::nullopt;
  char text[32];
  // Fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
  std::snprintf(text, sizeof text, "%.15g", *v);
  return std::string(text);
}

TRecArrayData* TRecObjData::BulkOf(std::uint32_t word) const {
  if (KindOfWord(word) != TValueKind::Bulk) return nullptr;
  const std::uint32_t index = IndexOfWord(word);
  return index < BulkData.size() ? BulkData[index].get() : nullptr;
}

std::optional<std::uint32_t> TRecObjData::MakeUndoValue(const TOldValue& oldValue) {
  // Unlike MakeNumberValue, an integer old value never goes into the word; it always takes a
  // Double slot.
  if (const auto* i = std::get_if<std::int32_t>(&oldValue))
    return ValueWord(TValueKind::Double, static_cast<std::uint32_t>(PushValue(*i)));
  if (const auto* d = std::get_if<double>(&oldValue))
    return ValueWord(TValueKind::Double, static_cast<std::uint32_t>(PushValue(*d)));
  if (const auto* pair = std::get_if<std::array<double, 2>>(&oldValue)) {
    // The two PushValue calls return neighbouring slots, so the TwoDoubles word only needs the
    // first one.
    const std::int32_t first = PushValue((*pair)[0]);
    PushValue((*pair)[1]);
    return ValueWord(TValueKind::TwoDoubles, static_cast<std::uint32_t>(first));
  }
  if (const auto* text = std::get_if<std::string>(&oldValue)) return MakeTextValue(*text);
  if (const auto* cells = std::get_if<std::vector<std::string>>(&oldValue)) {
    auto datum = std::make_unique<TRecArrayData>();
    datum->SetStrings(*cells);
    return AddBulk(std::move(datum));
  }
  // Any other alternative of the old value yields no word, and the caller captures nothing.
  return std::nullopt;
}

// ---- Trimming ----

void TRecObjData::RemoveEntries(std::size_t from, std::size_t to) {
  Journal.erase(Journal.begin() + static_cast<std::ptrdiff_t>(from), Journal.begin() + static_cast<std::ptrdiff_t>(to));
  // Every removal is followed by a full pass over the remaining journal, so the side tables never
  // keep slots that only removed entries used.
  CompactSideTables();
}

void TRecObjData::CompactSideTables() {
  // The side tables keep exactly what the remaining entries use, in order.
  std::vector<std::int32_t> valueMap(static_cast<std::size_t>(ValueCount), -1);
  // Each map takes an old index to its new index, with -1 until the first remaining entry uses
  // that index.
  std::vector<std::int32_t> stringMap(Strings.size(), -1);
  std::vector<std::int32_t> bulkMap(BulkData.size(), -1);
  std::vector<double> values;
  std::vector<std::string> strings;
  std::vector<std::unique_ptr<TRecArrayData>> bulk;
  // The loop walks whole triples; a trailing partial triple is ignored.
  for (std::size_t i = 0; i + 2 < Journal.size(); i += 3) {
    // A wait entry's third integer is a count, not a value word, so it is left as it is.
    if (Journal[i] == kWaitReference) continue;
    auto word = static_cast<std::uint32_t>(Journal[i + 2]);
    if (!IsIndexed(word)) continue;
    const TValueKind kind = KindOfWord(word);
    const std::uint32_t index = IndexOfWord(word);
    std::int32_t fresh = -1;
    if (const int count = DoublesOfKind(kind); count > 0) {
      if (static_cast<std::int64_t>(index) + count > ValueCount) continue;
      // Entries that share one old slot keep sharing one new slot, which is copied only once.
      if (valueMap[index] < 0) {
        valueMap[index] = static_cast<std::int32_t>(values.size());
        // A kind spanning several doubles, such as TwoDoubles, has all of them copied together so
        // they stay adjacent.
        values.insert(values.end(), Values.begin() + index, Values.begin() + index + count);
      }
      fresh = valueMap[index];
    } else if (kind == TValueKind::String) {
      if (index >= Strings.size()) continue;
      if (stringMap[index] < 0) {
        stringMap[index] = static_cast<std::int32_t>(strings.size());
        // Strings and bulk data are moved out rather than copied; the old tables are replaced
        // wholesale at the end anyway.
        strings.push_back(std::move(Strings[index]));
      }
      fresh = stringMap[index];
    } else if (kind == TValueKind::Bulk) {
      if (index >= BulkData.size()) continue;
      if (bulkMap[index] < 0) {
        bulkMap[index] = static_cast<std::int32_t>(bulk.size());
        bulk.push_back(std::move(BulkData[index]));
      }
      fresh = bulkMap[index];
    } else {
      // Kinds without a side table, such as Plain and SmallInt, need no renumbering.
      continue;
    }
    // The kind is kept and the index becomes the order of first use. For example, string slots 5
    // and then 2 become 0 and 1.
    Journal[i + 2] = static_cast<std::int32_t>(ValueWord(kind, static_cast<std::uint32_t>(fresh)));
  }
  ValueCount = static_cast<std::int32_t>(values.size());
  // The buffer keeps at least its old capacity, so later pushes do not have to regrow it; the
  // slots past ValueCount are zero.
  values.resize(Values.size() > values.size() ? Values.size() : values.size(), 0.0);
  Values = std::move(values);
  Strings = std::move(strings);
  BulkData = std::move(bulk);
}

void TRecObjData::TrimJournal(std::int32_t start, bool tail, std::int32_t count) {
  const auto size = static_cast<std::int64_t>(Journal.size());
  // This case only applies without a positive count; start ≤ 0 with a count above 0 takes the
  // middle-range branch. UndoStep -1 makes sure the next entry cannot join an old one.
  if (start <= 0 && (tail || count <= 0)) {
    ValueCount = 0;
    Strings.clear();
    BulkData.clear();
    Journal.clear();
    UndoPos = 0;
    UndoPaths.clear();
    UndoPathHint = 0;
    UndoStep = -1;
  } else if (tail) {
    const std::int64_t from = std::min<std::int64_t>(start, size);
    // Only whole triples after start are removed. For example, size 30 with start 12 removes 18
    // integers, leaving 4 triples.
    const std::int64_t removed = (size - from) / 3 * 3;
    if (removed > 0) RemoveEntries(static_cast<std::size_t>(from), static_cast<std::size_t>(from + removed));
    // An UndoPos past the new end is pulled back to it.
    UndoPos = static_cast<std::int32_t>(std::min<std::int64_t>(UndoPos, static_cast<std::int64_t>(Journal.size())));
  } else if (count > 0) {
    // Both start and count are rounded down to whole triples. For example, start 7 with count 8
    // removes integers 6 to 12.
    const std::int64_t from = std::clamp<std::int64_t>(start, 0, size) / 3 * 3;
    const std::int64_t to = std::min<std::int64_t>(from + count / 3 * 3, size);
    if (to > from) RemoveEntries(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    // An UndoPos after the removed range shifts back by its length, and one inside the range lands
    // on its start.
    if (UndoPos > to) {
      UndoPos -= static_cast<std::int32_t>(to - from);
    } else if (UndoPos > from) {
      UndoPos = static_cast<std::int32_t>(from);
    }
  } else {
    // Here start is the number of integers to keep. The oldest whole triples above that number are
    // removed from the front.
    const std::int64_t removed = std::max<std::int64_t>(size - start, 0) / 3 * 3;
    if (removed > 0) RemoveEntries(0, static_cast<std::size_t>(removed));
    UndoPos = static_cast<std::int32_t>(std::max<std::int64_t>(UndoPos - removed, 0));
  }
  ShowUndoState();
}

void TRecObjData::LimitUndoJournal() {
  if (Journal.size() > kUndoLimit) TrimJournal(static_cast<std::int32_t>(kUndoKeep), false);
  // A new change discards what could have been redone.
  const std::size_t size = Journal.size();
  const auto pos = static_cast<std::size_t>(std::clamp<std::int32_t>(UndoPos, 0, static_cast<std::int32_t>(size)));
  // Only whole triples after UndoPos are removed. Because this runs after every inserted entry,
  // nothing remains to redo.
  if (pos < size) RemoveEntries(pos, size - (size - pos) % 3);
  ShowUndoState();
}

void TRecObjData::ShowUndoState() const {
  // Only the record part that the change hub names as UndoPart drives the undo and redo buttons.
  if (!Part || Part != ChangeHub().UndoPart) return;
  JournalHost().SetUndoRedoState(UndoPos > 0, UndoPos < static_cast<std::int32_t>(Journal.size()));
}

// ---- Undo capture ----

bool TRecObjData::IsUndoableCode(TChangeCode code) {
  // ScaleX and ScaleY pass this test but are stored as Width and Height by CaptureForUndo; other
  // codes are captured only through CaptureContentForUndo or the dedicated Undo methods.
  switch (code) {
    case TChangeCode::X:
    case TChangeCode::Y:
    case TChangeCode::Alpha:
    case TChangeCode::Angle:
    case TChangeCode::ScaleX:
    case TChangeCode::Width:
    case TChangeCode::ScaleY:
    case TChangeCode::Height:
    case TChangeCode::Text:
      return true;
    default:
      return false;
  }
}

std::int32_t TRecObjData::UndoReference(TObj* part) {
  // A part with no parent, the root, needs no path and uses kRootReference.
  if (!part->Parent) return kRootReference;
  const auto hint = static_cast<std::size_t>(UndoPathHint);
  // The last reference used is tried first, so repeated changes of one part skip building and
  // comparing paths.
  if (hint < UndoPaths.size() && UndoPaths[hint].Part == part) return UndoPathHint;
  const std::string path = part->GetPathFrom(part->Root);
  auto same = [&path](const std::string& other) {
    return other.size() == path.size() &&
           std::equal(other.begin(), other.end(), path.begin(), [](unsigned char a, unsigned char b) {
             // std::tolower on unsigned bytes folds only single-byte letters; bytes of multibyte
             // characters must match exactly.
             return std::tolower(a) == std::tolower(b);
           });
  };
  for (std::size_t i = 0; i < UndoPaths.size(); ++i) {
    if (!same(UndoPaths[i].Path)) continue;
    // A match rebinds the cached part, so a part made again under the same path takes over that
    // path's earlier entries.
    UndoPaths[i].Part = part;
    UndoPathHint = static_cast<std::int32_t>(i);
    return UndoPathHint;
  }
  // Paths are only appended here, never removed or reordered, because entries refer to them by
  // index.
  UndoPaths.push_back({path, TObjRef(part)});
  UndoPathHint = static_cast<std::int32_t>(UndoPaths.size() - 1);
  return UndoPathHint;
}

void TRecObjData::InsertUndoEntry(std::int32_t reference, std::uint32_t codeWord, std::uint32_t value,
                                  std::int64_t step) {
  // UndoPos is snapped down to a triple boundary and kept within the journal's whole triples
  // before anything is inserted.
  UndoPos = std::clamp<std::int32_t>(UndoPos / 3 * 3, 0, static_cast<std::int32_t>(Journal.size()) / 3 * 3);
  // Changes of one engine step are one unit; before the journal's start
  // there is no entry to join.
  if (step == UndoStep && UndoPos >= 3) {
    // UndoPos - 2 is the code word of the entry just before. Setting kJoinedBit there lets the
    // walk treat that entry and the new one as one unit.
    Journal[static_cast<std::size_t>(UndoPos - 2)] |= static_cast<std::int32_t>(kJoinedBit);
  } else {
    UndoStep = step;
  }
  const std::int32_t entry[3] = {reference, static_cast<std::int32_t>(codeWord), static_cast<std::int32_t>(value)};
  // The entry is inserted at UndoPos rather than appended; whatever followed it is redo history,
  // which LimitUndoJournal then drops.
  Journal.insert(Journal.begin() + UndoPos, entry, entry + 3);
  UndoPos += 3;
  LimitUndoJournal();
}

void TRecObjData::CaptureForUndo(TObj* part, TChangeCode code, const TOldValue& oldValue, std::int64_t step) {
  // Changes inside this record part's own tree are not captured.
  if (part && part->Root == Part) return;
  // Cells, page positions and renames are handled by CaptureContentForUndo first; only the codes
  // it declines are checked against IsUndoableCode.
  if (!part || CaptureContentForUndo(part, code, oldValue, step) || !IsUndoableCode(code)) return;
  TOldValue value = oldValue;
  // Scales are kept as sizes in pixels, which undo divides back.
  if (code == TChangeCode::ScaleX || code == TChangeCode::ScaleY) {
    const double* scale = std::get_if<double>(&oldValue);
    if (!scale) return;
    // The scale is multiplied by the current size. For example, scale 1.5 on Width 200 is stored
    // as Width 300.
    value = *scale * (code == TChangeCode::ScaleX ? part->Width : part->Height);
    code = code == TChangeCode::ScaleX ? TChangeCode::Width : TChangeCode::Height;
  }
  const bool numeric = code != TChangeCode::Text;
  // An old value of the wrong type for its code, a non-number for a numeric code or a non-string
  // for Text, captures nothing.
  if (numeric && !std::holds_alternative<double>(value) && !std::holds_alternative<std::int32_t>(value)) return;
  if (!numeric && !std::holds_alternative<std::string>(value)) return;
  const std::optional<std::uint32_t> word = MakeUndoValue(value);
  if (word) InsertPartUndo(part, code, *word, step);
}

void TRecObjData::InsertPartUndo(TObj* part, TChangeCode code, std::uint32_t value, std::int64_t step) {
  // Once the part or one of its ancestors was reported gone in the open step, its later changes
  // are not captured.
  if (IsGoneInStep(part)) return;
  // The code word carries the id of the parent's current page; the root has no parent and uses
  // kNoPageId.
  const std::int32_t pageId = part->Parent ? part->Parent->GetPageId(part->Parent->CurPage) : kNoPageId;
  InsertUndoEntry(UndoReference(part), CodeWord(CodeNumber(code), pageId), value, step);
}

void TRecObjData::UndoDrawing(int page, std::int32_t pageId, const TRect& region, std::int64_t step) {
  TDrawLayerView layer;
  // A negative page, a page without a layer, or no before-image of the layer records nothing.
  if (page < 0 || !JournalHost().PageLayer(page, layer)) return;
  const std::uint8_t* before = JournalHost().LayerBeforeChange(page, layer.Width, layer.Height);
  if (!before) return;
  auto diff = std::make_unique<TRecArrayData>();
  // If BuildDrawingDiff declines the region, nothing is stored and no bulk slot is used.
  if (!BuildDrawingDiff(*diff, layer, before, region)) return;
  const std::uint32_t word = AddBulk(std::move(diff));
  InsertUndoEntry(kRootReference, CodeWord(CodeNumber(TChangeCode::DrawingDiff), pageId), word, step);
}

void TRecObjData::UndoPartReplace(TObj* oldPart, TObj* newPart, int page, std::int64_t step) {
  // The part standing in the tree now: the new part, or the old one for a deletion.
  TObj* part = newPart ? newPart : oldPart;
  if (!part || !part->Parent || IsGoneInStep(part->Parent) || (oldPart && IsGoneInStep(oldPart))) return;
  // Undo brings back what was there before: the old part, or nothing.
  std::vector<std::uint8_t> payload;
  // For a making, the payload stays empty, so undo brings back nothing; a snapshot that fails to
  // save records nothing at all.
  if (oldPart && !SavePartSnapshot(*oldPart, payload)) return;
  const std::string folder = part->GetFolderPathFrom(part->Root);
  // The entries dropped are the open step's captures of the made part or its children. They are
  // dropped before the new entry goes in.
  if (!oldPart) DropEntriesOfMadePart(folder);
  // A part brought back stands where it stood: on each page of its parent,
  // at its place in the stacking order, its connectors linked. Undo walks
  // back over what a deletion kept after making the part again; redo walks
  // forward over what a making kept after making it again.
  if (!newPart) KeepPlaceAndLinks(oldPart, step);
  TObj* parent = part->Parent;
  // A page outside the parent's page count falls back to the parent's current page.
  const int shown = page >= 0 && page < parent->PageCount() ? page : parent->CurPage;
  const std::int32_t pageId = parent->GetPageId(shown);
  auto datum = std::make_unique<TRecArrayData>();
  datum->SetPayload(TRecArrayKind::PartSnapshot, payload, folder);
  const std::uint32_t word = AddBulk(std::move(datum));
  // For a deletion, the place and link entries were inserted before this entry, so undo meets it
  // first and recreates the part before restoring them. For a making, they follow it, so redo
  // recreates the part first.
  InsertUndoEntry(kRootReference, CodeWord(CodeNumber(TChangeCode::RecChangeObj), pageId), word, step);
  if (oldPart) {
    // A part replaced in the tree by another goes; a copy taken before an
    // edit, or a part reported as replaced by itself, stays what it was.
    if (oldPart != newPart && oldPart->Root == part->Root) NoteGoneInStep(oldPart, true);
  } else {
    NoteGoneInStep(newPart, false);
    KeepPlaceAndLinks(newPart, step);
  }
}

// Captures the part's states on its parent's pages with shownLive true and, only when it has
// connectors, their links, all as entries of the same step.
void TRecObjData::KeepPlaceAndLinks(TObj* part, std::int64_t step) {
  // On the shown page the part stands as its copy holds it.
  UndoParentChild(part, step, true);
  // A part made again from its copy has its connectors but not their links.
  if (!part->Connectors.empty()) UndoConnectors(part, step);
}

// Only the cached parts are cleared and the paths stay, so entry references remain valid and
// UndoReference can rebind a path later.
void TRecObjData::ForgetUndoPart(TObj* part) {
  if (!part) return;
  for (TUndoPath& path : UndoPaths)
    if (TObj* cached = path.Part.Get(); cached && (cached == part || part->IsAncestorOf(cached))) path.Part = TObjRef();
}
