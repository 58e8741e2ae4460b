#pragma once

class TObj;

// Type data of paint (bucket) parts (kind 3): the fill a figure takes from its paint child.
class TPaintObjData {
 public:
  explicit TPaintObjData(TObj* part) : Part(part) {}

  TObj* Part;
};
