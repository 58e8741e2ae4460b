#include "script/PartFunctionHost.h"

namespace {

TPartFunctionHost* Registered = nullptr;

}  // namespace

TPartFunctionHost& PartFunctionHost() {
  // Never freed: statics freed at exit may still ask it.
  static TPartFunctionHost* const neutral = new TPartFunctionHost;
  return Registered ? *Registered : *neutral;
}

void SetPartFunctionHost(TPartFunctionHost* host) { Registered = host; }
