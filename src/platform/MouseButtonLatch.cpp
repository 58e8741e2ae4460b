/*
 * Latches presses reported between readings and combines them with each reading's held buttons,
 * clearing the latch on every read.
 */
#include "platform/MouseButtonLatch.h"

void TMouseButtonLatch::Pressed(TDesktopButton button) { pressed_[static_cast<size_t>(button)] = true; }

TMouseButtons TMouseButtonLatch::Read(bool leftHeld, bool rightHeld, bool middleHeld) {
  const std::array<bool, 3> held{leftHeld, rightHeld, middleHeld};
  std::array<TMouseButtonState, 3> states;
  for (size_t i = 0; i < held.size(); ++i) {
    // Held now but not at the last reading also counts as a press.
    states[i] = {held[i], pressed_[i] || (held[i] && !held_[i])};
  }
  held_ = held;
  pressed_ = {};
  return {states[0], states[1], states[2]};
}
