#include "ui/editors/HintEditF.h"

#include <memory>

#include "script/PrintF.h"
#include "script/RunSelection.h"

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

bool FollowMessageLine(TObj* board, bool editable, const std::string& line) {
  int lineNumber = 0;
  TObj* part = TPrintF::FindLinePart(board, line, lineNumber);
  if (!part || !editable) return false;
  THintEditF& window = HintEditF();
  window.SetTargetPart(part);
  window.Visible = true;
  window.RefreshPartInfo();
  if (SelectedPart() != part) RunSelection().SelectAndRevealPart(part);
  window.ShowEquationPosition(lineNumber);
  return true;
}
