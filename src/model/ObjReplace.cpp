// Replacing a part by a copy of another part in the same place.

#include <memory>
#include <set>

#include "model/Obj.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"

namespace {

// The last page of the parent on which the part has a state; -1 none.
int LastPageOf(const TObj* part) {
  const TObj* parent = part->Parent;
  for (int p = parent->PageCount() - 1; p >= 0; --p) {
    const TStateList* states = parent->StatesOf(p);
    if (!states) continue;
    for (const auto& state : *states)
      if (state->Child == part) return p;
  }
  return -1;
}

// The new part takes the old part's states on every page; on lastPage the
// old part keeps the new part's fresh state, which leaves with it.
void ExchangeStates(TObj* parent, TObj* oldPart, TObj* newPart, int lastPage) {
  NotePartTreeEdit();
  for (int p = 0; p < parent->PageCount(); ++p) {
    TStateList* states = parent->StatesOf(p);
    if (!states) continue;
    for (auto& state : *states) {
      if (state->Child == oldPart) {
        state->Child = newPart;
      } else if (p == lastPage && state->Child == newPart) {
        state->Child = oldPart;
      }
    }
  }
}

// Every part named by the board's compile messages, each once.
void RecompileFailedParts(TObj* root) {
  std::vector<TObjRef> parts;
  std::set<const TObj*> seen;
  for (const TCompileMessage& line : root->CompileErrors) {
    const TObj* part = line.Part.Get();
    if (part && seen.insert(part).second) parts.emplace_back(part);
  }
  for (const TObjRef& part : parts)
    if (part) ProgramHost().CompilePart(part.Get(), false);
}

}  // namespace

TObj* TObj::ReplaceWith(TObj* other, bool keepPlacement, TObj* source) {
  if (!Parent || other == this) return this;
  TObjRef self = this;
  if (RunInProgress() && (RunFlags & kRunShown)) RunEngineHost().HidePart(this);
  if (!self || !Parent) return self.Get();
  if ((!source || source == ChangeHub().UndoPart)) RecordPartControl().SplitRecordTake(this, true);
  if (!self || !Parent) return self.Get();

  const std::string name = Name;
  std::unique_ptr<TObj> snapshot(CreateCopy(nullptr, this, true, -1));
  if (!self || !Parent) return self.Get();
  const std::uint8_t lock = Lock, local = Local, clip = Clip, mouseFlags = MouseFlags;
  const double x = X, y = Y, angle = Angle;
  const int alpha = Alpha;

  TObj* parent = Parent;
  const int lastPage = LastPageOf(this);
  TObjRef made = CreateCopy(parent, other, true, lastPage);
  if (!self || !made) return made.Get();
  TObj* newPart = made.Get();
  ExchangeStates(parent, this, newPart, lastPage);

  // The hub forgets the old part while it still exists: nothing may keep its
  // address once it is freed.
  JournalForgetting().ForgetPart(this);
  if (self) DeleteFromPage(-3, source);
  if (!made) return nullptr;

  if (newPart->Name != name) newPart->Rename(name, false);
  if (made) {
    ProgramHost().CompileTree(newPart, false);
    if (made) ProgramHost().RecompileReferrers(newPart);
    if (made) RecompileFailedParts(newPart->Root);
  }
  if (!made) return nullptr;

  if (keepPlacement) {
    newPart->SetAbsoluteScale(lock != 0);
    newPart->Local = local;
    newPart->Clip = clip;
    if (made) newPart->SetX(x);
    if (made) newPart->SetY(y);
    if (made && newPart->Parent) {
      if (const TObjPageState* state = newPart->GetPageState(newPart->Parent->CurPage)) {
        newPart->ScaleX = state->ScaleX;
        newPart->ScaleY = state->ScaleY;
      }
      newPart->ApplyScaleX(true, nullptr);
      if (made) newPart->ApplyScaleY(true, nullptr);
    }
    if (made) newPart->MouseFlags = mouseFlags;
    if (made) newPart->SetAngle(angle);
    if (made) newPart->SetAlpha(alpha);
    if (!made) return nullptr;
  }

  // A page position kept by the state differs from the new part's own: it
  // is set from the state and back, so that the change is applied and reported.
  if (newPart->Parent && newPart->Root->ShowsAtPage(newPart, newPart->Root->PagePos)) {
    const TObjPageState* state = newPart->GetPageState(newPart->Parent->CurPage);
    if (state && state->PagePos != newPart->PagePos) {
      const double own = newPart->PagePos;
      newPart->PagePos = state->PagePos;
      newPart->SetPagePositionFrom(nullptr, -1, own);
    }
  }
  if (made) PartChangeReports().NotifyPartReplace(snapshot.get(), newPart, -1, source);
  return made.Get();
}
