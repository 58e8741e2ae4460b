#include "script/run/SimMain.h"

#include <algorithm>
#include <cmath>

#include "core/Clock.h"
#include "script/Builtins.h"

#include "model/Obj.h"
#include "script/ExecDM.h"
#include "model/ValData.h"
#include "script/run/RunLoopHost.h"

TSimMainF* SimMainF = nullptr;

TSimMainF::TSimMainF() {
  SimMainF = this;
  LastStepClock = MillisecondsOfDay();
  LastNowCheckClock = LastStepClock;
  SeedRandom();
}

TSimMainF::~TSimMainF() {
  if (SimMainF != this) return;
  SimMainF = nullptr;
  // No engine, no run: a run engine made later starts from rest.
  RunInProgress = false;
  RunLive = false;
}

void TSimMainF::ForgetPartInEngine(TObj* part) {
  if (SelectedPart == part) SelectedPart = nullptr;
  if (RunRoot == part) RunRoot = nullptr;
  std::erase(LooseConnectorParts, TObjRef(part));
  std::erase_if(DeferredPartOps, [part](const TDeferredPartOp& op) { return op.Part == part || op.Holder == part; });
}

// Of the children that arrive and leave with a page, only their look is kept
// up to date (the part tree marks them): which parts a run shows is not kept
// yet, so nothing is shown or hidden here.
void TSimMainF::ChangePartPage(TObj* part, int oldPage) {
  if (!RunInProgress || !part || part != RunRoot) return;
  // The board's drawing, page number and carried selection follow its page.
  RunLoopHost().CarrySelectedPartToPage(part, oldPage);
  if (OfflineStepping) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

void TSimMainF::SelectPart(TObj* part) { SelectedPart = part; }

// Animated turns need the page-move steps of a run, which are not kept yet:
// every turn lands on its page at once.
void TSimMainF::StepPartPage(TObj* part, int direction, TObj* source) {
  if (!part || part->PageCount() == 0) return;
  const int count = part->PageCount();
  const bool forward = direction >= 1;
  int back = static_cast<int>(std::ceil(part->PagePos)) - 1;
  if (back < 0) back = count - 1;
  int target = 0;
  if (part->PageMoveRunning || part->AnimRunning) {
    target = forward ? part->GetNextPage() : back;
    if (part->PageMoveRunning) {
      part->PageMoveRunning = 0;
      part->MoveTargetPos = -1.0;
    } else {
      part->AnimRunning = 0;
      part->AnimCountLeft = 0;
      part->AnimDirection = 1;
    }
    std::erase(MovingParts, TObjRef(part));
  } else {
    target = forward ? (std::clamp(part->CurPage, 0, count - 1) + 1) % count : back;
  }
  TObjRef self = part;
  part->SetPagePositionFrom(source, -1, target);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

void TSimMainF::StopPartAnimation(TObj* part) {
  if (!part || !part->AnimRunning) return;
  part->AnimRunning = 0;
  part->AnimCountLeft = 0;
  part->AnimDirection = 1;
  std::erase(MovingParts, TObjRef(part));
}

void TSimMainF::ClickPart(TObj* part) {
  if (!RunStarted || !part) return;
  const int modes = part->GetActiveMouseMode();
  // The actions on the parent and the other modes come with the pointer
  // input of runs.
  if ((modes >> 4) != 0 || (modes & 0x0F) != 1) return;
  if (part->AnimRunning || part->PageMoveRunning) {
    StopPartAnimation(part);
    part->PageMoveRunning = 0;
    part->MoveTargetPos = -1.0;
    std::erase(MovingParts, TObjRef(part));
    return;
  }
  StepPartPage(part, 1, nullptr);
}

// Record parts keep playing when hidden until they can be stopped.
void TSimMainF::HidePart(TObj* part) {
  if (!part) return;
  if (SelectedPart == part) SelectPart(nullptr);
  TObjRef self = part;
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  if (!self) return;
  part->RunFlags &= static_cast<std::uint8_t>(~0x30);
  part->FireEvent(TChangeCode::Alpha);
  if (!self) return;
  std::vector<TObjRef> shown;
  if (const TStateList* states = part->StatesOf(part->CurPage))
    for (const auto& state : *states)
      if (state->Child->RunFlags & 0x10) shown.emplace_back(state->Child);
  for (const TObjRef& child : shown)
    if (child) HidePart(child.Get());
  // A sound inside a record part is the record part's to stop.
  const bool recordSound = part->Kind == kKindSound && part->Parent && part->Parent->Kind == kKindRecord;
  if (self && RunRoot && part->Root == RunRoot && part->TypeData && !recordSound) part->TypeData->StopIfNotKept(true);
  // An animation that showing the part started ends with it; outside a run
  // none is running.
  if (self && RunInProgress && part->AnimRunning && part->DispAnim) {
    part->AnimRunning = 0;
    part->AnimCountLeft = 0;
    part->AnimDirection = 1;
  }
}

bool TSimMainF::IsQueuedForDeletion(const TObj* part) const {
  return std::any_of(DeferredPartOps.begin(), DeferredPartOps.end(),
                     [this, part](const TDeferredPartOp& op) { return op.Part == part && op.Holder == this; });
}

namespace {
constexpr std::size_t kDelayedSlots = 65535;
constexpr std::int32_t kNoSlot = 0x10000;
}  // namespace

void TSimMainF::QueueDelayedVariable(TValData* variable) {
  const std::int32_t slot = variable->PendingSlot;
  if (slot >= 0 && static_cast<std::size_t>(slot) < DelayedVariables.size() && DelayedVariables[static_cast<std::size_t>(slot)] == variable)
    return;
  if (DelayedVariables.size() < kDelayedSlots) {
    variable->PendingSlot = static_cast<std::int32_t>(DelayedVariables.size());
    DelayedVariables.push_back(variable);
    return;
  }
  const auto empty = std::find(DelayedVariables.begin(), DelayedVariables.end(), nullptr);
  if (empty == DelayedVariables.end()) return;
  *empty = variable;
  variable->PendingSlot = static_cast<std::int32_t>(empty - DelayedVariables.begin());
}

void TSimMainF::CancelDelayedVariable(TValData* variable) {
  std::replace(Committing.begin(), Committing.end(), variable, static_cast<TValData*>(nullptr));
  const std::int32_t slot = variable->PendingSlot;
  if (slot < 0 || static_cast<std::size_t>(slot) >= DelayedVariables.size() || DelayedVariables[static_cast<std::size_t>(slot)] != variable)
    return;
  DelayedVariables[static_cast<std::size_t>(slot)] = nullptr;
  variable->Pending = false;
  variable->PendingSlot = kNoSlot;
  while (!DelayedVariables.empty() && !DelayedVariables.back()) DelayedVariables.pop_back();
}

void TSimMainF::CommitDelayedVariables() {
  std::vector<TValData*> taken;
  for (TValData* variable : DelayedVariables) {
    if (!variable || !variable->Pending) continue;
    variable->Pending = false;
    variable->PendingSlot = kNoSlot;
    taken.push_back(variable);
  }
  DelayedVariables.clear();
  for (TValData* variable : taken)
    if (variable->CommitPending()) Committing.push_back(variable);
  // A dependant run may free a later variable of the list (a recompile); the
  // variable's destructor then clears its entry.
  for (std::size_t i = 0; i < Committing.size(); ++i)
    if (TValData* variable = Committing[i]) variable->NotifyChanged(kCauseDelayed);
  Committing.clear();
}
