/*
 * Keeps the window's registered guard in one slot that BusyGuard reads.
 */
#include "core/BusyGuard.h"

#include "core/HostSlot.h"

namespace {

constinit THostSlot<TBusyGuard, TBusyCount> Slot;

}  // namespace

void RegisterBusyGuard(TBusyGuard* guard) { Slot.Set(guard); }

TBusyGuard& BusyGuard() { return Slot.Get(); }
