// The run engine's life, the registry of delayed ("#=") values and the index
// lists of the clock events.

#include "script/run/SimMain.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Builtins.h"
#include "script/ExecDM.h"
#include "script/run/CardData.h"

// Keeps the run engine's per-step bookkeeping: a registry of variables whose assigned values wait
// for the next step, and three ascending index lists into the run root's event table for the clock
// causes. Variables enter through QueueDelayedVariable and leave through the cancel and forget
// calls. CommitDelayedVariables empties the registry once per step and then notifies dependants.
// RemoveEventEntry and InsertEventEntry shift the list indexes as table entries move, and
// RebuildClockEventLists rebuilds the lists whole.
TSimMainF* SimMainF = nullptr;

namespace {

// One past the highest slot index (slots 0 to 65534), so every slot check fails for it and the
// variable counts as unregistered.
constexpr std::int32_t kNoSlot = 0x10000;

enum : int {
  kCauseSimTime = 27,
  kCauseNowTime = 28,
  kCauseNowDate = 29,
};

// The own variables of a part's list (relation 1).
bool IsOwnVariable(const TVariableEntry& entry) { return ((entry.Key >> 20) & 0xF) == 1; }

}  // namespace

TSimMainF::TSimMainF() {
  SimMainF = this;
  SetRunState(this);
  LastStepClock = SteadyMilliseconds();
  LastPollClock = MillisecondsOfDay();
  LastNowCheckClock = LastPollClock;
  SeedRandom();
  InitMousePointerState(MousePointer);
  Committing.reserve(64);
}

TSimMainF::~TSimMainF() {
  // Only the instance the global points to clears it, so destroying another instance leaves the
  // registered engine in place.
  if (SimMainF != this) return;
  SimMainF = nullptr;
  // No engine, no run.
  SetRunState(nullptr);
}

// ---- Registry of delayed values ----

void TSimMainF::QueueDelayedVariable(TValData* variable) {
  // The stored slot counts only if that slot really holds this variable, so a stale index from an
  // earlier registry fails the check.
  const std::int32_t slot = variable->PendingSlot;
  if (slot >= 0 && static_cast<std::size_t>(slot) < DelayedVariables.size() &&
      DelayedVariables[static_cast<std::size_t>(slot)] == variable)
    return;
  // Below the cap the registry grows at its end; slots freed in the middle are reused only once it
  // is full.
  if (DelayedVariables.size() < kDelayedSlots) {
    variable->PendingSlot = static_cast<std::int32_t>(DelayedVariables.size());
    DelayedVariables.push_back(variable);
    return;
  }
  const auto empty = std::find(DelayedVariables.begin(), DelayedVariables.end(), nullptr);
  // With every slot filled, the call returns and the variable stays unregistered.
  if (empty == DelayedVariables.end()) return;
  *empty = variable;
  variable->PendingSlot = static_cast<std::int32_t>(empty - DelayedVariables.begin());
}

void TSimMainF::CancelDelayedVariable(TValData* variable) {
  // Nulled in the committing list too, so the notify loop of CommitDelayedVariables skips it.
  std::replace(Committing.begin(), Committing.end(), variable, static_cast<TValData*>(nullptr));
  const std::int32_t slot = variable->PendingSlot;
  if (slot < 0 || static_cast<std::size_t>(slot) >= DelayedVariables.size() ||
      DelayedVariables[static_cast<std::size_t>(slot)] != variable)
    return;
  // Example: slots [a, b, c]; cancelling b gives [a, null, c] with size 3, and cancelling c then
  // gives [a, null] with size 2.
  DelayedVariables[static_cast<std::size_t>(slot)] = nullptr;
  variable->Pending = false;
  variable->PendingSlot = kNoSlot;
  // Only the last slot lowers the count; empty slots below it stay counted.
  if (static_cast<std::size_t>(slot) + 1 == DelayedVariables.size()) DelayedVariables.pop_back();
}

void TSimMainF::ForgetVariable(TValData* variable) {
  std::replace(Committing.begin(), Committing.end(), variable, static_cast<TValData*>(nullptr));
  // The stored slot is not consulted: each slot is compared, so the variable is found even with a
  // stale PendingSlot.
  for (std::size_t i = 0; i < DelayedVariables.size(); ++i) {
    if (DelayedVariables[i] != variable) continue;
    DelayedVariables[i] = nullptr;
    variable->Pending = false;
    variable->PendingSlot = kNoSlot;
    if (i + 1 == DelayedVariables.size()) {
      DelayedVariables.pop_back();
      break;
    }
  }
}

