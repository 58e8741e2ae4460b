#pragma once

#include "app/MainFeature.h"

// The board engine's work that its menus, tools and quick buttons leave for
// the queue: the tool bar, menu changes and zoom, the scissors' cuts and the
// split along a line, page turns, text editing, carrying a part to the next
// page, the dialog's quick buttons, and the tool buttons' commands with undo
// and redo.
class TEngineCommands : private TMainFeature {
 public:
  // Registers 20, 24, 26, 32, 36-38, 46, 47, 59, 66, 72, 83 and 85.
  explicit TEngineCommands(TMainForRunF& main);

 private:
  // Commands 36 and 37: the stroke's cut, then the quick buttons for what
  // it selected.
  void CutStroke(bool closed, int action);

};
