#include "script/run/RunLoopHost.h"

namespace {

// None registered: the neutral host. A plain pointer, so that a host
// registered while the program's statics are made finds it ready.
TRunLoopHost* Registered = nullptr;

}  // namespace

TRunLoopHost& RunLoopHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TRunLoopHost* const neutral = new TRunLoopHost;
  return Registered ? *Registered : *neutral;
}

void SetRunLoopHost(TRunLoopHost* host) { Registered = host; }
