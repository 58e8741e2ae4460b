#pragma once

#include <cstdint>
#include <string>

// The arithmetic the charts share with run-time input.

// Values beyond this size are held at it, so that ranges, sums and their
// differences stay finite.
inline constexpr double kLargestChartValue = 1e300;

// NaN reads as 0, infinities and huge values as the largest chart value.
double SaneValue(double v);
// A scale text is set when it is not blank.
bool ScaleTextSet(const std::string& text);
double ScaleTextValue(const std::string& text);
// The ticks an axis of that length holds at that font size: one per
// 3 x fontSize + 1 pixels, at least 1.
std::int64_t LabelSpacing(double length, double fontSize);
// The step keeping the first significant digit of s (37 gives 30, 0.37
// gives 0.3); 1 for 0 or a non-finite s.
double OneDigitStep(double s);
// The number format of scale labels with that step.
std::string AutoScaleFormat(double step);
// The unit of a value-per-pixel factor that drags round to: 1, 2 or 5 times
// a power of ten; 0 when f is 0 or not finite.
double NiceUnit(double f);
// v rounded to the nice unit of f (as it is when there is none).
double RoundToNiceUnit(double v, double f);
// A value limited for pixel arithmetic.
inline double PixelLimit(double v) { return v != v ? 0 : v < -100000 ? -100000 : v > 100000 ? 100000 : v; }
