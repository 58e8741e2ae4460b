#pragma once

#include "model/ChangeHub.h"
#include "model/PartTreeHosts.h"
#include "script/run/RunLoopHost.h"

// Keeps the hosts registered when it is made and registers them again when it
// goes: the program's modules register their own at start-up and drop them
// when they end, which would leave the tests after them without the hosts of
// the test program.
class TKeptHosts {
 public:
  TKeptHosts() = default;
  ~TKeptHosts() {
    SetProgramHost(Program);
    SetRunEngineHost(RunEngine);
    SetBoardHost(Board);
    SetShareHost(Share);
    SetChangeHub(Hub);
    SetRunLoopHost(RunLoop);
  }
  TKeptHosts(const TKeptHosts&) = delete;
  TKeptHosts& operator=(const TKeptHosts&) = delete;

 private:
  TProgramHost* Program = &ProgramHost();
  TRunEngineHost* RunEngine = &RunEngineHost();
  TBoardHost* Board = &BoardHost();
  TShareHost* Share = &ShareHost();
  TChangeHub* Hub = &ChangeHub();
  TRunLoopHost* RunLoop = &RunLoopHost();
};
