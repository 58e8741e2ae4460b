// Which parts a running board shows: preparing a tree for a run, showing and
// hiding parts with their media, and the children that come and go when a
// part turns its page.

#include <cmath>
#include <vector>

#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "model/TypeData.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"

namespace {

constexpr std::uint8_t kTurning = 0x20;
// The run flags a new run keeps.
constexpr std::uint8_t kKeptRunFlags = 0x43;
constexpr std::int32_t kVisibilityEvent = 4;

// Placement tolerances of two pages that look alike.
constexpr double kAlikeDistance = 32;
constexpr double kAlikeAngle = 0.1;

void MarkChanged(TObj* part) { part->SetChangeFlags(part->ChangeFlags | kChangedAll); }

std::vector<TObjRef> ChildrenOnPage(const TObj* part, int page) {
  std::vector<TObjRef> children;
  if (const TStateList* states = part->StatesOf(page))
    for (const auto& state : *states)
      if (state->Child) children.emplace_back(state->Child);
  return children;
}

// A scale ratio strictly between 0.9 and 1.1; a zero scale is alike only to zero.
bool ScalesAlike(double a, double b) {
  if (b == 0) return a == 0;
  const double ratio = a / b;
  return ratio > 0.9 && ratio < 1.1;
}

}  // namespace

bool TSimMainF::IsOfRunningBoard(const TObj* part) const { return part && RunRoot && part->Root == RunRoot; }

void TSimMainF::ResetPartTree(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  if ((part->AnimRunning || part->PageMoveRunning) && IsOfRunningBoard(part)) AddMovingPart(part);
  part->RunFlags &= kKeptRunFlags;
  MarkChanged(part);
  if (!self) return;
  // A device part opens or closes its device as its script now says.
  if (part->TypeData) part->TypeData->ApplyDeviceVariables();
  if (!self) return;
  // A part set to loop runs from the start of the run unless it runs when shown.
  if (part->LoopAnim && !part->DispAnim) StartPartAnimation(part, -1, 0, part);
  if (!self) return;
  // A child an earlier one's reset deleted, moved away or queued for
  // deletion is left out. Looked up from the child, not searched for in the
  // subtree: a search for every child makes a large board's start quadratic.
  std::vector<TObjRef> children(part->Children.begin(), part->Children.end());
  for (const TObjRef& child : children) {
    if (!self) return;
    if (!child || !part->IsAncestorOf(child.Get())) continue;
    if (!part->Parent && RunEngineHost().IsQueuedForDeletion(child.Get())) continue;
    ResetPartTree(child.Get());
  }
}

void TSimMainF::ShowPart(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  MarkChanged(part);
  if (!self) return;
  // Statements on "@r" see the part become visible: hidden, then shown.
  part->RunFlags &= static_cast<std::uint8_t>(~kRunShown);
  part->FireEvent(kVisibilityEvent);
  if (!self) return;
  part->RunFlags |= kRunShown;
  part->FireEvent(kVisibilityEvent);
  if (!self) return;
  if (IsOfRunningBoard(part)) {
    if (part->AutoZeroPage) part->SetPagePositionFrom(nullptr, -1, 0);
    if (!self) return;
    // Sounds, MIDI and record parts start as their media module says; quiz
    // cards take up their state.
    if (part->TypeData) {
      if (part->Kind == kKindTable) part->TypeData->CardReload();
      if (part->Kind == kKindRecord) part->TypeData->UpdatePlayback();
    }
    if (!self) return;
    if (part->DispAnim) StartPartAnimation(part, -1, 0, part);
    if (!self) return;
  }
  for (const TObjRef& child : ChildrenOnPage(part, part->CurPage)) {
    if (!self) return;
    if (child && child->Parent == part && !(child->RunFlags & kRunShown)) ShowPart(child.Get());
  }
}

void TSimMainF::MarkPartShown(TObj* part) {
  if (!part) return;
  TObjRef self = part;
  MarkChanged(part);
  if (!self) return;
  part->RunFlags |= kRunShown;
  part->FireEvent(kVisibilityEvent);
  for (const TObjRef& child : ChildrenOnPage(part, part->CurPage)) {
    if (!self) return;
    if (child && child->Parent == part && !(child->RunFlags & kRunShown)) MarkPartShown(child.Get());
  }
}

