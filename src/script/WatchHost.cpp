/*
 * Stores the single process-wide watch host; null means none is registered.
 */
#include "script/WatchHost.h"

namespace {

TWatchHost* Registered = nullptr;

}  // namespace

TWatchHost* WatchHost() { return Registered; }

void SetWatchHost(TWatchHost* host) { Registered = host; }
