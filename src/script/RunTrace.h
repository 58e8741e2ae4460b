#pragma once

#include <string>
#include <vector>

#include "script/Prog.h"

class TExecDM;

// The machine's active call levels, outermost first: the part each runs, its
// statement and what caused it.
std::vector<TProgF::TTraceLevel> ActiveTraceLevels(const TExecDM& machine);
// Prints the trace of the active levels into the message window, the suffix
// on the innermost one.
void PrintRunTrace(const TExecDM& machine, const std::string& suffix);
