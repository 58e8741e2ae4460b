#pragma once

#include <cstddef>
#include <string>

class TObj;

// The nine attribute boxes of the part information window, and the entries
// of their pop-up menus.
enum class THintBox { PosZ, DrawRate, Angle, PosX, PosY, Width, Height, MagX, MagY };
constexpr std::size_t kHintBoxCount = 9;

enum class THintMenuEntry {
  ToCentre, ToCentreX, ToCentreY,                            // position
  SizeReset, SizeDouble, SizeHalve, SizeApply, SizeAdjust,  // display size
  MagXReset, MagXDouble, MagXHalve, MagXMirror, MagXFromY,  // x scale
  MagYReset, MagYDouble, MagYHalve, MagYMirror, MagYFromX,  // y scale
  AngleReset,
  TurnLeft15, TurnLeft45, TurnLeft90, TurnLeft180, TurnLeft360,
  TurnRight15, TurnRight45, TurnRight90, TurnRight180, TurnRight360,
  DegreeDisplay, RadianDisplay,
  LayerTop, LayerBottom, LayerUp, LayerDown, LayerTopAllPages, LayerBottomAllPages,
  Opaque, Opacity192, Opacity128, Opacity64, Transparent,
};

// The box's text for the part: "%4d" layer and opacity, "%7.1f" position and
// display size, "%4.1f" scale; the angle by its size and display.
std::string FormatBox(const TObj& part, THintBox box, bool radianDisplay);
// The angle's text: radians "%6.3f" up to 2π in size, "%6.2f" above; degrees
// "%6.1f" and "%6.0f".
std::string FormatAngle(double angle, bool radianDisplay);
// The leading number of a typed text (leading blanks skipped); 0 when the
// text starts with none.
double LeadingNumber(const std::string& text);
// The step of a box's Up or Down: from the decimals shown, a tenth with
// Ctrl (keys only), 0.1 for the scales, ten times with Shift (keys only).
double BoxStep(THintBox box, const std::string& text, bool key, bool ctrl, bool shift);
// A typed value applied to the part through its setter and reported with
// the value it replaced. Non-finite values and sizes over an empty internal
// size are refused; answers whether something was applied.
bool ApplyBoxValue(TObj& part, THintBox box, double value, bool radianDisplay);
// A menu entry applied to the part (the display entries excepted).
void ApplyMenuEntry(TObj& part, THintMenuEntry entry);
