#include "ui/editors/ColorEditDialogF.h"

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"

bool ColourDialogTakes(const TObj* part, const TObj* board, bool editor) {
  if (!part) return false;
  if (part == board) return editor;
  if (part->IsBitmapPart()) return true;
  switch (part->Kind) {
    case kKindFigure:
    case kKindControl:
    case kKindRecord:
    case kKindText:
    case kKindSound:
    case kKindMidi:
    case kKindTable: return true;
    default: return false;
  }
}

void ShowColorDialog(TTmExeDM& engine) {
  TObj* part = engine.MenuTargetPart();
  if (!ColourDialogTakes(part, engine.BoardPart, EngineHost().EditorMode())) return;
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.ShowModal();
}
