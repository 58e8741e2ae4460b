#pragma once

#include <gtest/gtest.h>

#include "model/PartTreeHosts.h"
#include "script/ScriptProgramHost.h"
#include "script/run/SimMainHost.h"

// The compiler and the run engine serve the part tree before any test of a
// program runs, as the program registers them at start-up. A test that puts
// a double of its own in their place puts them back when it ends.
class TScriptEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    SetProgramHost(&Program);
    SetRunEngineHost(&RunEngine);
  }
  void TearDown() override {
    SetRunEngineHost(nullptr);
    SetProgramHost(nullptr);
  }

 private:
  TScriptProgramHost Program;
  TSimMainHost RunEngine;
};
