/*
 * Turns a part's attributes into the texts of the information window's nine boxes and back.
 * FormatBox and FormatAngle render the part's values, LeadingNumber reads a typed text, BoxStep
 * derives the increment for Up and Down, and ApplyBoxValue and ApplyMenuEntry write values into
 * the part. Every write except a layer change goes through the local setters, which call the
 * part's setter and then its change notifier with the replaced value, so listeners see a typed or
 * menu change as they would a drag. Layer writes go to SetZOrder only, and only when the part has
 * a parent.
 */
#include "ui/editors/HintAttributeBoxes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "model/Obj.h"

namespace {

constexpr double kPi = std::numbers::pi;
// Added before formatting, so that a value a hair under a rounding edge
// shows as the number the user typed.
constexpr double kFormatNudge = 1e-10;
// The layer index of "to the front": above any page's count, clamped there.
constexpr int kTopLayer = 32000;

// Formats one double with a printf pattern; snprintf cuts any longer output to fit the 64-byte
// buffer.
std::string Formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Layer and opacity boxes are right-aligned in four columns: 7 gives "   7".
std::string FormattedInt(int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%4d", value);
  return text;
}

// The page whose stacking order the layer box reads and writes; a part with no parent uses page 0.
int CurrentParentPage(const TObj& part) { return part.Parent ? part.Parent->CurPage : 0; }

// A change typed into a box reaches the part's listeners with the value it
// replaced, as a drag's would.
template <typename T>
void SetAndNotify(TObj& part, T old, T value, void (TObj::*set)(T),
                  void (TObj::*notify)(TObj*, std::optional<T>)) {
  (part.*set)(value);
  (part.*notify)(nullptr, old);
}

// part.X is evaluated as an argument before SetAndNotify runs the setter, so the notifier receives
// the position as it was.
void SetX(TObj& part, double x) { SetAndNotify(part, part.X, x, &TObj::SetX, &TObj::NotifyXChange); }
void SetY(TObj& part, double y) { SetAndNotify(part, part.Y, y, &TObj::SetY, &TObj::NotifyYChange); }
void SetAngle(TObj& part, double angle) {
  SetAndNotify(part, part.Angle, angle, &TObj::SetAngle, &TObj::NotifyAngleChange);
}
void SetAlpha(TObj& part, int alpha) {
  SetAndNotify(part, part.Alpha, alpha, &TObj::SetAlpha, &TObj::NotifyAlphaChange);
}
// The old scale comes from GetLocalScaleX rather than the ScaleX field that the boxes display.
void SetScaleX(TObj& part, double scale) {
  SetAndNotify(part, part.GetLocalScaleX(), scale, &TObj::SetScaleX, &TObj::NotifyScaleXChange);
}
void SetScaleY(TObj& part, double scale) {
  SetAndNotify(part, part.GetLocalScaleY(), scale, &TObj::SetScaleY, &TObj::NotifyScaleYChange);
}

// On a part without a parent a layer change is dropped, and no change notifier is called in either
// case.
void SetLayer(TObj& part, int page, int index) {
  if (part.Parent) part.SetZOrder(page, index, nullptr);
}

}  // namespace

// Angles larger than a full turn lose a decimal so that they fit the width-6 field. For example,
// 1.0 rad shows " 1.000", or "  57.3" in degrees, while 10.0 rad shows " 10.00", or "   573".
std::string FormatAngle(double angle, bool radianDisplay) {
  const bool large = std::fabs(angle) > 2 * kPi;
  if (radianDisplay) return Formatted(large ? "%6.2f" : "%6.3f", angle + kFormatNudge);
  return Formatted(large ? "%6.0f" : "%6.1f", angle * 180 * (1 / kPi) + kFormatNudge);
}

