#pragma once

#include <string>
#include <vector>

class TObj;

// One line in the run-time message window: the part's path, " >> " and the
// text, or ">>" and the text without a part. Dropped while no window exists
// or its queue is full.
void PrintPartMessage(const TObj* part, const std::string& text);
// The same line kept in the message window without bringing it up.
void LogPartMessage(const TObj* part, const std::string& text);

// Pauses the running board or resumes it; nothing without a run engine.
void ToggleRunPause();
bool IsRunPaused();

// The lines a part offers for card grading and table drops: a table's cells
// in place of the list; a text part's trimmed lines (split at line feeds,
// the last one only when not empty) appended; any other part those of its
// first table or text child on its current page.
void CollectPartTextLines(TObj* part, std::vector<std::string>& list);
