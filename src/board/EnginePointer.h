#pragma once

#include <cstdint>
#include <string>

// The main window's pointer as the engine last saw it: its position (client
// pixels), the cursor chosen for it, when it last moved and was released,
// what it hovers, and the last point of the last stroke.
struct TEnginePointer {
  std::int32_t PointerX = -1;
  std::int32_t PointerY = -1;
  // The cursor resource the main window shows ("" the default arrow; the
  // window's view applies it).
  std::string WindowCursor;
  // Millisecond of day of the last pointer release, and of the last move
  // (hover moves).
  int PointerReleaseTime = 0;
  int PointerMoveTime = 0;
  std::int32_t LastStrokeX = 0;
  std::int32_t LastStrokeY = 0;
  // The pointer hovers over a part, or over the drawing.
  std::uint8_t PartHover = 0;
  std::uint8_t DrawingHover = 0;
};
