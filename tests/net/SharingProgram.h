#pragma once

// What sharing needs of the program around it: the clock the test drives, the
// file service, the compiler, the print form and the window's side.
#include "TestNetView.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"

struct TSharingProgram {
  TFakeClock clock;
  TFileM fileM{64};
  TProgF prog;
  TPrintF print;
  TTestNetView view;
};
