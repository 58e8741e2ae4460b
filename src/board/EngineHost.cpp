#include "board/EngineHost.h"
#include "board/NoWindowHost.h"

namespace {

// A plain pointer, so that a host registered while the program's statics are
// made finds it ready.
TEngineHost* Host = nullptr;

}  // namespace

void SetEngineHost(TEngineHost* host) { Host = host; }

TEngineHost& EngineHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TEngineHost* const noWindow = new TNoWindowHost;
  return Host ? *Host : *noWindow;
}

TBoardPresenter& BoardPresenter() { return EngineHost(); }
TBoardWindowMapping& BoardWindowMapping() { return EngineHost(); }
TPartHitTest& PartHitTest() { return EngineHost(); }
TEngineCommandQueue& EngineCommandQueue() { return EngineHost(); }
TWindowState& WindowState() { return EngineHost(); }
TWindowPointer& WindowPointer() { return EngineHost(); }
TWindowSettings& WindowSettings() { return EngineHost(); }
TWindowActions& WindowActions() { return EngineHost(); }
