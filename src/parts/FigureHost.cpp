#include "parts/FigureHost.h"

namespace {

// No board engine: a board of no size, not zoomed, with no part anywhere.
class TNoBoardFigures final : public TFigureBoardHost {
 public:
  std::int32_t BoardWidth() const override { return 0; }
  std::int32_t BoardHeight() const override { return 0; }
  TRect ZoomRect() const override { return {}; }
  TRect ViewImageRect() const override { return {}; }
  TObj* PartAt(double, double) override { return nullptr; }
  void SetJoiningConnector(TConnector*) override {}
};

TNoBoardFigures NoBoard;
TFigureBoardHost* Registered = nullptr;

}  // namespace

TFigureBoardHost& FigureBoardHost() { return Registered ? *Registered : NoBoard; }

void SetFigureBoardHost(TFigureBoardHost* host) { Registered = host; }
