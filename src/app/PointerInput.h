#pragma once

#include <cstdint>

#include "platform/VirtualKeys.h"

// Who hands a pointer event to the main window's handlers: the window itself,
// the tablet module (a pen, or a mouse event it passes on), a pen or touch
// contact, the run engine (replayed presses and releases) or nobody (moves
// the program makes up to refresh cursor and hover).
enum class TPointerSender : std::uint8_t { None, Window, Stylus, Contact, RunEngine };

enum class TMouseButton : std::uint8_t { Left, Right, Middle };

// Bits of the buttons recorded as pressed.
constexpr std::uint8_t ButtonBit(TMouseButton button) {
  return button == TMouseButton::Left ? 1 : button == TMouseButton::Right ? 2 : 4;
}

// Pointer positions are kept within this many pixels of the window, so that
// pixel arithmetic on them never leaves 32 bits.
constexpr double kFarPointer = 1000000;

// A pen or touch contact as the main window keeps it.
struct TPenContact {
  std::int64_t Cursor = 0;
  double X = 0;
  double Y = 0;
  bool Down = false;
};
