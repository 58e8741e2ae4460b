#pragma once

#include <string>
#include <vector>

class TExeObjData;
class TImg;

// Makes the new executable part of data a launcher: a click shows "OPEN"
// and, back on its first page, opens the target named by path (a file,
// folder, shortcut, ".url" file; "*" and a target; empty: the clipboard's
// text). The part gets the file's icon, a label below it (label, or the
// file's name when empty) and the script lines that name the target; the
// caller compiles the script afterwards.
void CreateExePartForFile(TExeObjData& data, const std::string& path, const std::string& label);

// A 32 x 32 icon as a launcher's 64 x 64 picture: transparent pixels become
// 0x03FFFFFF, the others opaque, each pixel a 2 x 2 block.
void DoubleLauncherIcon(const TImg& icon, TImg& picture);

// The label text broken into lines + 1 lines (CR LF before the characters
// at length / lines x n, counted from 1, for n = lines - 1 ... 1).
std::string BreakLabelText(const std::string& text, int lines);
