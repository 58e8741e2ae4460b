// Removing a part from one page of its parent, or deleting it.

#include <algorithm>

#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"

namespace {

void UnregisterTriggersTree(TObj* part) {
  for (TObj* child : part->Children) UnregisterTriggersTree(child);
  ProgramHost().UnregisterTriggers(part);
}

// Changes made for no one or replayed by undo are the local user's: they
// end the record button's take.
bool IsLocalChange(const TObj* source) { return !source || source == ChangeHub().UndoPart; }

void RemoveState(TObj* part, std::unique_ptr<TStateList>& states) {
  if (!states) return;
  NotePartTreeEdit();
  std::erase_if(*states, [part](const auto& s) { return s->Child == part; });
  if (states->empty()) states.reset();
}

}  // namespace

bool TObj::IsOnOtherPage(int page) const {
  if (!Parent) return false;
  bool passedFirst = false;
  for (int p = 0; p < Parent->PageCount(); ++p) {
    if (p == page) continue;
    const TStateList* states = Parent->StatesOf(p);
    if (!states) continue;
    const bool here = std::any_of(states->begin(), states->end(), [this](const auto& s) { return s->Child == this; });
    if (!here) continue;
    if (page != -1 || passedFirst) return true;
    passedFirst = true;
  }
  return false;
}

void TObj::DeleteFromPage(int page, TObj* source) {
  const TObjRef selected = RunEngineHost().SelectedPart();
  const TObjRef carried = BoardHost().CarriedPart();
  if (selected == this) RunEngineHost().SelectPart(nullptr);
  if (carried && IsAncestorOf(carried.Get())) BoardHost().SetCarriedPart(TObjRef());
  if (!Parent) {
    delete this;
    return;
  }
  bool quiet = false;
  if (page == -3) {
    page = -1;
    quiet = true;
  }
  if (page == -2) page = Parent->CurPage;
  if (Kind == kKindSound && Parent->Kind == kKindRecord) page = -1;
  if (page >= Parent->PageCount() || page < -1) return;
  const int reportedPage = page;

  TObjRef self = this;
  if (IsLocalChange(source)) RecordPartControl().SplitRecordTake(this, true);
  if (!self) return;
  SetChangeFlags(ChangeFlags | kChangedAll);
  if (!self) return;
  if (page != -1 && !IsOnOtherPage(page)) page = -1;
  // A part that a running step or statement may still use goes at the main
  // loop's next turn.
  if (page == -1 && RunEngineHost().DeferPartDelete(this, source)) return;
  if ((page == -1 || page == Parent->CurPage)) RunEngineHost().HidePart(this);
  if (!self || !Parent) return;

  if (page != -1) {
    ChangeBrackets().BeforeParentChildChange(this, source);
    if (self) BoardHost().ForgetPartReferences(this, nullptr, page, source);
    // The reports run statements, which may have changed the parent's pages.
    if (!self || !Parent || page >= Parent->PageCount()) return;
    RemoveState(this, Parent->Pages[static_cast<std::size_t>(page)].States);
    ChangeBrackets().AfterParentChildChange(this, source);
    if (!self || !Parent) return;
    const bool otherPage = page != Parent->CurPage;
    if (selected && otherPage && Root->Contains(selected.Get())) RunEngineHost().SelectPart(selected.Get());
    if (carried && otherPage && Root->Contains(carried.Get())) BoardHost().SetCarriedPart(carried);
    return;
  }

  if (!quiet) PartChangeReports().NotifyPartReplace(this, nullptr, reportedPage, source);
  if (self) JournalForgetting().ForgetPartInUndo(this);
  if (self) BoardHost().ForgetPartReferences(this, nullptr, -1, source);
  if (self) DisconnectAll(source);
  if (!self || !Parent) return;

  // Out of the parent's lists first: the compiler then re-resolves
  // references without finding the part.
  for (TPageEntry& entry : Parent->Pages) RemoveState(this, entry.States);
  std::erase(Parent->Children, this);
  Parent->OrderedCount = 0;
  ProgramHost().ClearPartMessages(this, true);
  UnregisterTriggersTree(this);
  ProgramHost().RebindReferrersTree(this);
  if (self) ProgramHost().BlankForeignReferences(this);
  if (!self) return;
  ReopenStreams();
  if (TPFile* file = GetPFile()) file->DeleteObjectStreams(GetPath(), true);
  delete this;
}
