#pragma once

#include <cstdint>

#include "app/MainFeature.h"
#include "model/HitZone.h"

class TObj;

// Which part the pointer is on, and where on it. The tests work on the draw
// list the repaint built, through the same transforms, so that what is hit is
// exactly what is drawn.
class TPartHitTests : private TMainFeature {
 public:
  using TMainFeature::TMainFeature;

  // The topmost part under a board point (client point plus the board
  // origin) and the zone of it there. With below, only parts drawn below
  // that part count.
  TObj* HitTestParts(double x, double y, THitZone& zone, TObj* below = nullptr);
  // The part under the point among the selected part's descendants and its
  // draggable siblings below it, raised to a child or sibling of it.
  TObj* HitTestBelowPart(double x, double y);
  // The topmost visible part whose box holds the point (a text or a table
  // only, with the flag).
  TObj* HitTestVisibleParts(double x, double y, bool textOrTableOnly);
  // A part that can take the dragged part at the point.
  TObj* FindDropTargetPart(TObj* part, double x, double y);
  // Whether a client point lies on the selected part (24 pixels around it
  // included).
  bool IsPointOnSelectedPart(std::int32_t x, std::int32_t y);

 private:
};
