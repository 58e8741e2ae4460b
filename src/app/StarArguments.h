#pragma once

#include <string>

// The largest side of a new board, in pixels.
inline constexpr int kMaxBoardSide = 10000;

// The "*****" argument: width, height and the name after them, each up to a
// blank. A side is read as a whole number brought into -1..kMaxBoardSide + 1,
// so that the caller sees "none or below 1" and "above the largest" without
// overflow; the name is the rest of the command line.
struct TStarArguments {
  int Width = 0;
  int Height = 0;
  std::string Name;
  bool HasName = false;
};

TStarArguments ReadStarArguments(const std::string& commandLine);
