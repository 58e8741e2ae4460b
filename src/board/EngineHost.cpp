#include "board/EngineHost.h"

const std::vector<TShownPartItem>& TEngineHost::ToolPartList() const {
  static const std::vector<TShownPartItem> none;
  return none;
}

TObj* TEngineHost::HitTestParts(double, double, THitZone& zone) {
  zone = THitZone::None;
  return nullptr;
}

namespace {

// None registered: the neutral host. A plain pointer, so that a host
// registered while the program's statics are made finds it ready.
TEngineHost* Host = nullptr;

}  // namespace

void SetEngineHost(TEngineHost* host) { Host = host; }

TEngineHost& EngineHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TEngineHost* const neutral = new TEngineHost;
  return Host ? *Host : *neutral;
}
