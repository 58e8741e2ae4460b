#pragma once

#include <string>

// The X server the X11 tests run against, started by the test program itself
// before the first test (main.cpp): empty while it runs, else why it could not
// start. Tests skip with it when it is not empty.
const std::string& X11SessionFailure();
