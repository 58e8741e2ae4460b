#pragma once

#include <cstdint>
#include <vector>

#include "parts/DrawObjData.h"

// One entry of a figure's segment table while it is drawn: a point of the
// outline with the segment that ends at it, in image pixels ("drawn") and,
// for arcs, the circle in the figure's frame.
struct TDrawSegment {
  // Move, line or arc after the arc rules (an arc that hardly turns is
  // drawn as a line).
  TPointFlag Flag = TPointFlag::Move;
  // Arcs: the side of the drawn chord the arc point lies on (+1 or -1), and
  // whether it is -1.
  std::int8_t Side = 0;
  std::uint8_t Orientation = 0;
  double SourceX = 0, SourceY = 0;
  // The point through the forward map.
  double DrawnX = 0, DrawnY = 0;
  // Arcs: the centre in the figure's frame and its radius.
  double CentreX = 0, CentreY = 0;
  double Radius = 0;
  // The entries beside an arc: the angle of the drawn radius to the arc's
  // start or end point.
  double RadiusAngle = 0;
  // Drawn length of the outline before this segment, and of the segment
  // (an arc's whole length).
  double RunningLength = 0;
  double Length = 0;
  // Direction of the drawn segment ending here and of the one starting
  // here; arcs: the start and end angle around the centre.
  double Incoming = 0;
  double Outgoing = 0;
};

// The segment table of a figure drawn through transform; closed tells
// whether the outline's ends meet (within a quarter of thickness). Arc flags
// that cannot be arcs are written back into points.
std::vector<TDrawSegment> MakeSegmentTable(std::vector<TFigurePoint>& points, const TPartTransform& transform,
                                           double thickness, bool& closed);
