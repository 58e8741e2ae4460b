#include "core/BusyGuard.h"

namespace {

TBusyGuard* Registered = nullptr;

}  // namespace

void RegisterBusyGuard(TBusyGuard* guard) { Registered = guard; }

// Never freed: parts that other statics free at exit still render.
TBusyGuard& BusyGuard() {
  static TBusyGuard* const none = new TBusyCount;
  return Registered ? *Registered : *none;
}
