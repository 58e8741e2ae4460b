// Removing a part from one page of its parent, or deleting it.

#include <algorithm>

#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

void UnregisterTriggersTree(TObj* part) {
  for (TObj* child : part->Children) UnregisterTriggersTree(child);
  ProgF->UnregisterTriggers(part);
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
  TObj* selected = SimMainF ? SimMainF->SelectedPart : nullptr;
  if (SimMainF && selected == this) SimMainF->SelectPart(nullptr);
  if (!Parent) {
    delete this;
    return;
  }
  if (page == -3) page = -1;
  if (page == -2) page = Parent->CurPage;
  if (Kind == kKindSound && Parent->Kind == kKindRecord) page = -1;
  if (page >= Parent->PageCount() || page < -1) return;
  TObjRef self = this;
  SetChangeFlags(ChangeFlags | kChangedAll);
  if (!self) return;
  if (page != -1 && !IsOnOtherPage(page)) page = -1;

  if (page != -1) {
    std::unique_ptr<TStateList>& states = Parent->Pages[page].States;
    if (states) {
      std::erase_if(*states, [this](const auto& s) { return s->Child == this; });
      if (states->empty()) states.reset();
    }
    if (SimMainF && selected && selected != this && page != Parent->CurPage && Root->Contains(selected))
      SimMainF->SelectPart(selected);
    return;
  }

  DisconnectAll(source);
  if (!self) return;
  if (ProgF) {
    ProgF->ClearPartMessages(this, true);
    UnregisterTriggersTree(this);
    ProgF->RebindReferrersTree(this);
  }
  if (!self) return;
  if (TPFile* file = GetPFile(); file && file->DeleteObjectStreams(GetPath(), true)) ReopenStreams();
  // The destructor takes the part out of its parent's pages and children.
  delete this;
}
