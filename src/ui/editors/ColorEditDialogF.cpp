#include "ui/editors/ColorEditDialogF.h"

#include "board/EngineHost.h"
#include "board/TmExeDM.h"

void ShowColorDialog(TTmExeDM& engine) {
  TObj* part = engine.MenuTargetPart();
  if (!TTmExeDM::ColourEditable(part, engine.BoardPart, EngineHost().EditorMode())) return;
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.ShowModal();
}
