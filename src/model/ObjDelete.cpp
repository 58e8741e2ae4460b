// Removing a part from one page of its parent, or deleting it.

#include <algorithm>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

void UnregisterTriggersTree(TObj* part) {
  for (TObj* child : part->Children) UnregisterTriggersTree(child);
  ProgF->UnregisterTriggers(part);
}

// Changes made for no one or replayed by undo are the local user's: they
// end the record button's take.
bool IsLocalChange(const TObj* source) { return !source || source == CommToBLinkF->UndoPart; }

void RemoveState(TObj* part, std::unique_ptr<TStateList>& states) {
  if (!states) return;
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
  const TObjRef selected = SimMainF ? SimMainF->SelectedPart : nullptr;
  const TObjRef carried = TmExeDM ? TmExeDM->CarriedPart : TObjRef();
  if (SimMainF && selected == this) SimMainF->SelectPart(nullptr);
  if (TmExeDM && carried && IsAncestorOf(carried.Get())) TmExeDM->CarriedPart = TObjRef();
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
  if (CommToBLinkF && IsLocalChange(source)) CommToBLinkF->SplitRecordTake(this, true);
  if (!self) return;
  SetChangeFlags(ChangeFlags | kChangedAll);
  if (!self) return;
  if (page != -1 && !IsOnOtherPage(page)) page = -1;
  if (SimMainF && (page == -1 || page == Parent->CurPage)) SimMainF->HidePart(this);
  if (!self || !Parent) return;

  if (page != -1) {
    if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(this, source);
    if (self && MainForRunF) MainForRunF->ForgetPartReferences(this, nullptr, page, source);
    // The reports run statements, which may have changed the parent's pages.
    if (!self || !Parent || page >= Parent->PageCount()) return;
    RemoveState(this, Parent->Pages[static_cast<std::size_t>(page)].States);
    if (CommToBLinkF) CommToBLinkF->AfterParentChildChange(this, source);
    if (!self || !Parent) return;
    const bool otherPage = page != Parent->CurPage;
    if (SimMainF && selected && otherPage && Root->Contains(selected.Get())) SimMainF->SelectPart(selected.Get());
    if (TmExeDM && carried && otherPage && Root->Contains(carried.Get())) TmExeDM->CarriedPart = carried;
    return;
  }

  if (CommToBLinkF) {
    if (!quiet) CommToBLinkF->NotifyPartReplace(this, nullptr, reportedPage, source);
    if (self) CommToBLinkF->ForgetPartInUndo(this);
  }
  if (self && MainForRunF) MainForRunF->ForgetPartReferences(this, nullptr, -1, source);
  if (self) DisconnectAll(source);
  if (!self || !Parent) return;

  // Out of the parent's lists first: the compiler then re-resolves
  // references without finding the part.
  for (TPageEntry& entry : Parent->Pages) RemoveState(this, entry.States);
  std::erase(Parent->Children, this);
  if (ProgF) {
    ProgF->ClearPartMessages(this, true);
    UnregisterTriggersTree(this);
    ProgF->RebindReferrersTree(this);
    if (self) ProgF->BlankForeignReferences(this);
  }
  if (!self) return;
  ReopenStreams();
  if (TPFile* file = GetPFile()) file->DeleteObjectStreams(GetPath(), true);
  delete this;
}
