#pragma once

// The tests' neutral hosts are the program's own hosts of a process
// without that module; a test's own host derives from one and answers what
// the test watches.

#include "model/NoPartTreeHosts.h"

using TNeutralProgramHost = TNoProgram;
using TNeutralRunEngineHost = TNoRunEngine;
using TNeutralBoardHost = TNoBoard;
using TNeutralShareHost = TNoShare;
