#include "ui/panels/AnimEditF.h"

#include <memory>

#include "board/TmExeDM.h"

namespace {
std::unique_ptr<TAnimEditF> Instance;
}  // namespace

TAnimEditF& AnimEditF() {
  if (!Instance) Instance = std::make_unique<TAnimEditF>();
  return *Instance;
}

void ShowAnimEditor(TTmExeDM& engine) {
  TAnimEditF& editor = AnimEditF();
  editor.SetTargetPart(engine.MenuTargetPart());
  editor.ShowModal();
}
