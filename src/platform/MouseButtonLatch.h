#pragma once

#include <array>

#include "platform/Desktop.h"

enum class TDesktopButton { Left, Right, Middle };

// Turns the buttons held at each reading, and the presses the application
// received between readings, into what TDesktop::MouseButtons answers. A
// reading sees held buttons only, so a press and release entirely between two
// readings counts only when the application received the press.
class TMouseButtonLatch {
 public:
  void Pressed(TDesktopButton button);
  TMouseButtons Read(bool leftHeld, bool rightHeld, bool middleHeld);

 private:
  std::array<bool, 3> pressed_{};
  std::array<bool, 3> held_{};
};
