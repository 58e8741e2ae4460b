#pragma once

#include <cstdint>

// Who hands a pointer event to the main window's handlers: the window itself,
// the tablet module (a pen, or a mouse event it passes on), a pen or touch
// contact, the run engine (replayed presses and releases) or nobody (moves
// the program makes up to refresh cursor and hover).
enum class TPointerSender : std::uint8_t { None, Window, Stylus, Contact, RunEngine };

enum class TMouseButton : std::uint8_t { Left, Right, Middle };

// Shift state of a pointer or key event.
enum : std::uint16_t {
  kShiftKey = 0x01,
  kAltKey = 0x02,
  kCtrlKey = 0x04,
  kLeftButtonHeld = 0x08,
  kRightButtonHeld = 0x10,
  kMiddleButtonHeld = 0x20,
  kDoubleClick = 0x40,
};

// Bits of the buttons recorded as pressed.
constexpr std::uint8_t ButtonBit(TMouseButton button) {
  return button == TMouseButton::Left ? 1 : button == TMouseButton::Right ? 2 : 4;
}

// Virtual-key codes the key handlers take (the window layer maps its own key
// codes onto them; 0 is no key).
enum : int {
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkPause = 0x13,
  kVkPageUp = 0x21,
  kVkPageDown = 0x22,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkF1 = 0x70,
  kVkF5 = 0x74,
  kVkF11 = 0x7A,
};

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
