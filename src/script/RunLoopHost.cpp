/*
 * Keeps one registered run-loop host in a slot that falls back to the no-window host. Each face
 * accessor below returns that same object, upcast to the face it asks for.
 */
#include "script/RunLoopHost.h"

#include "core/HostSlot.h"
#include "script/NoWindowRunLoop.h"

namespace {

// constinit: the slot is ready before any static start-up code asks for the host.
constinit THostSlot<TRunLoopHost, TNoWindowRunLoop> Slot;

}  // namespace

TRunLoopHost& RunLoopHost() { return Slot.Get(); }

void SetRunLoopHost(TRunLoopHost* host) { Slot.Set(host); }

TRunLoopWork& RunLoopWork() { return RunLoopHost(); }
TRunPagePresenter& RunPagePresenter() { return RunLoopHost(); }
TRunBoardTyping& RunBoardTyping() { return RunLoopHost(); }
TRunPointerSource& RunPointerSource() { return RunLoopHost(); }
TRunPartFinder& RunPartFinder() { return RunLoopHost(); }
TRunPointerCursor& RunPointerCursor() { return RunLoopHost(); }
TRunView& RunView() { return RunLoopHost(); }
TRunKeyActions& RunKeyActions() { return RunLoopHost(); }
TRunPageLayer& RunPageLayer() { return RunLoopHost(); }