// Width and height show the displayed size, which is the internal size times the scale: width 40
// at ScaleX 1.5 shows "   60.0".
std::string FormatBox(const TObj& part, THintBox box, bool radianDisplay) {
  switch (box) {
    case THintBox::PosZ: return FormattedInt(part.GetZOrder(CurrentParentPage(part)));
    case THintBox::DrawRate: return FormattedInt(part.Alpha);
    case THintBox::Angle: return FormatAngle(part.Angle, radianDisplay);
    case THintBox::PosX: return Formatted("%7.1f", part.X + kFormatNudge);
    case THintBox::PosY: return Formatted("%7.1f", part.Y + kFormatNudge);
    case THintBox::Width: return Formatted("%7.1f", part.Width * part.ScaleX + kFormatNudge);
    case THintBox::Height: return Formatted("%7.1f", part.Height * part.ScaleY + kFormatNudge);
    case THintBox::MagX: return Formatted("%4.1f", part.ScaleX + kFormatNudge);
    case THintBox::MagY: return Formatted("%4.1f", part.ScaleY + kFormatNudge);
  }
  // Reached only for a value outside the enumeration.
  return {};
}

// Reads only as far as the number goes: "12.5px" gives 12.5, while "abc" or "-" gives 0. An
// overflowing text such as "1e999" makes strtod return infinity, which is turned into 0.
double LeadingNumber(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  // Only a decimal number counts: strtod would also read "inf", "nan" and
  // hexadecimal forms.
  const char* p = begin;
  if (*p == '+' || *p == '-') ++p;
  // A point counts as a start only when a digit follows it: ".5" passes, but "." alone does not.
  if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) return 0;
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  return std::isfinite(value) ? value : 0;
}

// The step follows the last decimal shown. "12.5" has one decimal, so the step is 0.1^0 = 1;
// "1.25" gives 0.1; text without a point steps by 1.
double BoxStep(THintBox box, const std::string& text, bool key, bool ctrl, bool shift) {
  double step = 1;
  if (const std::size_t point = text.find('.'); point != std::string::npos) {
    const auto decimals = static_cast<int>(text.size() - point - 1);
    step = std::pow(0.1, decimals - 1);
  }
  if (key && ctrl) step *= 0.1;
  // Ctrl's tenth is applied before this override, so for the scales it is lost, and only Shift
  // changes their 0.1 step (to 1).
  if (box == THintBox::MagX || box == THintBox::MagY) step = 0.1;
  if (key && shift) step *= 10;
  return step;
}

// Returns false without touching the part for NaN or infinite input, for a layer on a part without
// a parent, and for a size over a zero internal size.
bool ApplyBoxValue(TObj& part, THintBox box, double value, bool radianDisplay) {
  if (!std::isfinite(value)) return false;
  switch (box) {
    case THintBox::PosX: SetX(part, value); return true;
    case THintBox::PosY: SetY(part, value); return true;
    case THintBox::PosZ:
      if (!part.Parent) return false;
      // Rounds half up to the nearest layer index: 2.5 becomes 3, and -0.6 becomes -1.
      SetLayer(part, part.Parent->CurPage, static_cast<int>(std::floor(value + 0.5)));
      return true;
    case THintBox::Width:
      // An empty part has no scale that gives it a width.
      if (part.Width == 0) return false;
      // The typed display width is turned back into a scale: typing 80 for a part 40 wide sets
      // ScaleX to 2.
      SetScaleX(part, value / part.Width);
      return true;
    case THintBox::Height:
      if (part.Height == 0) return false;
      SetScaleY(part, value / part.Height);
      return true;
    // Opacity is clamped to 0..255 and then truncated toward zero, so 300 gives 255 and 12.9 gives
    // 12.
    case THintBox::DrawRate: SetAlpha(part, static_cast<int>(std::clamp(value, 0.0, 255.0))); return true;
    case THintBox::MagX: SetScaleX(part, value); return true;
    case THintBox::MagY: SetScaleY(part, value); return true;
    // Degrees are converted to radians before storing: 90 becomes π/2.
    case THintBox::Angle: SetAngle(part, radianDisplay ? value : value * kPi * (1.0 / 180)); return true;
  }
  return false;
}

