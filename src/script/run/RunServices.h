#pragma once

#include <string>

class TObj;

// One line in the run-time message window: the part's path, " >> " and the
// text, or ">>" and the text without a part. Dropped while no window exists
// or its queue is full.
void PrintPartMessage(const TObj* part, const std::string& text);

// Pauses the running board or resumes it; nothing without a run engine.
void ToggleRunPause();
bool IsRunPaused();
