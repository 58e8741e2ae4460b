/*
 * A scope guard that clears the run loop's in-tick flag while it lives, and on destruction sets
 * the flag again only if it was set at construction.
 */
#include "script/run/TickSetAside.h"

#include "script/run/SimMain.h"

bool TTickSetAside::InTick() { return SimMainF && SimMainF->InMainLoop; }

TTickSetAside::TTickSetAside() : WasInTick(InTick()) {
  if (SimMainF) SimMainF->InMainLoop = false;
}

TTickSetAside::~TTickSetAside() {
  if (SimMainF && WasInTick) SimMainF->InMainLoop = true;
}
