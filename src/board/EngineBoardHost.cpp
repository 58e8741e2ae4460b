/*
 * Forwards each part-tree host question to the board engine `TmExeDM`, answering false, an empty
 * part or doing nothing when there is no engine. Only DataFolder bypasses the engine and asks the
 * registered window's settings.
 */
#include "board/EngineBoardHost.h"

#include "board/EngineHost.h"
#include "board/TmExeDM.h"

bool TEngineBoardHost::PaintPageLayer(TObj* root, TImg& img, int page) {
  // With no engine the answer is false and the engine's painter is not called.
  return TmExeDM && TmExeDM->PaintPageLayer(root, img, page);
}

void TEngineBoardHost::PaintDrawingIntoRegion(TImg& img) {
  if (TmExeDM) TmExeDM->PaintDrawingIntoRegion(img);
}

TObjRef TEngineBoardHost::CarriedPart() const { return TmExeDM ? TmExeDM->CarriedPart : TObjRef(); }

void TEngineBoardHost::SetCarriedPart(TObjRef part) {
  if (TmExeDM) TmExeDM->CarriedPart = part;
}

void TEngineBoardHost::WriteEngineState(TObj* root) {
  if (TmExeDM) TmExeDM->WriteBoardState(root);
}

bool TEngineBoardHost::LocalPartsShown() const { return TmExeDM && TmExeDM->LocalPartsShown(); }

// The engine's current tool is tested with IsEraserOrPen; with no engine the answer is false.
bool TEngineBoardHost::PenOrEraserChosen() const { return TmExeDM && IsEraserOrPen(TmExeDM->CurrentTool); }

bool TEngineBoardHost::ShortCalcButtons() const { return TmExeDM && TmExeDM->ShortCalcButtons; }
// Answered by the registered window, or by the no-window host when none is registered, so it works
// with no engine.
std::string TEngineBoardHost::DataFolder() const { return WindowSettings().DataFolder(); }
