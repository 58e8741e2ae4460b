#pragma once

#include "model/TypeData.h"

class TObj;

// Type data of paint (bucket) parts (kind 3): the fill a figure takes from its paint child.
class TPaintObjData : public TTypeData {
 public:
  explicit TPaintObjData(TObj* part) : Part(part) {}

  TObj* Part;
};
