#pragma once

#include <array>
#include <cstdint>

class TObj;

// The drag modes of the run engine that a tool part answers: the zone its
// hit map gives the press (body, right, top, left handle) names the mode.
enum class TToolDragMode : std::int32_t { Move = 1, TurnAndScale = 3, Turn = 6, Scale = 8 };

// What the run engine knows of a tool drag: the mode, the pointer's board
// positions at the press and now, the map from board positions (x, and y
// turned upward) to the parent's frame (m0 .. m5), and the part's place at
// the press.
struct TToolDrag {
  std::int32_t Mode = 0;
  double PressX = 0, PressY = 0;
  double PointerX = 0, PointerY = 0;
  std::array<double, 6> Map{1, 0, 0, 0, 1, 0};
  double StartX = 0, StartY = 0;
  double StartScaleX = 1, StartScaleY = 1;
  double StartAngle = 0;
};

// The run engine hands a tool part's drag to the part's kind through the one
// function the kinds' layer registers at start-up.
using TToolDragger = void (*)(TObj* tool, const TToolDrag& drag);
void RegisterToolDragger(TToolDragger dragger);
// One pointer move of a tool part's drag; a program that registered no
// kinds has no tools to drag.
void DragToolPart(TObj* tool, const TToolDrag& drag);
