/*
 * Turns the speed choice into milliseconds per page and keeps one settings object for the process;
 * for example, choice 3 gives 5 pages a second, which is 200 ms.
 */
#include "media/capture/RecordingSettings.h"

#include <algorithm>
#include <cmath>

int TRecordingSettings::FrameInterval() const {
  constexpr int kLastSpeed = 7;
  const int i = std::clamp(speedChoice, 0, kLastSpeed);
  const int pagesPerSecond = i < 3 ? 20 - 5 * i : 8 - i;
  return static_cast<int>(std::trunc(1000.0 / pagesPerSecond + 0.5));
}

TRecordingSettings& RecScreenSettings() {
  static TRecordingSettings settings;
  return settings;
}
