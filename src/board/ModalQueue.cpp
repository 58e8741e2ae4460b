#include "board/ModalQueue.h"

#include "board/EngineHost.h"
#include "core/Messages.h"

void RunQueuedCommandsFromModal() {
  if (BusyDepth != 1) return;
  struct TRaise {
    ~TRaise() { BusyDepth = 1; }
  } raise;
  BusyDepth = 0;
  EngineCommandQueue().RunPendingCommands();
}
