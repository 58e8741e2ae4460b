#pragma once

#include "model/PartTreeHosts.h"

// The engine's answers to the part tree (`TmExeDM`): the drawing layers it
// renders and stores, the part it carries and the tools chosen. The main
// window's answers are added by the main form's host, which derives from this.
class TEngineBoardHost : public TBoardHost {
 public:
  bool PaintPageLayer(TObj* root, TImg& img, int page) override;
  void PaintDrawingIntoRegion(TImg& img) override;
  TObjRef CarriedPart() const override;
  void SetCarriedPart(TObjRef part) override;
  void WriteEngineState(TObj* root) override;
  bool LocalPartsShown() const override;
  bool PenOrEraserChosen() const override;
  bool ShortCalcButtons() const override;
  std::string DataFolder() const override;
};
