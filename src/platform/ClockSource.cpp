#include "platform/ClockSource.h"

#include <ctime>
#include <utility>

namespace {
TClockSource& CurrentSource() {
  static TClockSource source;
  return source;
}
}  // namespace

int SystemMillisecondsOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Every statement run reads the clock, and the local-time conversion costs
  // far more than the reading: it is done once a second.
  thread_local time_t convertedSecond = -1;
  thread_local long secondOfDay = 0;
  if (now.tv_sec != convertedSecond) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    convertedSecond = now.tv_sec;
    secondOfDay = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
  }
  const long ms = secondOfDay * 1000L + now.tv_nsec / 1000000L;
  // A leap second (tm_sec 60) must not step past the last millisecond of the day.
  return ms > 86399999L ? 86399999 : static_cast<int>(ms);
}

int ReadClockSource() {
  const TClockSource& source = CurrentSource();
  return source ? source() : SystemMillisecondsOfDay();
}

void SetClockSource(TClockSource source) { CurrentSource() = std::move(source); }
