// The undo and redo walks over the undo journal: each entry's stored value
// and the part's present one exchange places, so that the same entry undoes
// and redoes.

#include <algorithm>
#include <memory>

#include "journal/CommToBLink.h"
#include "journal/DrawingDiff.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

// Each journal entry is three words: part reference at i, code word at i+1 and value word at i+2.
// These test flag bits of a code word. A joined entry forms one unit with the entry after it,
// step-end closes a step, and variable entries swap nothing.
bool IsJoined(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kJoinedBit) != 0; }
bool IsStepEnd(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kStepEndBit) != 0; }
bool IsVariable(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kVariableBit) != 0; }

// The board undo works on: the running board, else the shown one.
TObj* UndoRoot() {
  if (TObj* root = RunEngineHost().RunRoot()) return root;
  return BoardHost().ShownBoard();
}

// The attribute codes are the run of code numbers from PagePos to Height. SwapAttributeValue
// exchanges only X through Height among them; the others in the run pass unchanged.
bool IsAttributeCode(int code) {
  return code >= CodeNumber(TChangeCode::PagePos) && code <= CodeNumber(TChangeCode::Height);
}

}  // namespace

// The step-end bit goes on the code word of the last applied entry, which sits at UndoPos-2. For
// example, UndoPos 9 marks Journal[7]. Nothing is marked while UndoPos is below 2 or past the
// journal.
void TRecObjData::MarkStep() {
  const std::int64_t k = static_cast<std::int64_t>(UndoPos) - 2;
  if (k >= 0 && k < static_cast<std::int64_t>(Journal.size()))
    Journal[static_cast<std::size_t>(k)] |= static_cast<std::int32_t>(kStepEndBit);
  // What comes after a closed step is never joined to it, even within the
  // same engine step.
  UndoStep = -1;
  UndoGoneParts.clear();
}

// Walks back from the last applied entry and counts one unit for each entry that is not joined to
// its successor. It stops at the first entry of the journal or after an entry whose predecessor
// closed a step. The count is negative, ready for RunUndo.
std::int32_t TRecObjData::CountUndoUnits() const {
  std::int32_t count = 0;
  for (std::int64_t i = static_cast<std::int64_t>(UndoPos) - 3; i >= 0; i -= 3) {
    if (!IsJoined(Journal[static_cast<std::size_t>(i + 1)])) --count;
    // Journal[i-2] is the code word of the entry before i. For example, with entries at 0, 3 and
    // 6, UndoPos 9, entry 3 joined and entry 0 step-end, the walk counts entry 6, stops at entry 3
    // and returns -1.
    if (i < 3 || IsStepEnd(Journal[static_cast<std::size_t>(i - 2)])) break;
  }
  // With nothing to count (an empty history or only joined entries), one unit back is still asked
  // for.
  return count == 0 ? -1 : count;
}

// Walks forward from UndoPos and counts unjoined entries. It stops after the first entry carrying
// the step-end bit, so a redo never crosses a step boundary.
std::int32_t TRecObjData::CountRedoUnits() const {
  std::int32_t count = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(UndoPos, 0)); i + 2 < Journal.size(); i += 3) {
    if (!IsJoined(Journal[i + 1])) ++count;
    if (IsStepEnd(Journal[i + 1])) break;
  }
  // At least one unit forward is returned.
  return count == 0 ? 1 : count;
}

// Gives the signed unit count RunUndo needs to move from UndoPos to a target. The target is the
// position mark, moved n units back (to a unit start) or forward (past a unit end), and 0 or the
// journal end when the units run out.
std::int32_t TRecObjData::CountJumpUnits(std::int32_t mark, std::int32_t n) const {
  const auto size = static_cast<std::int64_t>(Journal.size()) / 3 * 3;
  // mark is rounded down to a whole entry inside the journal. For example, mark 10 gives 9.
  const std::int64_t a = std::clamp<std::int64_t>(mark, 0, size) / 3 * 3;
  // An entry starts a unit when it is the first entry or its predecessor is not joined to it.
  auto unitStart = [this](std::int64_t i) { return i < 3 || !IsJoined(Journal[static_cast<std::size_t>(i - 2)]); };
  std::int64_t target = a;
  if (n < 0) {
    target = 0;
    for (std::int64_t i = a - 3; i >= 0; i -= 3)
      if (unitStart(i) && ++n == 0) {
        target = i;
        break;
      }
  } else if (n > 0) {
    target = size;
    for (std::int64_t i = a; i < size; i += 3)
      if (!IsJoined(Journal[static_cast<std::size_t>(i + 1)]) && --n == 0) {
        target = i + 3;
        break;
      }
  }
  const std::int64_t p = std::clamp<std::int64_t>(UndoPos, 0, size);
  std::int32_t units = 0;
  // Going back counts unit starts down to the target, and going forward counts unit ends up to it.
  // The result is therefore negative, positive, or 0 when the target is UndoPos.
  if (p > target) {
    for (std::int64_t i = p - 3; i >= target; i -= 3)
      if (unitStart(i)) --units;
  } else {
    for (std::int64_t i = p; i + 3 <= target; i += 3)
      if (!IsJoined(Journal[static_cast<std::size_t>(i + 1)])) ++units;
  }
  return units;
}

