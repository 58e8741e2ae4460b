#include "script/RunLoopHost.h"
#include "script/NoWindowRunLoop.h"

namespace {

// A plain pointer, so that a host registered while the program's statics
// are made finds it ready.
TRunLoopHost* Registered = nullptr;

}  // namespace

TRunLoopHost& RunLoopHost() {
  // Never freed: what other statics free at exit may still ask it.
  static TRunLoopHost* const noWindow = new TNoWindowRunLoop;
  return Registered ? *Registered : *noWindow;
}

void SetRunLoopHost(TRunLoopHost* host) { Registered = host; }

TRunLoopWork& RunLoopWork() { return RunLoopHost(); }
TRunPagePresenter& RunPagePresenter() { return RunLoopHost(); }
TRunBoardTyping& RunBoardTyping() { return RunLoopHost(); }
TRunPointerSource& RunPointerSource() { return RunLoopHost(); }
TRunPartFinder& RunPartFinder() { return RunLoopHost(); }
TRunPointerCursor& RunPointerCursor() { return RunLoopHost(); }
TRunView& RunView() { return RunLoopHost(); }
TRunKeyActions& RunKeyActions() { return RunLoopHost(); }
TRunPageLayer& RunPageLayer() { return RunLoopHost(); }
