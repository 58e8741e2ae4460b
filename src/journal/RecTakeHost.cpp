#include "journal/RecTakeHost.h"

namespace {
TRecTakeHost DefaultHost;
TRecTakeHost* Host = &DefaultHost;
}  // namespace

TRecTakeHost& RecTakeHost() { return *Host; }

void SetRecTakeHost(TRecTakeHost* host) { Host = host ? host : &DefaultHost; }
