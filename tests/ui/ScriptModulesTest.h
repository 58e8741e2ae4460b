#pragma once

// The program's modules that a dialog reaches when it plays, compiles or
// prints a board (the desktop, the file service, the script compiler, runner
// and printer, and the run engine), with the part kinds registered.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "parts/PartKinds.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "ui/PictureBoard.h"

class ScriptModulesTest : public ::testing::Test {
 protected:
  ScriptModulesTest() { RegisterPartKinds(); }

  TRecordingDesktop desktop;
  TFileM files{64};
  TProgF compiler;
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;
};

// A picture board of width x height whose pages show the colours, each page
// lasting ms.
inline std::unique_ptr<TObj> ColourPagesBoard(const std::vector<std::uint32_t>& colours, int ms, int width,
                                              int height) {
  auto board = PictureBoard("board", colours, width, height);
  for (int page = 0; page < board->PageCount(); ++page) board->SetPageTime(page, ms);
  return board;
}
