// Undo entries around a part's making and going within one step.
//
// A part is often built in place before it is reported as made: its size,
// pages, pictures and children are captured while it is put together, and
// the report of its making comes last. Undoing the making removes the part
// with everything in it and redoing puts back what was removed, so the
// entries captured before the report are already contained in it; left in
// the history, the undo walk would meet them after the part had gone.
//
// A part reported as deleted is still taken apart after the report (its
// connectors let go of their partners, its children go): those changes
// happen to a part that undo brings back whole, and redo would meet them
// after the part had gone again.

#include <algorithm>
#include <vector>

#include "journal/RecObjData.h"
#include "model/Obj.h"

namespace {

bool IsJoined(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kJoinedBit) != 0; }
bool IsStepEnd(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kStepEndBit) != 0; }
bool IsVariable(std::int32_t word) { return (static_cast<std::uint32_t>(word) & kVariableBit) != 0; }

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

}  // namespace

std::optional<std::string> TRecObjData::UndoEntryFolder(std::size_t i) const {
  if (i + 2 >= Journal.size()) return std::nullopt;
  const std::int32_t reference = Journal[i];
  const std::int32_t word = Journal[i + 1];
  if (IsVariable(word)) return std::nullopt;
  if (reference >= 0) {
    if (static_cast<std::size_t>(reference) >= UndoPaths.size()) return std::nullopt;
    const std::string& path = UndoPaths[static_cast<std::size_t>(reference)].Path;
    return path.empty() ? path : path + "/";
  }
  if (reference != kRootReference) return std::nullopt;
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  const int code = CodeOfWord(static_cast<std::uint32_t>(word));
  if (code == CodeNumber(TChangeCode::RecChangeObj)) {
    const TRecArrayData* datum = BulkOf(value);
    if (!datum || datum->Kind != TRecArrayKind::PartSnapshot) return std::nullopt;
    return datum->Path();
  }
  if (code == CodeNumber(TChangeCode::RecChangeObjName)) {
    // "path,name": names hold no comma.
    const std::optional<std::string> text = TextOf(value);
    const std::size_t comma = text ? text->rfind(',') : std::string::npos;
    if (comma == std::string::npos || comma == 0) return std::nullopt;
    return text->substr(0, comma) + "/";
  }
  return std::string();
}

void TRecObjData::DropEntriesOfMadePart(const std::string& folder) {
  if (folder.empty()) return;
  const auto pos = static_cast<std::int64_t>(std::clamp<std::int32_t>(UndoPos, 0, static_cast<std::int32_t>(Journal.size())) / 3 * 3);
  std::vector<std::size_t> dropped;  // last first
  for (std::int64_t i = pos - 3; i >= 0; i -= 3) {
    const auto at = static_cast<std::size_t>(i);
    // The step before the open one is another user's operation.
    if (IsStepEnd(Journal[at + 1])) break;
    const std::optional<std::string> entryFolder = UndoEntryFolder(at);
    if (!entryFolder) continue;
    const bool replace = CodeOfWord(static_cast<std::uint32_t>(Journal[at + 1])) == CodeNumber(TChangeCode::RecChangeObj);
    if (replace && StartsWith(folder, *entryFolder)) {
      // Made before and reported again: the earlier report goes too. A
      // part deleted or replaced there, or an ancestor's making, ends what
      // belongs to this part's life.
      const TRecArrayData* datum = BulkOf(static_cast<std::uint32_t>(Journal[at + 2]));
      if (*entryFolder != folder || !datum || !datum->Payload().empty()) break;
    }
    if (StartsWith(*entryFolder, folder)) dropped.push_back(at);
  }
  if (dropped.empty()) return;

  // Whether the entry left last before UndoPos ran in the same engine step
  // as the dropped entries after it: only then may the report join it.
  bool tailJoinable = true;
  if (dropped.front() + 3 == static_cast<std::size_t>(pos)) {
    std::size_t run = 0;
    while (run + 1 < dropped.size() && dropped[run + 1] + 3 == dropped[run]) ++run;
    const std::size_t first = dropped[run];
    tailJoinable = first >= 3 && IsJoined(Journal[first - 2]);
    for (std::size_t k = 1; k <= run && tailJoinable; ++k) tailJoinable = IsJoined(Journal[dropped[k] + 1]);
  }
  // An entry joined to a dropped one is joined to what that one was joined to.
  for (std::size_t at : dropped) {
    if (at < 3) continue;
    std::int32_t& before = Journal[at - 2];
    if (IsJoined(before) && !IsJoined(Journal[at + 1])) before &= ~static_cast<std::int32_t>(kJoinedBit);
  }
  for (std::size_t at : dropped) Journal.erase(Journal.begin() + static_cast<std::ptrdiff_t>(at),
                                               Journal.begin() + static_cast<std::ptrdiff_t>(at + 3));
  UndoPos = static_cast<std::int32_t>(pos - 3 * static_cast<std::int64_t>(dropped.size()));
  CompactSideTables();
  if (!tailJoinable) UndoStep = -1;
}

bool TRecObjData::IsGoneInStep(const TObj* part) const {
  for (const TObjRef& gone : UndoGoneParts)
    if (const TObj* p = gone.Get(); p && p->IsAncestorOf(part)) return true;
  return false;
}

void TRecObjData::NoteGoneInStep(TObj* part, bool gone) {
  std::erase_if(UndoGoneParts, [part](const TObjRef& ref) { return !ref || ref.Get() == part; });
  if (gone) UndoGoneParts.emplace_back(part);
}