// Each entry reads the current value before it sets the new one, so Double and Halve compound when
// used again. The layer entries use the parent's current page, which is read once before the
// switch.
void ApplyMenuEntry(TObj& part, THintMenuEntry entry) {
  using E = THintMenuEntry;
  const int page = CurrentParentPage(part);
  switch (entry) {
    case E::ToCentre: SetX(part, 0); SetY(part, 0); break;
    case E::ToCentreX: SetX(part, 0); break;
    case E::ToCentreY: SetY(part, 0); break;
    case E::SizeReset: SetScaleX(part, 1); SetScaleY(part, 1); break;
    case E::SizeDouble: SetScaleX(part, part.ScaleX * 2); SetScaleY(part, part.ScaleY * 2); break;
    case E::SizeHalve: SetScaleX(part, part.ScaleX * 0.5); SetScaleY(part, part.ScaleY * 0.5); break;
    case E::MagXReset: SetScaleX(part, 1); break;
    case E::MagXDouble: SetScaleX(part, part.ScaleX * 2); break;
    case E::MagXHalve: SetScaleX(part, part.ScaleX * 0.5); break;
    case E::MagXMirror: SetScaleX(part, -part.ScaleX); break;
    case E::MagXFromY: SetScaleX(part, part.ScaleY); break;
    case E::MagYReset: SetScaleY(part, 1); break;
    case E::MagYDouble: SetScaleY(part, part.ScaleY * 2); break;
    case E::MagYHalve: SetScaleY(part, part.ScaleY * 0.5); break;
    case E::MagYMirror: SetScaleY(part, -part.ScaleY); break;
    case E::MagYFromX: SetScaleY(part, part.ScaleX); break;
    case E::AngleReset: SetAngle(part, 0); break;
    // Left turns add and right turns subtract, in radians (π/12 is 15°). The angle is not wrapped,
    // so repeated turns can exceed a full turn and switch FormatAngle to its shorter formats.
    case E::TurnLeft15: SetAngle(part, part.Angle + kPi / 12); break;
    case E::TurnLeft45: SetAngle(part, part.Angle + kPi / 4); break;
    case E::TurnLeft90: SetAngle(part, part.Angle + kPi / 2); break;
    case E::TurnLeft180: SetAngle(part, part.Angle + kPi); break;
    case E::TurnLeft360: SetAngle(part, part.Angle + 2 * kPi); break;
    case E::TurnRight15: SetAngle(part, part.Angle - kPi / 12); break;
    case E::TurnRight45: SetAngle(part, part.Angle - kPi / 4); break;
    case E::TurnRight90: SetAngle(part, part.Angle - kPi / 2); break;
    case E::TurnRight180: SetAngle(part, part.Angle - kPi); break;
    case E::TurnRight360: SetAngle(part, part.Angle - 2 * kPi); break;
    case E::LayerTop: SetLayer(part, page, kTopLayer); break;
    case E::LayerBottom: SetLayer(part, page, 0); break;
    case E::LayerUp: SetLayer(part, page, part.GetZOrder(page) + 1); break;
    case E::LayerDown: SetLayer(part, page, part.GetZOrder(page) - 1); break;
    case E::LayerTopAllPages: SetLayer(part, 0x8000, kTopLayer); break;
    case E::LayerBottomAllPages: SetLayer(part, 0x8000, 0); break;
    case E::Opaque: SetAlpha(part, 255); break;
    case E::Opacity192: SetAlpha(part, 192); break;
    case E::Opacity128: SetAlpha(part, 128); break;
    case E::Opacity64: SetAlpha(part, 64); break;
    case E::Transparent: SetAlpha(part, 0); break;
    // The window carries these out itself.
    case E::SizeApply:
    case E::SizeAdjust:
    case E::DegreeDisplay:
    case E::RadianDisplay: break;
  }
}
