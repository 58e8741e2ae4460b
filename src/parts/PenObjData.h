#pragma once

#include <cstdint>

#include "model/TypeData.h"

class TObj;

// Type data of pen parts (kind 2): the stroke a figure takes from its pen child.
class TPenObjData : public TTypeData {
 public:
  explicit TPenObjData(TObj* part) : Part(part) {}

  // The first byte of the pen's stored record; styles 1 and 3 draw the
  // stroke twice as wide around a figure.
  std::uint8_t Style = 0;
  bool DrawsDoubleWidth() const override { return Style == 1 || Style == 3; }

  TObj* Part;
};
