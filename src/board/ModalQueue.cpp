#include "board/ModalQueue.h"

#include "board/EngineHost.h"
#include "core/Messages.h"
#include "script/run/SimMain.h"

void RunQueuedCommandsFromModal() {
  const bool inTick = SimMainF && SimMainF->InMainLoop;
  // Outside any modal form and held by nothing, the queue runs on its own at
  // the next pass; inside one, the window's input that would run it goes to
  // the form, and an idle tick is not woken by the post.
  if (BusyDepth > 1 || (BusyDepth == 0 && !inTick && !CurrentModalWindow())) return;
  struct TRestore {
    int Busy;
    bool InTick;
    ~TRestore() {
      BusyDepth = Busy;
      if (SimMainF && InTick) SimMainF->InMainLoop = true;
    }
  } restore{BusyDepth, inTick};
  BusyDepth = 0;
  if (SimMainF) SimMainF->InMainLoop = false;
  EngineCommandQueue().RunPendingCommands();
}
