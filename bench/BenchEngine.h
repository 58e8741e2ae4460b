#pragma once

// The program's modules that a board shown by the engine needs, made in the
// program's order without a window: the file manager, the main window's
// plain class with its engine host, the run engine and the board engine,
// attached to the window as the program attaches it.

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

struct TBenchEngine {
  TFileM files{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;

  TBenchEngine() { main.AttachEngine(&dm); }
  TBenchEngine(const TBenchEngine&) = delete;
  TBenchEngine& operator=(const TBenchEngine&) = delete;
};
