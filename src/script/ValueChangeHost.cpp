/*
 * Holds one registered hub pointer. It is null until SetValueChangeHost, and setting null
 * unregisters it.
 */
#include "script/ValueChangeHost.h"

namespace {

TValueChangeHost* Registered = nullptr;

}  // namespace

TValueChangeHost* ValueChangeHost() { return Registered; }

void SetValueChangeHost(TValueChangeHost* host) { Registered = host; }
