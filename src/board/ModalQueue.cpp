#include "board/ModalQueue.h"

#include "board/EngineHost.h"
#include "core/Messages.h"
#include "script/run/SimMain.h"

void RunQueuedCommandsFromModal() {
  if (BusyDepth > 1) return;
  struct TRestore {
    int Busy = BusyDepth;
    bool InTick = SimMainF && SimMainF->InMainLoop;
    ~TRestore() {
      BusyDepth = Busy;
      if (SimMainF && InTick) SimMainF->InMainLoop = true;
    }
  } restore;
  BusyDepth = 0;
  if (SimMainF) SimMainF->InMainLoop = false;
  EngineCommandQueue().RunPendingCommands();
}
