#pragma once

// The main window's form and engines around a 640 x 480 board it shows,
// with the desktop and file service they reach; nothing else of the program.

#include <memory>

#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

class TShownBoardProgram {
 protected:
  TShownBoardProgram() {
    board->Width = 640, board->Height = 480;
    main.SetShownBoard(board.get());
    main.AttachEngine(&dm);
  }
  ~TShownBoardProgram() {
    main.AttachEngine(nullptr);
    ResetMessagePumpGuard();
  }
  TShownBoardProgram(const TShownBoardProgram&) = delete;
  TShownBoardProgram& operator=(const TShownBoardProgram&) = delete;

  TRecordingDesktop desktop;
  TFileM fileM{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
};

// A fixture's stopped clock, as a base before TShownBoardProgram: the run
// engine reads the time as it is made.
struct TClockBeforeProgram {
  TFakeClock clock;
};
