#pragma once

// What the sharing fuzz targets need once per process: the file service,
// the statement engine and the part kinds a received board is made of.
#include "model/NoPartTreeHosts.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/PartKinds.h"
#include "script/Prog.h"
#include "storage/FileM.h"

inline void PrepareSharedBoardFuzzing() {
  static TFileM* files = new TFileM(64);
  static TProgF* prog = new TProgF();
  static const bool kinds = [] {
    RegisterPartKinds();
    return true;
  }();
  (void)files;
  (void)prog;
  (void)kinds;
}

// The board host of the run: it shows the board a run sets, none between runs.
class TFuzzShownBoard : public TNoBoard {
 public:
  TObj* ShownBoard() const override { return Shown; }
  TObj* Shown = nullptr;
};

inline TFuzzShownBoard& FuzzShownBoard() {
  static TFuzzShownBoard* host = [] {
    auto* shown = new TFuzzShownBoard;
    SetBoardHost(shown);
    return shown;
  }();
  return *host;
}
