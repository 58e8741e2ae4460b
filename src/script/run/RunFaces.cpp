// The run engine's faces reach the one engine of the process, or nothing
// while none exists.

#include "script/run/SimMain.h"

TRunSelection* RunSelection() { return SimMainF; }