void TSimMainF::HidePart(TObj* part) {
  if (!part) return;
  if (SelectedPart == part) SelectPart(nullptr);
  TObjRef self = part;
  MarkChanged(part);
  if (!self) return;
  part->RunFlags &= static_cast<std::uint8_t>(~(kRunShown | kTurning));
  part->FireEvent(kVisibilityEvent);
  if (!self) return;
  for (const TObjRef& child : ChildrenOnPage(part, part->CurPage)) {
    if (!self) return;
    if (child && child->Parent == part && (child->RunFlags & kRunShown)) HidePart(child.Get());
  }
  if (!self) return;
  if (IsOfRunningBoard(part)) {
    StopMediaOfPart(part, true);
    if (!self) return;
  }
  // An animation that showing the part started ends with it.
  if (part->AnimRunning && part->DispAnim) StopPartAnimation(part, part);
}

void TSimMainF::StopMediaOfPart(TObj* part, bool hiding) {
  if (!part->TypeData) return;
  switch (part->Kind) {
    case kKindSound:
      // A sound inside a record part is the record part's to stop.
      if (part->Parent && part->Parent->Kind == kKindRecord) break;
      part->TypeData->StopIfNotKept(true);
      break;
    case kKindRecord:
    case kKindMidi:
      part->TypeData->StopIfNotKept(true);
      break;
    case kKindTable:
      if (hiding) part->TypeData->CardReset();
      break;
    case kKindExe:
      if (hiding) part->TypeData->ReleaseCamera();
      break;
    default:
      break;
  }
}

void TSimMainF::ChangePartPage(TObj* part, int oldPage) {
  if (!RunInProgress || !part) return;
  TObjRef self = part;
  if (part == RunRoot) {
    // The board's drawing, page number and carried selection follow its page.
    RunPagePresenter().CarrySelectedPartToPage(part, oldPage);
    if (!self) return;
    RunStepReports().NotifyPageSwitch(part, oldPage);
    if (!self) return;
    if (OfflineStepping) MarkChanged(part);
    if (!self) return;
  }
  // Without a page left (the page shown was deleted) every child shown so
  // far is among those that may go.
  std::vector<TObjRef> before;
  if (oldPage >= 0 && oldPage < part->PageCount())
    before = ChildrenOnPage(part, oldPage);
  else
    for (TObj* child : part->Children)
      if (child->RunFlags & kRunShown) before.emplace_back(child);
  const TStateList* now = part->StatesOf(part->CurPage);
  if (!(part->RunFlags & kRunShown) || !now) {
    for (const TObjRef& child : before)
      if (self && child && (child->RunFlags & kRunShown)) HidePart(child.Get());
    return;
  }
  std::vector<TObjRef> toShow;
  const std::vector<TObjRef> after = ChildrenOnPage(part, part->CurPage);
  for (const TObjRef& child : after) {
    if (!(child->RunFlags & kRunShown)) toShow.push_back(child);
    child->RunFlags |= kRunShown | kTurning;
  }
  for (const TObjRef& child : before) {
    if (!self) return;
    if (child && (child->RunFlags & (kRunShown | kTurning)) == kRunShown) HidePart(child.Get());
  }
  for (const TObjRef& child : after)
    if (child) child->RunFlags &= static_cast<std::uint8_t>(~kTurning);
  for (const TObjRef& child : toShow) {
    if (!self) return;
    if (child && child->Parent == part) ShowPart(child.Get());
  }
}

bool TSimMainF::PagesLookAlike(TObj* part, int a, int b) const {
  const TStateList* first = part->StatesOf(a);
  const TStateList* second = part->StatesOf(b);
  if (!first || !second) return true;
  for (const auto& s : *first) {
    for (const auto& t : *second) {
      if (s->Child != t->Child) continue;
      if (s->Alpha != t->Alpha || s->PagePos != t->PagePos) return false;
      if (!(std::fabs(s->X - t->X) < kAlikeDistance) || !(std::fabs(s->Y - t->Y) < kAlikeDistance)) return false;
      if (!ScalesAlike(s->ScaleX, t->ScaleX) || !ScalesAlike(s->ScaleY, t->ScaleY)) return false;
      if (!(std::fabs(s->Angle - t->Angle) < kAlikeAngle)) return false;
      break;
    }
  }
  return true;
}
