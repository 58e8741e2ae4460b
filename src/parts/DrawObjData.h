#pragma once

class TObj;

// Type data of figure parts (kind 4): the outline points.
class TDrawObjData {
 public:
  explicit TDrawObjData(TObj* part) : Part(part) {}

  TObj* Part;
};
