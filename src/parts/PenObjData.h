#pragma once

#include <cstdint>

class TObj;

// Type data of pen parts (kind 2): the stroke a figure takes from its pen child.
class TPenObjData {
 public:
  explicit TPenObjData(TObj* part) : Part(part) {}

  // The first byte of the pen's stored record; styles 1 and 3 draw the
  // stroke twice as wide around a figure.
  std::uint8_t Style = 0;

  TObj* Part;
};
