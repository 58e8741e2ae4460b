#pragma once

// A moment of the calendar as the C library's broken-down time holds it:
// the year in full, the month from 1 and the weekday from Sunday = 0.

#include <ctime>

inline std::tm Date(int year, int month, int day, int wday, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_wday = wday;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}
