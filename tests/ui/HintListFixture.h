#pragma once

// A held board of two parts, Ball and Wall, with the part information
// window visible over it: the fixture of the message list's tests.

#include <gtest/gtest.h>

#include <string>

#include "model/Obj.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"

class THintListBoard : public testing::Test {
 protected:
  THintListBoard() {
    sim.RunStarted = true;
    sim.RunRoot = &root;
    ball = new TObj(&root, "Ball", kKindControl, 0);
    wall = new TObj(&root, "Wall", kKindControl, 0);
    window.Visible = true;
  }
  ~THintListBoard() override { sim.RunStarted = false; }

  bool HasLine(const std::string& start) const { return LineIndex(start) >= 0; }
  int LineIndex(const std::string& start) const {
    for (std::size_t i = 0; i < window.MessageLines.size(); ++i)
      if (window.MessageLines[i].first.rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  }
  // Builds the part's statements anew and runs them, as Ctrl+Enter does.
  void Build(TObj* part, const std::string& source) {
    part->Source = source;
    compiler.CompilePart(part, true);
  }

  TPrintF print;
  TExecDM exec;
  TProgF compiler;
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* ball;
  TObj* wall;
  THintEditF window;
};
