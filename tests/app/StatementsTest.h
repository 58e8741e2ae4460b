#pragma once

// The main window with the part kinds and the lower layers' hosts registered
// as the program registers them, and the statements' compiler and printer.

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "script/PrintF.h"
#include "script/Prog.h"

class StatementsTest : public AppTest {
 protected:
  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
};
