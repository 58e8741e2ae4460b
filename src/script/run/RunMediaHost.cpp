#include "script/run/RunMediaHost.h"

namespace {

TRunMediaHost* Registered = nullptr;

}  // namespace

TRunMediaHost& RunMediaHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TRunMediaHost* const neutral = new TRunMediaHost;
  return Registered ? *Registered : *neutral;
}

void SetRunMediaHost(TRunMediaHost* host) { Registered = host; }
