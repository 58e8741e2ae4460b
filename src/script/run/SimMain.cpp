#include "script/run/SimMain.h"

#include <algorithm>

#include "core/Clock.h"
#include "script/Builtins.h"

#include "model/Obj.h"
#include "script/ExecDM.h"
#include "model/ValData.h"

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

// Showing and hiding the children that arrive and leave belongs to the part
// visibility of a run, which keeps no state of its own yet.
void TSimMainF::ChangePartPage(TObj*, int) {}

void TSimMainF::SelectPart(TObj* part) { SelectedPart = part; }

// Media of hidden parts keep playing until sound, MIDI and record parts can
// be stopped; what is hidden here is the part's shown state.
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
