#include "board/ModalQueue.h"

#include "board/EngineHost.h"
#include "core/BusyGuard.h"
#include "core/Messages.h"
#include "script/run/SimMain.h"

void RunQueuedCommandsFromModal() {
  const bool inTick = SimMainF && SimMainF->InMainLoop;
  // Outside any modal form and held by nothing, the queue runs on its own at
  // the next pass; inside one, the window's input that would run it goes to
  // the form, and an idle tick is not woken by the post.
  TBusyGuard& busy = BusyGuard();
  if (busy.Depth() > 1 || (busy.Depth() == 0 && !inTick && !CurrentModalWindow())) return;
  struct TRestore {
    TBusyGuard& Guard;
    int Busy;
    bool InTick;
    ~TRestore() {
      Guard.SetDepth(Busy);
      if (SimMainF && InTick) SimMainF->InMainLoop = true;
    }
  } restore{busy, busy.Depth(), inTick};
  busy.SetDepth(0);
  if (SimMainF) SimMainF->InMainLoop = false;
  EngineCommandQueue().RunPendingCommands();
}
