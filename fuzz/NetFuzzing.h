#pragma once

// What the sharing fuzz targets need once per process: the file service,
// the statement engine and the part kinds a received board is made of.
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
