#pragma once

#include <cstdint>

// The virtual-key code of a key of the window system (a Qt::Key and the
// key's native scan code, an X11 key code), or 0 for a key the board does not
// know. The punctuation keys of a Japanese keyboard are told apart by their
// place on the keyboard, since their Qt key changes with Shift.
int VirtualKeyFromQt(int qtKey, std::uint32_t nativeScanCode);

// Shift state bits of keyboard modifiers and held mouse buttons, as Qt
// reports them.
std::uint16_t ShiftStateFromQt(int modifiers, int buttons);
