#include "ui/editors/HintEditF.h"

#include <memory>

namespace {
std::unique_ptr<THintEditF> Instance;
}  // namespace

THintEditF& HintEditF() {
  if (!Instance) Instance = std::make_unique<THintEditF>();
  return *Instance;
}

void TogglePartInfoWindow(TObj* part) {
  THintEditF& window = HintEditF();
  window.SetTargetPart(part);
  if (!window.Visible) {
    window.Visible = true;
  } else {
    window.RefreshPartInfo();
    window.Visible = false;
  }
}
