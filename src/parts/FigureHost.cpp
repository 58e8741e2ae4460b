#include "parts/FigureHost.h"

namespace {

TFigureBoardHost NeutralHost;
TFigureBoardHost* Registered = nullptr;

}  // namespace

TFigureBoardHost& FigureBoardHost() { return Registered ? *Registered : NeutralHost; }

void SetFigureBoardHost(TFigureBoardHost* host) { Registered = host; }
