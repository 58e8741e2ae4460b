#pragma once

#include "core/Geometry.h"

// A page turn by an arrow drag as the board shows it: the neighbouring page
// slides in as the pointer moves.
struct TPageTurn {
  // 1 to the next page, 2 to the previous one; -1 none begun.
  int Direction = -1;
  // Where the pointer began the turn (window pixels).
  TIntPoint Start;
  // The board's page position at the press, and as the drag shows it.
  double PosAtPress = 0;
  double DragPos = 0;
};
