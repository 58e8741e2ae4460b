#include "ui/editors/FindObjF.h"

#include <memory>

namespace {
std::unique_ptr<TFindObjF> Instance;
}  // namespace

TFindObjF& FindObjF() {
  if (!Instance) Instance = std::make_unique<TFindObjF>();
  return *Instance;
}

void ToggleFindWindow(bool fromMenu) {
  TFindObjF& window = FindObjF();
  window.Visible = !(window.Visible && fromMenu);
}