void TSimMainF::RebuildDelayedRegistry() {
  DelayedVariables.clear();
  if (!RunRoot) return;
  // Depth first in child order, the part before its children.
  std::vector<TObj*> stack{RunRoot};
  while (!stack.empty()) {
    TObj* part = stack.back();
    stack.pop_back();
    for (const TVariableEntry& entry : part->Variables) {
      if (!IsOwnVariable(entry) || !entry.Value || !entry.Value->Pending) continue;
      entry.Value->PendingSlot = kNoSlot;
      QueueDelayedVariable(entry.Value.get());
    }
    // Children are pushed last to first, so the first child is popped next.
    for (std::size_t i = part->Children.size(); i-- > 0;) stack.push_back(part->Children[i]);
  }
}

void TSimMainF::CommitDelayedVariables() {
  RunStepReports().Tick();
  if (DelayedVariables.empty()) return;
  Committing.clear();
  for (TValData* variable : DelayedVariables) {
    // Null slots and variables no longer pending are skipped; each kept one leaves with Pending
    // false and no slot.
    if (!variable || !variable->Pending) continue;
    variable->Pending = false;
    variable->PendingSlot = kNoSlot;
    Committing.push_back(variable);
  }
  // The slots are reused from slot 0; what they held is not cleared.
  DelayedVariables.clear();
  // The registry is already empty while commits and notifications run, so a variable queued again
  // during them lands in the fresh registry for the next step.
  std::size_t kept = 0;
  // Only variables whose commit answers true stay, compacted in order.
  for (TValData* variable : Committing)
    if (variable->CommitPending()) Committing[kept++] = variable;
  Committing.resize(kept);
  // A dependant run may free a later variable of the list (a recompile); the
  // variable's destructor then clears its entry.
  for (std::size_t i = 0; i < Committing.size(); ++i)
    if (TValData* variable = Committing[i]) variable->NotifyChanged(kCauseDelayed);
  Committing.clear();
}

// ---- Clock-event lists ----

namespace {

void RemoveFromList(std::vector<std::int32_t>& list, int index) {
  // Walking from the end keeps an erase from shifting unvisited entries; entries above the removed
  // index drop by one to follow the table. Example: [3, 5, 8] with index 5 becomes [3, 7].
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] == index)
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else if (list[i] > index)
      --list[i];
  }
}

void InsertIntoList(std::vector<std::int32_t>& list, int index) {
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  list.insert(at, index);
}

}  // namespace

void TSimMainF::RemoveEventEntry(int index) {
  RemoveFromList(SimTimeEntries, index);
  RemoveFromList(NowTimeEntries, index);
  RemoveFromList(NowDateEntries, index);
}

void TSimMainF::InsertEventEntry(int index, int cause) {
  // All three lists first shift entries at or above index up by one, then only the cause's list
  // takes index. Example: sim-time [2, 5] and a now-time insert at 5 give sim-time [2, 6] and
  // now-time [5]; another cause only shifts.
  for (auto* list : {&SimTimeEntries, &NowTimeEntries, &NowDateEntries})
    for (std::int32_t& entry : *list)
      if (entry >= index) ++entry;
  switch (cause) {
    case kCauseSimTime: InsertIntoList(SimTimeEntries, index); break;
    case kCauseNowTime: InsertIntoList(NowTimeEntries, index); break;
    case kCauseNowDate: InsertIntoList(NowDateEntries, index); break;
    default: break;
  }
}

void TSimMainF::RebuildClockEventLists() {
  SimTimeEntries.clear();
  NowTimeEntries.clear();
  NowDateEntries.clear();
  if (!RunRoot) return;
  // Table order makes each list ascending, as InsertIntoList's lower_bound expects.
  for (std::size_t i = 0; i < RunRoot->EventTable.size(); ++i) {
    const auto index = static_cast<std::int32_t>(i);
    switch (RunRoot->EventTable[i].Code) {
      case kCauseSimTime: SimTimeEntries.push_back(index); break;
      case kCauseNowTime: NowTimeEntries.push_back(index); break;
      case kCauseNowDate: NowDateEntries.push_back(index); break;
      default: break;
    }
  }
}
