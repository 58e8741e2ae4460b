#pragma once

#include <string>
#include <utility>
#include <vector>

class TObj;

// What the table dialogs build around a table part: the box a table asks for
// inside its parent, and the limit tables of a graph ("Min" and "Max", small
// tables beside it whose statement passes their cell to the graph's value
// range, so that typing or dragging in them rescales the graph).

// A box of width x height shrunk, keeping its proportions, to the limit's
// width and then its height; a limit of 0 or less limits nothing.
std::pair<int, int> FitBoxInto(int width, int height, int limitWidth, int limitHeight);

// The limits the graph buttons give a graph of these cells: the smallest and
// largest number (0 included, text that is no number counts as 0) rounded
// outward at their leading digit; a range of nothing becomes 0 to 1.
std::pair<double, double> GraphLimitRange(const std::vector<std::string>& cells);

// A limit table under graph: a 1 x 1 table of 100 x 40 named name holding
// cell, just left of the graph at height y (y up), on every page of the
// graph, its scale independent of the graph's, with the statement that sets
// the graph's attribute (YMin or YMax) from its cell, compiled and run once.
TObj* AddLimitTable(TObj* graph, const std::string& name, const std::string& attribute, const std::string& cell,
                    double y);

// Deletes every child of part named "Max" or "Min", last first.
void DeleteLimitTables(TObj* part);

// The graph's cells changed from before to after: limit tables that still
// hold the limits of the data before (the automatic ones; a new graph's 0 and
// 1 among them) take those of the data after, and pass them to the graph; a
// limit the user set stays.
void LimitTablesFollowData(TObj* graph, const std::vector<std::string>& before, const std::vector<std::string>& after);

// The board shows a dialog's change now: the queued work runs with the busy
// counter lowered by one for the call.
void LetBoardFollow();
