/*
 * Asks the run engine to stop; the loop's next tick ends the run.
 */
#include "script/run/SimMain.h"

void TSimMainF::RequestStop() { StopRequested = true; }
