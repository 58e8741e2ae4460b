#pragma once

#include "model/ObjRef.h"
#include "model/TypeData.h"

class TObj;

// Type data of figure parts (kind 4): the outline points.
class TDrawObjData : public TTypeData {
 public:
  explicit TDrawObjData(TObj* part) : Part(part) {}

  // The pen part (kind 2) that gives the figure its stroke: among the parts of
  // the figure's current page, else the parent figure's pen. Kept in Pen.
  TObj* FindPen() override;

  TObj* Part;
  TObjRef Pen;
};
