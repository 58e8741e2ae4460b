#include "core/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "platform/ClockSource.h"
#include "support/FakeClock.h"

TEST(Clock, DifferencesWrapTheShortWayAcrossMidnight) {
  struct Case {
    int later, earlier, expected;
  } cases[] = {
      {100, 86399900, 200},        // across midnight
      {1000, 5000, -4000},         // other order: stays negative
      {86399999, 0, 86399999},     // a whole day forward is not wrapped
      {0, 43200001, 43199999},     // just beyond half a day back: wrapped
      {0, 43200000, -43200000},    // exactly half a day back: not wrapped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MillisecondsBetween(c.later, c.earlier), c.expected) << c.later << " - " << c.earlier;
  }
}

TEST(Clock, ReadsTheInstalledSource) {
  TFakeClock clock(86399000);
  EXPECT_EQ(MillisecondsOfDay(), 86399000);
  const int start = MillisecondsOfDay();
  clock.Advance(1500);
  EXPECT_EQ(MillisecondsOfDay(), 500);
  EXPECT_EQ(MillisecondsSince(start), 1500);
}

TEST(Clock, SystemClockIsWithinTheDay) {
  const int now = MillisecondsOfDay();
  EXPECT_GE(now, 0);
  EXPECT_LT(now, 86400000);
}

TEST(Clock, SystemClockFollowsTheLocalTimeAcrossASecond) {
  // The local-time conversion is kept for a second: every reading must still
  // fall between the local times read just before and just after it, also
  // once the second has changed.
  const auto secondOfDay = [] {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  };
  const int first = secondOfDay();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int before = first;
  while (before == first && std::chrono::steady_clock::now() < giveUp) {
    before = secondOfDay();
    const int reading = SystemMillisecondsOfDay() / 1000;
    const int after = secondOfDay();
    if (after < before) continue;  // midnight
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, after);
  }
}

TEST(Clock, SteadyClockCountsTheInstalledSourceAcrossMidnight) {
  TFakeClock clock(86390000);
  const std::int64_t start = SteadyMilliseconds();
  clock.Advance(20000);  // 00:00:10 the next day
  EXPECT_EQ(SteadyMilliseconds() - start, 20000);
  clock.Set(5000);  // set back a little: no new day
  EXPECT_EQ(SteadyMilliseconds() - start, 15000);
  clock.Advance(86400000 - 10000);  // 23:59:55
  EXPECT_EQ(SteadyMilliseconds() - start, 86400000 + 5000);
  clock.Advance(10000);  // 00:00:05 of the day after
  EXPECT_EQ(SteadyMilliseconds() - start, 86400000 + 15000);
}

TEST(Clock, SystemSteadyClockNeverGoesBack) {
  std::int64_t last = SteadyMilliseconds();
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = SteadyMilliseconds();
    EXPECT_GE(now, last);
    last = now;
  }
}
