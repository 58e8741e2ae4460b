#pragma once

// A point of the board's pixel spaces (window, board or drawing plane) with
// its fractions.
struct TPointD {
  double x = 0;
  double y = 0;
};
