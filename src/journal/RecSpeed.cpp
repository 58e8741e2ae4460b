/*
 * Converts between a record part's angle and its playing speed, and names a speed for display.
 * AngleOfSpeed undoes SpeedOfAngle: angle π gives 50 and 50 gives π, while angle -π gives 200 and
 * 200 gives -π.
 */
#include "journal/RecSpeed.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int SpeedOfAngle(double angle) {
  if (std::isnan(angle) || angle < kStopAngleLimit) return 0;
  double speed = 100;
  if (angle > 0) {
    speed = std::floor(100 / (angle / std::numbers::pi + 1) + 0.5);
  } else if (angle < 0) {
    speed = std::floor((-angle / std::numbers::pi + 1) * 100 + 0.5);
  }
  return static_cast<int>(std::clamp(speed, 0.0, static_cast<double>(kMaxRecordSpeed)));
}

double AngleOfSpeed(int speed) {
  speed = std::clamp(speed, 0, kMaxRecordSpeed);
  if (speed == 0) return kStopAngle;
  if (speed >= 100) return -(speed - 100) * std::numbers::pi / 100;
  return (100.0 / speed - 1) * std::numbers::pi;
}

std::string SpeedText(int speed) {
  speed = std::clamp(speed, 0, kMaxRecordSpeed);
  return std::to_string(speed) + (speed == 100 ? ":標準" : speed > 100 ? ":高速" : ":低速");
}
