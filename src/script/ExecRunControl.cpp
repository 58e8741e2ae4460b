#include <algorithm>
#include <chrono>

#include "script/Builtins.h"

namespace {

using namespace std::chrono;

// Day numbers count from 31 December 1899; the dates stay within the years
// 1 to 9999.
constexpr sys_days kDayZero = sys_days{1899y / December / 31};
constexpr sys_days kFirstDay = sys_days{year{1} / January / 1};
constexpr sys_days kLastDay = sys_days{year{9999} / December / 31};

}  // namespace

std::int32_t DayNumberOfDate(double date) {
  const std::int32_t a = TruncateToInt32(date);
  const int y = a < 0 ? 0 : a / 10000;
  const int m = std::clamp(a / 100 % 100, 1, 12);
  const int d = std::clamp(a % 100, 1, 31);
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (y < 1 || y > 9999 || !ymd.ok()) return 0;
  return static_cast<std::int32_t>((sys_days{ymd} - kDayZero).count());
}

std::int32_t DateOfDayNumber(double days) {
  const sys_days when = kDayZero + std::chrono::days{TruncateToInt32(days)};
  if (when < kFirstDay || when > kLastDay) return 0;
  const year_month_day ymd{when};
  return static_cast<int>(ymd.year()) * 10000 + static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
         static_cast<int>(static_cast<unsigned>(ymd.day()));
}
