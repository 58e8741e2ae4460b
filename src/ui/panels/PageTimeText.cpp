/*
 * Converts animation page times between milliseconds, display text and positions of the time
 * scroll bars. PageTimeText formats a time, ReadPageTime and ReadWaitTime parse typed text, and
 * PageTimeAtScroll and ScrollForPageTime map between scroll positions and milliseconds through
 * matching bands. The bands grow coarser as times get longer, and the last position means stop.
 */
#include "ui/panels/PageTimeText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// PageTimeAtScroll answers this past position 233, which is kStopPosition.
constexpr int kStopTime = -1000;

// The leading number of text; 0 when it has none.
double LeadingNumber(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  // strtod skips leading blanks and reads as far as a number goes, so "1.5s" gives 1.5. Text with
  // no number leaves end at start and gives 0, and so does infinity or NaN.
  return end == start || !std::isfinite(value) ? 0.0 : value;
}

// Truncating and clamping to ±2e9 keeps the value inside int before the cast.
int ClampedMs(double ms) { return static_cast<int>(std::clamp(std::trunc(ms), -2e9, 2e9)); }

}  // namespace

std::string PageTimeText(int ms, bool inEdit) {
  if (ms < 0) return inEdit ? "-1:停止" : " -1:停止";
  char text[32];
  if (ms >= 60000) {
    // Rounded to hundredths first, so that 59.996 s carries into the next
    // second instead of reading ".00" of the same one.
    const long long hundredths = (static_cast<long long>(ms) + 5) / 10;
    std::snprintf(text, sizeof text, "%2lld'%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
  } else {
    // Below a minute, seconds are shown with three decimals in eight columns: 950 ms gives "
    // 0.950".
    std::snprintf(text, sizeof text, "%8.3f", ms / 1000.0);
  }
  return text;
}

int ReadPageTime(const std::string& text) {
  const std::size_t mark = text.find('\'');
  // Adding 0.5 rounds positive seconds to the nearest millisecond: "1.2345" gives 1235.
  if (mark == std::string::npos) return ClampedMs(LeadingNumber(text) * 1000 + 0.5);
  // Minutes count only as whole numbers. "1'15.5" gives 1 × 60000 + 15500 = 75500.
  const double minutes = std::trunc(LeadingNumber(text.substr(0, mark)));
  const double seconds = LeadingNumber(text.substr(mark + 1));
  return ClampedMs(std::trunc(seconds * 1000 + 0.5) + minutes * 60000);
}

int ReadWaitTime(const std::string& text) {
  const double seconds = std::clamp(LeadingNumber(text), 0.0, 60.0);
  // "2.5" gives 2500, "-3" gives 0 and "90" gives 60000.
  return static_cast<int>(std::floor(seconds * 1000 + 0.5));
}

// Each band starts where the one before ends: position 19 gives 190 and 20 gives 200, 35 gives 950
// and 36 gives 1000, 125 gives 9900 and 126 gives 10000, 175 gives 175000 and 176 gives 180000.
// Position 233 gives 3600000. Negative positions give 0.
int PageTimeAtScroll(int p) {
  if (p <= 19) return std::max(p, 0) * 10;
  if (p <= 35) return p * 50 - 800;
  if (p <= 125) return p * 100 - 2600;
  if (p <= 145) return p * 1000 - 116000;
  if (p <= 175) return p * 5000 - 700000;
  if (p <= 233) return p * 60000 - 10380000;
  return kStopTime;
}

int ScrollForPageTime(int t) {
  if (t < 0) return kStopPosition;
  // This is the inverse of PageTimeAtScroll, rounded to the nearest position: 950 gives 35.5,
  // which truncates to 35, and 1000 gives 36.
  if (t < 200) return static_cast<int>(t * 0.1 + 0.5);
  if (t < 1000) return static_cast<int>((t - 200) * 0.02 + 20.5);
  if (t <= 9999) return static_cast<int>((t - 1000) * 0.01 + 36.5);
  if (t <= 29999) return static_cast<int>((t - 10000) * 0.001 + 126.5);
  if (t <= 179999) return static_cast<int>((t - 30000) * 0.0002 + 146.5);
  // Long times are capped at 233, so no positive time lands on the stop position. 3600000 gives
  // 233, and so does anything above it.
  return std::min(static_cast<int>((t - 180000) / 60000.0 + 176.5), kStopPosition - 1);
}
