#pragma once

#include <cstdint>

#include "core/Clock.h"

// What reported a pointer sample.
enum class TPenDevice : std::uint8_t { Mouse, Pen, Touch };

// One pointer event on the board as the device gave it: made once where the
// event enters the program and handed on unchanged to the gesture it
// drives. Only the buttons are the routing's to state: they are the buttons
// the board sees held (1 primary, 2 secondary, 4 middle), or 256 for a
// press a function key makes up, X then carrying the tool-button code.
struct TPenSample {
  // The buttons of a press or release a function key makes up.
  static constexpr std::int32_t kFunctionKeyButtons = 256;

  // Window client pixels, with the fractions a pen or a finger reports.
  double X = 0;
  double Y = 0;
  // 0 to 4096; -1 when the device reports no pressure.
  std::int32_t Pressure = -1;
  TPenDevice Device = TPenDevice::Mouse;
  std::int32_t Buttons = 0;
  // Milliseconds of the day when the event came.
  std::uint32_t Time = 0;

  // A mouse sample at a point, now.
  static TPenSample Now(double x, double y, std::int32_t buttons) {
    return {x, y, -1, TPenDevice::Mouse, buttons, static_cast<std::uint32_t>(MillisecondsOfDay())};
  }
  // The same sample at another point (a point the routing constrained, or
  // the last position for a function key).
  TPenSample At(double x, double y) const {
    TPenSample moved = *this;
    moved.X = x;
    moved.Y = y;
    return moved;
  }
  // The same sample with the buttons the board sees held.
  TPenSample Holding(std::int32_t buttons) const {
    TPenSample held = *this;
    held.Buttons = buttons;
    return held;
  }
};
