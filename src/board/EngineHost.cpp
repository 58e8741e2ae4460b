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

TEngineHost NeutralHost;
TEngineHost* Host = &NeutralHost;

}  // namespace

void SetEngineHost(TEngineHost* host) { Host = host ? host : &NeutralHost; }

TEngineHost& EngineHost() { return *Host; }
