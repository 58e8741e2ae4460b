#pragma once

class TObj;

// Type data of pen parts (kind 2): the stroke a figure takes from its pen child.
class TPenObjData {
 public:
  explicit TPenObjData(TObj* part) : Part(part) {}

  TObj* Part;
};
