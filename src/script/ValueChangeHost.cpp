#include "script/ValueChangeHost.h"

namespace {

TValueChangeHost* Registered = nullptr;

}  // namespace

TValueChangeHost& ValueChangeHost() {
  // Never freed: statics freed at exit may still ask it.
  static TValueChangeHost* const neutral = new TValueChangeHost;
  return Registered ? *Registered : *neutral;
}

void SetValueChangeHost(TValueChangeHost* host) { Registered = host; }