// A negative n undoes that many units and a positive n redoes them. Each walked entry exchanges
// its stored value with the part's present one. Attribute notifications are held until every entry
// is swapped. A failed swap drops the whole walked range from the history.
void TRecObjData::RunUndo(std::int32_t n) {
  if (n == 0) return;
  if (RunEngineHost().SelectedPart()) RunEngineHost().SelectPart(nullptr);
  const auto p = static_cast<std::int64_t>(std::clamp<std::int32_t>(UndoPos, 0, static_cast<std::int32_t>(Journal.size())));
  bool failed = false;
  // Entries applied before a failure: they still get their finishing pass.
  std::vector<std::size_t> applied;
  // Once an entry fails, the rest of the walk swaps nothing more.
  const auto swap = [&](std::size_t at) {
    if (failed) return;
    if (SwapUndoEntry(at)) {
      applied.push_back(at);
    } else {
      failed = true;
    }
  };
  std::int64_t target = 0;
  if (n < 0) {
    // Undo walks back from p and swaps each entry. A unit is done when the walk reaches its first
    // entry; the walk stops there with target at that entry.
    if (p == 0) return;
    for (std::int64_t i = p - 3; i >= 0; i -= 3) {
      const auto at = static_cast<std::size_t>(i);
      swap(at);
      if ((i < 3 || !IsJoined(Journal[at - 2])) && ++n == 0) {
        target = i;
        break;
      }
    }
  } else {
    // Redo begins with target at the journal end, so running out of entries leaves UndoPos there.
    if (p >= static_cast<std::int64_t>(Journal.size())) return;
    target = static_cast<std::int64_t>(Journal.size());
    for (std::int64_t i = p; i + 2 < static_cast<std::int64_t>(Journal.size()); i += 3) {
      const auto at = static_cast<std::size_t>(i);
      swap(at);
      // A swap can shrink the journal. When the entry just swapped is no longer whole, the walk
      // ends at the new end.
      if (static_cast<std::int64_t>(Journal.size()) < i + 3) {
        target = static_cast<std::int64_t>(Journal.size());
        break;
      }
      if (!IsJoined(Journal[at + 1]) && --n == 0) {
        target = i + 3;
        break;
      }
    }
  }
  // Each notification comes only after all values are exchanged. Entries that a swap cut off the
  // journal are skipped.
  for (std::size_t at : applied)
    if (at + 2 < Journal.size()) FinishUndoEntry(at);
  if (failed) {
    // The walked entries cannot be trusted any more: they leave the history.
    const std::int64_t from = std::min(p, target), to = std::max(p, target);
    // After a failure the loop has still counted units through to its usual target, so the whole
    // walked span is trimmed. UndoPos is set to from on both sides of TrimJournal, so the walk
    // ends there whatever the trim does.
    UndoPos = static_cast<std::int32_t>(from);
    TrimJournal(static_cast<std::int32_t>(from), false, static_cast<std::int32_t>(to - from));
    UndoPos = static_cast<std::int32_t>(from);
  } else {
    UndoPos = static_cast<std::int32_t>(target);
  }
  ShowUndoState();
}

// Resolves an entry's part reference. Negative or unknown references mean the board root itself.
// Otherwise the part is found by its stored path under the present root.
TObj* TRecObjData::UndoEntryPart(std::int32_t reference) {
  TObj* root = UndoRoot();
  if (reference < 0 || static_cast<std::size_t>(reference) >= UndoPaths.size()) return root;
  TUndoPath& path = UndoPaths[static_cast<std::size_t>(reference)];
  // The cached part is reused only while it still belongs to the present root, so a board change
  // forces a new lookup.
  if (TObj* cached = path.Part.Get(); cached && cached->Root == root) return cached;
  if (!root) return nullptr;
  TObj* found = root->FindDescendant(path.Path);
  // A path that resolves to the root itself counts as not found. The result, even null, is cached
  // for the next lookup.
  if (found == root) found = nullptr;
  path.Part = TObjRef(found);
  return found;
}

