#pragma once

// The tests' neutral hosts are the program's own hosts of a process
// without that module; a test's own host derives from one and answers what
// the test watches.

#include "script/NoWindowRunLoop.h"

using TNeutralRunLoopHost = TNoWindowRunLoop;
