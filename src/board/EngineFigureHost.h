#pragma once

#include "parts/FigureHost.h"

// What a figure built from a drag on the board asks of the board engine
// (`TmExeDM`): its board size and view, the part under a point of the view
// image as the main window's hit test finds it, and the run engine's
// joining connector. Without an engine it answers as no board.
class TEngineFigureHost final : public TFigureBoardHost {
 public:
  std::int32_t BoardWidth() const override;
  std::int32_t BoardHeight() const override;
  TRect ZoomRect() const override;
  TRect ViewImageRect() const override;
  TObj* PartAt(double x, double y) override;
  void SetJoiningConnector(TConnector* connector) override;
};
