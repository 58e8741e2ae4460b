// The playing speed of record parts and the angle that keeps it.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "journal/RecSpeed.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Positive angles divide the speed (π gives 100/2 = 50, 2π gives 33) and negative ones add to it
// (−π gives 200); the far negative cases expect the 99999 cap, while −1e12, ±1e300 and NaN expect
// 0.
TEST(RecSpeed, AnglesGiveSpeeds) {
  const struct {
    double Angle;
    int Speed;
  } cases[] = {
      {0, 100},         {kPi, 50},          {kPi / 2, 67},      {2 * kPi, 33},      {-kPi, 200},
      {-kPi / 2, 150},  {-2 * kPi, 300},    {kStopAngle, 0},    {-1e9, 99999},      {-1e6, 99999},
      {-1e12, 0},       {1e300, 0},         {-1e300, 0},        {std::nan(""), 0},  {-3141.5926, 99999},
  };
  for (const auto& c : cases) EXPECT_EQ(SpeedOfAngle(c.Angle), c.Speed) << c.Angle;
}

TEST(RecSpeed, SpeedsGiveAnglesAndTexts) {
  const struct {
    int Speed;
    double Angle;
    const char* Text;
  } cases[] = {
      {300, -2 * kPi, "300:高速"}, {50, kPi, "50:低速"},          {100, 0, "100:標準"},
      {0, kStopAngle, "0:低速"},   {150000, -99899 * kPi / 100, "99999:高速"}, {-5, kStopAngle, "0:低速"},
  };
  for (const auto& c : cases) {
    // Out-of-range speeds clamp first: 150000 becomes 99999, whose angle is −(99999 − 100)/100·π,
    // and −5 becomes the stop angle.
    EXPECT_DOUBLE_EQ(AngleOfSpeed(c.Speed), c.Angle) << c.Speed;
    EXPECT_EQ(SpeedText(c.Speed), c.Text);
  }
}

// Every speed the editor can store comes back from its angle.
TEST(RecSpeed, AngleRoundTrip) {
  // Steps by 997 above 300 may pass over the maximum, so the next line checks it on its own.
  for (int speed = 0; speed <= kMaxRecordSpeed; speed += speed < 300 ? 1 : 997)
    EXPECT_EQ(SpeedOfAngle(AngleOfSpeed(speed)), speed) << speed;
  EXPECT_EQ(SpeedOfAngle(AngleOfSpeed(kMaxRecordSpeed)), kMaxRecordSpeed);
}

}  // namespace
