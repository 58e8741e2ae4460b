#include "script/run/RunLoopHost.h"

namespace {

TRunLoopHost Neutral;
TRunLoopHost* Registered = &Neutral;

}  // namespace

TRunLoopHost& RunLoopHost() { return *Registered; }
void SetRunLoopHost(TRunLoopHost* host) { Registered = host ? host : &Neutral; }
