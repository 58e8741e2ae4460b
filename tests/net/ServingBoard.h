#pragma once

#include "FreePort.h"
#include "SharingProgram.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

// A one-page board serving on free ports, with what sharing needs of the
// program around it; the test's fake clock drives it.
struct TServingBoard : TSharingProgram {
  TServingBoard() {
    for (int& port : view.Share.Ports) port = FreePort();
    board.InsertPage(1, "", 21);
    net.StartForBoard(&board);
  }
  // Pumps until the board serves.
  bool Serves() {
    return WaitUntil([&] {
      net.PumpServer();
      net.PumpClient();
      return net.IsServing();
    });
  }

  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
};