// Dispatches on the entry's code. Drawing diffs, part replacements and bulk part data go through
// their stored array data. Attribute values are exchanged without notifying, and other codes swap
// and notify in one call. False fails the whole walk.
bool TRecObjData::SwapUndoEntry(std::size_t i) {
  if (i + 2 >= Journal.size()) return false;
  const std::int32_t word = Journal[i + 1];
  if (IsVariable(word)) return true;
  const int code = CodeOfWord(static_cast<std::uint32_t>(word));
  if (code == CodeNumber(TChangeCode::DrawingDiff)) return SwapEntryDrawing(i);
  if (code == CodeNumber(TChangeCode::RecChangeObj)) return SwapPartReplace(i);
  switch (const auto bulk = static_cast<TChangeCode>(code)) {
    case TChangeCode::RecChangeObjImg:
    case TChangeCode::RecChangeObjInfo:
    case TChangeCode::Connector:
    case TChangeCode::ParentChildData: return SwapPartDatum(i, bulk);
    case TChangeCode::RecChangePageNoList: {
      TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
      // An unknown reference resolves to the root here.
      return datum && datum->ApplyPageList(UndoEntryPart(Journal[i]), Part, true);
    }
    default: break;
  }
  TObj* part = UndoEntryPart(Journal[i]);
  if (!part) return false;
  if (IsAttributeCode(code)) return SwapAttributeValue(part, code, static_cast<std::uint32_t>(Journal[i + 2]));
  return ApplyUndoAttribute(part, code, i);
}

// Sends the held-back notification for an attribute entry. Its value slot now holds the part's
// value from before the swap.
void TRecObjData::FinishUndoEntry(std::size_t i) {
  const std::int32_t word = Journal[i + 1];
  if (IsVariable(word)) return;
  const int code = CodeOfWord(static_cast<std::uint32_t>(word));
  if (!IsAttributeCode(code)) return;
  TObj* part = UndoEntryPart(Journal[i]);
  if (part) ApplyUndoAttribute(part, code, i);
}

bool TRecObjData::SwapAttributeValue(TObj* part, int code, std::uint32_t value) {
  // Only double values with an index inside the value store take part. Other entries succeed
  // without changing anything.
  if (KindOfWord(value) != TValueKind::Double) return true;
  const std::uint32_t index = IndexOfWord(value);
  if (static_cast<std::int64_t>(index) >= ValueCount) return true;
  double& slot = Values[index];
  const double stored = slot;
  switch (static_cast<TChangeCode>(code)) {
    case TChangeCode::X: slot = part->X; part->X = stored; break;
    case TChangeCode::Y: slot = part->Y; part->Y = stored; break;
    case TChangeCode::Alpha:
      slot = part->Alpha;
      // The restored alpha is clamped to 0..255 and truncated to an int.
      part->Alpha = static_cast<std::int32_t>(std::clamp(stored, 0.0, 255.0));
      break;
    case TChangeCode::Angle: slot = part->Angle; part->Angle = stored; break;
    case TChangeCode::ScaleX: slot = part->ScaleX; part->ScaleX = stored; break;
    case TChangeCode::ScaleY: slot = part->ScaleY; part->ScaleY = stored; break;
    // A part without an unscaled size keeps its scale.
    case TChangeCode::Width:
      // Width and height are stored as shown sizes, and restoring one sets the scale. For example,
      // with Width 50, ScaleX 2 and a stored 150, the slot gets 100 and ScaleX becomes 3.
      slot = part->Width * part->ScaleX;
      if (part->Width != 0) part->ScaleX = stored / part->Width;
      break;
    case TChangeCode::Height:
      slot = part->Height * part->ScaleY;
      if (part->Height != 0) part->ScaleY = stored / part->Height;
      break;
    default: break;
  }
  return true;
}

