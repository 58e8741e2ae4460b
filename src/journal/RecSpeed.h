#pragma once

#include <cstdint>
#include <string>

// The playing speed of a record part, in hundredths of a step per engine
// step, kept in the part's angle (radians): 0 plays at 100, positive angles
// slower, negative ones faster. Speeds are held to 0 .. kMaxRecordSpeed;
// angles below kStopAngleLimit (the editor stores speed 0 as -1e10) do not
// advance at all.
constexpr int kMaxRecordSpeed = 99999;
constexpr double kStopAngleLimit = -1e9;
constexpr double kStopAngle = -1e10;

int SpeedOfAngle(double angle);
double AngleOfSpeed(int speed);
// The speed as the editor's speed box shows it: "100:標準", "300:高速",
// "50:低速".
std::string SpeedText(int speed);
