#pragma once

#include <cstdint>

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

// Virtual-key codes the key handlers take (the window layer maps its own key
// codes onto them; 0 is no key). Letters and digits are their upper-case
// ASCII codes.
enum : int {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkPause = 0x13,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPageUp = 0x21,
  kVkPageDown = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVk0 = 0x30,
  kVk9 = 0x39,
  kVkNumpad0 = 0x60,
  kVkNumpad9 = 0x69,
  kVkF1 = 0x70,
  kVkF2 = 0x71,
  kVkF3 = 0x72,
  kVkF4 = 0x73,
  kVkF5 = 0x74,
  kVkF6 = 0x75,
  kVkF7 = 0x76,
  kVkF8 = 0x77,
  kVkF9 = 0x78,
  kVkF10 = 0x79,
  kVkF11 = 0x7A,
  kVkF12 = 0x7B,
  kVkNumLock = 0x90,
};