// The notifications name Part, the owner of this journal, as the source.
bool TRecObjData::ApplyUndoAttribute(TObj* part, int code, std::size_t i) {
  TObj* source = Part;
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  if (IsAttributeCode(code)) {
    // The slot now holds the value the part had before the swap.
    const std::optional<double> old = NumberOf(value);
    // When the slot holds no number, nothing is notified and the swap still counts as successful.
    if (!old) return true;
    switch (static_cast<TChangeCode>(code)) {
      case TChangeCode::X: part->NotifyXChange(source, *old); break;
      case TChangeCode::Y: part->NotifyYChange(source, *old); break;
      case TChangeCode::Alpha: part->NotifyAlphaChange(source, static_cast<int>(*old)); break;
      case TChangeCode::Angle: part->NotifyAngleChange(source, *old); break;
      case TChangeCode::ScaleX: part->NotifyScaleXChange(source, *old); break;
      case TChangeCode::ScaleY: part->NotifyScaleYChange(source, *old); break;
      case TChangeCode::Width:
        // The old shown width becomes an old scale. For example, an old 100 with Width 50 notifies
        // ScaleX 2.
        part->NotifyScaleXChange(source, part->Width != 0 ? *old / part->Width : part->ScaleX);
        break;
      case TChangeCode::Height:
        part->NotifyScaleYChange(source, part->Height != 0 ? *old / part->Height : part->ScaleY);
        break;
      default: break;
    }
    return true;
  }
  if (code == CodeNumber(TChangeCode::Text)) {
    const std::optional<std::string> text = TextOf(value);
    // Unreadable text fails the swap.
    if (!text) return false;
    std::string replaced = part->Text;
    // The entry keeps the replaced text in its own slot for the way back.
    if (KindOfWord(value) == TValueKind::String) {
      Strings[IndexOfWord(value)] = replaced;
      // A string entry reuses its own slot. When the replaced text is empty, the value word is set
      // to 0.
      if (replaced.empty()) Journal[i + 2] = 0;
    } else {
      Journal[i + 2] = static_cast<std::int32_t>(MakeTextValue(replaced));
    }
    part->Text = *text;
    part->NotifyTextChange(source, std::move(replaced));
    return true;
  }
  switch (static_cast<TChangeCode>(code)) {
    case TChangeCode::Data: return SwapUndoCells(part, i);
    case TChangeCode::PageUidFraction:
    case TChangeCode::PageUid: return SwapUndoPage(part, static_cast<TChangeCode>(code), i);
    case TChangeCode::RecChangeObjName: return SwapUndoRename(part, i);
    case TChangeCode::SendResize: return SwapUndoBox(part, i);
    case TChangeCode::CommToBZoomData: return SwapUndoZoom(i);
    // Codes without a handler fail, and RunUndo then trims the walked entries.
    default: return false;
  }
}

bool TRecObjData::SwapEntryDrawing(std::size_t i) {
  TRecArrayData* diff = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
  TObj* root = UndoRoot();
  if (!diff || !root) return false;
  // The drawing entry's code word carries the page id, and the page is looked up on the undo root.
  const int page = root->FindPageById(PageIdOfWord(static_cast<std::uint32_t>(Journal[i + 1])));
  TDrawLayerView layer;
  if (page < 0 || !JournalHost().PageLayer(page, layer)) return false;
  TRect touched;
  if (!SwapDrawingDiff(*diff, layer, touched)) return false;
  // Host and link are told about the touched rectangle only when one is reported. An empty
  // rectangle still counts as success.
  if (!touched.IsEmpty()) {
    JournalHost().LayerRestored(page, touched);
    if (CommToBLinkF) ForwardLayerChange(*CommToBLinkF, page, touched, Part);
  }
  return true;
}

bool TRecObjData::SwapPartReplace(std::size_t i) {
  TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
  return datum &&
         datum->ApplyPartReplace(UndoRoot(), PageIdOfWord(static_cast<std::uint32_t>(Journal[i + 1])), Part, true);
}

bool TRecObjData::SwapPartDatum(std::size_t i, TChangeCode code) {
  TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
  TObj* root = UndoRoot();
  if (!datum || !root) return false;
  switch (code) {
    case TChangeCode::RecChangeObjImg:
      return datum->ApplyPartImage(root, PageIdOfWord(static_cast<std::uint32_t>(Journal[i + 1])), Part, true);
    case TChangeCode::RecChangeObjInfo: return datum->ApplyPartInfo(root, Part, true);
    case TChangeCode::Connector: return datum->ApplyConnectors(root, Part, true);
    case TChangeCode::ParentChildData: return datum->ApplyParentChild(root, Part, true);
    default: return false;
  }
}
