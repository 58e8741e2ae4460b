#pragma once

#include "app/MainFeature.h"

// The dialogs and editors the menus, tools and statements open through the
// queue: the command dialog, the text, colour, effect, text-background,
// size, connector and part editors, the page-time editor and the page list,
// the new-board panel, the teaching-page generator and the part information
// window's files.
class TEditorCommands : private TMainFeature {
 public:
  // Registers 0, 2, 4-7, 14-16, 23, 27-30, 34, 35 and 68-70.
  explicit TEditorCommands(TMainForRunF& main);

 private:
};
