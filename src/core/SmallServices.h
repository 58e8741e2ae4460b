#pragma once

#include <sys/types.h>

#include <array>
#include <string>

// The process id of a child process handle (our handles are process ids);
// 0 when there is no such process.
pid_t GetProcessIdOfHandle(pid_t handle);

// The code under which a board's run-time password is remembered on this
// computer: upper-case hexadecimal groups, one for each of (text length +
// computer name length + 4) positions. Deterministic for one text on one
// computer; an empty text counts as "*".
std::string MakeMachinePasswordCode(const std::string& text);
std::string MakeMachinePasswordCode(const std::string& text, const std::string& computerName);
// This computer's name (its host name; empty when it cannot be read).
std::string ComputerName();

// Tab stops of a rich edit, in points: one every two letter widths, from the
// measured pixel width of forty letters "A" and the font's pixels per inch.
std::array<int, 40> SetRichEditTabStops(int widthOf40Letters, int pixelsPerInch);
