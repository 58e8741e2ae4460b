// Undo of what a teacher changes besides placements and texts: a table's
// cells (typed, or a bar dragged), the page a part shows, a part's name and
// its box.
// Each entry keeps the value from before the change; applying it exchanges
// that value with the part's present one, so the same entry redoes.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "journal/RecArrayData.h"
#include "journal/JournalHost.h"
#include "journal/PartBox.h"
#include "journal/RecObjData.h"
#include "model/BoxText.h"
#include "model/Obj.h"
#include "model/ObjRef.h"
#include "model/PartTreeHosts.h"
#include "model/TypeData.h"
#include "parts/table/TableObjData.h"
#include "script/PartAnimation.h"

namespace {

using C = TChangeCode;

// A page position as the id of its page plus its fraction (cut to 8
// decimals), so that undo finds the page after pages moved or were added.
double PageIdValue(TObj& part, double position) {
  const int count = part.PageCount();
  if (count <= 0) return kNoPageId;
  const double whole = std::floor(position);
  const int page = whole < 0 ? 0 : whole >= count ? count - 1 : static_cast<int>(whole);
  const double fraction = page == whole ? position - whole : 0;
  return part.GetPageId(page) + std::floor(fraction * 1e8) * 1e-8;
}

double TargetIdValue(TObj& part, int target) {
  return target >= 0 && target < part.PageCount() ? part.GetPageId(target) : kNoPageId;
}

// The page index of an id value plus its fraction; -1 when the page is gone.
double PositionOfIdValue(TObj& part, double value) {
  const int page = part.FindPageById(static_cast<int>(std::trunc(value)));
  if (page < 0 || page >= part.PageCount()) return -1;
  return page + (value - std::trunc(value));
}

// A page animation turns its part step by step, and the pages of record,
// sound and executable parts are their playing state: neither is a page a
// teacher turned, to be turned back by undo.
bool TurnsItsOwnPages(const TObj& part) {
  return part.AnimRunning || part.PageMoveRunning || part.Kind == kKindRecord || part.Kind == kKindSound ||
         part.Kind == kKindExe;
}

}  // namespace

bool TRecObjData::CaptureContentForUndo(TObj* part, TChangeCode code, const TOldValue& oldValue, std::int64_t step) {
  switch (code) {
    case C::Data: {
      const auto* old = std::get_if<std::vector<std::string>>(&oldValue);
      const std::vector<std::string>* cells = part->TypeData ? part->TypeData->DataCells() : nullptr;
      // Only cells of the same grid can be put back: a table that changed
      // its size is not given the old cells in the new grid.
      if (!old || !cells || old->size() != cells->size()) return true;
      if (const std::optional<std::uint32_t> word = MakeUndoValue(oldValue)) InsertPartUndo(part, code, *word, step);
      return true;
    }
    case C::PagePos: {
      const double* old = std::get_if<double>(&oldValue);
      if (!old || TurnsItsOwnPages(*part)) return true;
      const std::int32_t slot = PushValue(PageIdValue(*part, *old));
      InsertPartUndo(part, C::PageUidFraction, ValueWord(TValueKind::Double, static_cast<std::uint32_t>(slot)), step);
      return true;
    }
    case C::PageUid: {
      const auto* old = std::get_if<std::array<double, 2>>(&oldValue);
      if (!old || TurnsItsOwnPages(*part)) return true;
      const std::int32_t first = PushValue(PageIdValue(*part, (*old)[0]));
      PushValue(TargetIdValue(*part, static_cast<int>((*old)[1])));
      InsertPartUndo(part, code, ValueWord(TValueKind::TwoDoubles, static_cast<std::uint32_t>(first)), step);
      return true;
    }
    default: return false;
  }
}

void TRecObjData::UndoRename(const std::string& otherName, TObj* part, std::int64_t step) {
  if (!part || !part->Parent || otherName.empty() || otherName == part->Name || IsGoneInStep(part)) return;
  const std::string text = part->GetPathFrom(part->Root) + "," + otherName;
  InsertUndoEntry(kRootReference, CodeWord(CodeNumber(C::RecChangeObjName), kNoPageId), MakeTextValue(text), step);
}

