#include "ui/panels/TmExePanel3F.h"

#include <memory>

#include "board/TmExeDM.h"

namespace {
std::unique_ptr<TTmExePanel3F> Instance;
}  // namespace

TTmExePanel3F& TmExePanel3F() {
  if (!Instance) Instance = std::make_unique<TTmExePanel3F>();
  return *Instance;
}

// The panel's choices are carried out by the part commands, which come with
// the panel itself; here it opens on its part.
void RunEditPanel(TTmExeDM& engine, TObj* part, int) {
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  panel.Mode = 6;
  panel.Target = part ? part : engine.BoardPart;
  panel.ShowModal();
}
