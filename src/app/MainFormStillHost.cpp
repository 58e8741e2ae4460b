/*
 * Inserts a camera still at the middle of the main window's client area, using the edit panel's
 * insert question.
 */
#include "app/MainFormStillHost.h"

#include "app/MainForRun.h"
#include "app/EditPanelActions.h"

void TMainFormStillHost::InsertStill(TObj* part) {
  if (!MainForRunF || !part) return;
  TMainForRunF& window = *MainForRunF;
  const TIntPoint middle{window.Viewport().ClientW / 2, window.Viewport().ClientH / 2};
  window.EditPanel().AskInsertObject(part, 1, false, &middle);
}
