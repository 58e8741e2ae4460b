/*
 * Lets executable parts ask about list-board mode and open list targets through the main form,
 * doing nothing without one.
 */
#include "app/MainFormLaunchHost.h"

#include "app/MainForRun.h"
#include "app/ListBoard.h"

bool TMainFormLaunchHost::ListBoardMode() const { return MainForRunF && MainForRunF->ListBoardMode(); }

void TMainFormLaunchHost::OpenListTarget(TObj* part, const std::string& target) {
  if (MainForRunF) MainForRunF->ListBoard().OpenListTarget(part, target);
}