void TRecObjData::UndoZoom(const std::array<double, 4>& before, const std::array<double, 4>& after,
                           std::int64_t step) {
  if (before == after) return;
  // Both views ride in one datum, which the journal's trimming keeps whole.
  std::array<double, 8> views{};
  std::copy(before.begin(), before.end(), views.begin());
  std::copy(after.begin(), after.end(), views.begin() + 4);
  auto datum = std::make_unique<TRecArrayData>();
  datum->SetDoubles(views);
  InsertUndoEntry(kRootReference, CodeWord(CodeNumber(C::CommToBZoomData), kNoPageId), AddBulk(std::move(datum)),
                  step);
}

bool TRecObjData::SwapUndoZoom(std::size_t i) {
  TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
  if (!datum || datum->Kind != TRecArrayKind::Doubles || datum->HeldElements() != 8) return false;
  std::array<double, 8> views{};
  for (std::size_t k = 0; k < 8; ++k) views[k] = datum->NumberAt(k);
  // The view shown now goes first, for the way back.
  for (std::size_t k = 0; k < 8; ++k) datum->SetDoubleAt(k, views[(k + 4) % 8]);
  JournalHost().ShowViewFractions({views[0], views[1], views[2], views[3]}, Part);
  return true;
}

bool TRecObjData::SwapUndoCells(TObj* part, std::size_t i) {
  auto* table = part->GetTypeData<TTableObjData>();
  std::vector<std::string>* cells = table ? table->DataCells() : nullptr;
  TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[i + 2]));
  if (!cells || !datum || datum->Kind != TRecArrayKind::Strings || datum->Strings.size() != cells->size())
    return false;
  const std::vector<std::string> stored = datum->Strings;
  datum->SetStrings(*cells);
  table->ReplaceCells(&stored, nullptr, Part);
  return true;
}

bool TRecObjData::SwapUndoPage(TObj* part, TChangeCode code, std::size_t i) {
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  const bool withTarget = code == C::PageUid;
  const std::uint32_t slot = IndexOfWord(value);
  if (KindOfWord(value) != (withTarget ? TValueKind::TwoDoubles : TValueKind::Double) ||
      std::int64_t{slot} + (withTarget ? 2 : 1) > ValueCount)
    return false;
  const double position = PositionOfIdValue(*part, Values[slot]);
  if (position < 0) return false;
  const int target = withTarget ? static_cast<int>(PositionOfIdValue(*part, Values[slot + 1])) : part->TargetPage;
  Values[slot] = PageIdValue(*part, part->PagePos);
  if (withTarget) Values[slot + 1] = TargetIdValue(*part, part->TargetPage);
  PartAnimation().StopPageMove(part);
  const double oldPosition = part->PagePos;
  const int oldTarget = part->TargetPage;
  part->SetPagePositionQuiet(position);
  part->TargetPage = target;
  part->NotifyPageChange(Part, oldPosition, oldTarget);
  return true;
}

void TRecObjData::UndoPartBox(TObj* part, const std::string& oldBox, std::int64_t step) {
  if (!part || !ParseBoxText(oldBox) || oldBox == BoxText(part->GetBoxRect())) return;
  InsertPartUndo(part, C::SendResize, MakeTextValue(oldBox), step);
}

bool TRecObjData::SwapUndoBox(TObj* part, std::size_t i) {
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  const std::optional<std::string> text = TextOf(value);
  const std::optional<TRect> box = text ? ParseBoxText(*text) : std::nullopt;
  if (!part || !box) return false;
  const std::string present = BoxText(part->GetBoxRect());
  TObjRef self = part;
  ApplyPartBox(part, *box, Part);
  if (!self) return false;
  if (KindOfWord(value) == TValueKind::String)
    Strings[IndexOfWord(value)] = present;
  else
    Journal[i + 2] = static_cast<std::int32_t>(MakeTextValue(present));
  return true;
}

bool TRecObjData::SwapUndoRename(TObj* root, std::size_t i) {
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  const std::optional<std::string> text = TextOf(value);
  if (!root || !text) return false;
  // Names hold no comma: the last one parts the path from the other name.
  const std::size_t comma = text->rfind(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == text->size()) return false;
  TObj* part = root->FindDescendant(text->substr(0, comma));
  if (!part || part == root) return false;
  const std::string present = part->Name;
  if (part->Rename(text->substr(comma + 1), false) != 0) return false;
  const std::string back = part->GetPathFrom(part->Root) + "," + present;
  if (KindOfWord(value) == TValueKind::String)
    Strings[IndexOfWord(value)] = back;
  else
    Journal[i + 2] = static_cast<std::int32_t>(MakeTextValue(back));
  ChangeHub().NotifyPartRename(present, part, Part);
  BoardHost().RebuildListPage();
  return true;
}
