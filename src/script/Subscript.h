#pragma once

// A subscript as element reads and stores take it off the stack: a number,
// or a range (an open one ends at the dimension's last element).
struct TSubscript {
  double X = 0;
  bool IsRange = false;
  double Start = 0;
  double End = 0;
  double Step = 0;
  bool Open = false;
};
