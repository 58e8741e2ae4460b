#include "platform/ClockSource.h"

#include <ctime>
#include <utility>

namespace {
constexpr std::int64_t kDay = 86400000;

TClockSource& CurrentSource() {
  static TClockSource source;
  return source;
}

// The installed source's last reading and the days counted across midnight.
struct TSourceDays {
  int Last = -1;
  std::int64_t Days = 0;
};
TSourceDays& SourceDays() {
  static TSourceDays days;
  return days;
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

std::int64_t ReadSteadyClock() {
  const TClockSource& source = CurrentSource();
  if (source) {
    const int now = source();
    TSourceDays& days = SourceDays();
    // Only a step back of more than half a day is midnight; a smaller one is
    // a clock set back.
    if (days.Last >= 0 && now < days.Last - kDay / 2) ++days.Days;
    days.Last = now;
    return days.Days * kDay + now;
  }
  // The coarse clock is read without a system call and is precise to a few
  // milliseconds, plenty for durations of seconds.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SetClockSource(TClockSource source) {
  CurrentSource() = std::move(source);
  SourceDays() = TSourceDays{};
}

std::tm LocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (CurrentSource()) {
    // The source's midnights move the date on, as the real clock's do.
    const std::int64_t steady = ReadSteadyClock();
    const int ms = static_cast<int>(steady % kDay);
    local.tm_mday += static_cast<int>(steady / kDay);
    local.tm_hour = ms / 3600000;
    local.tm_min = ms / 60000 % 60;
    local.tm_sec = ms / 1000 % 60;
    local.tm_isdst = -1;
    mktime(&local);
  }
  return local;
}
