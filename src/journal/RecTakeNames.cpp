/*
 * Builds the texts a finished take is shown and saved under: the finishing panel's title from the
 * record clock and page count, the folder a record goes into (optionally a sub-folder named after
 * the start date and its weekday), and the file path from the board file's name and the start
 * time. Dates and times come from the caller's std::tm. The weekday is recomputed from the date,
 * so a stale tm_wday does not matter. The functions keep no state.
 */
#include "journal/RecTakeNames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Sunday first, as tm_wday counts.
constexpr std::array<const char*, 7> kWeekdays = {"日", "月", "火", "水", "木", "金", "土"};

std::string DateText(const std::tm& t) {
  char buffer[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  std::snprintf(buffer, sizeof buffer, "%04d年%02d月%02d日", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buffer;
}

// tm_wday as the calendar gives it for the date, whatever the caller left
// in the field.
int Weekday(const std::tm& start) {
  std::tm t = start;
  t.tm_isdst = -1;
  // mktime works on a copy so the caller's tm is left alone; tm_isdst -1 lets the library decide
  // daylight saving, and the clamp keeps the result a valid index into kWeekdays even if mktime
  // leaves the field untouched.
  std::mktime(&t);
  return std::clamp(t.tm_wday, 0, 6);
}

// Blanks and control characters off both ends.
std::string Trimmed(const std::string& text) {
  // Everything up to and including the space counts as blank; the unsigned cast keeps bytes of
  // multibyte characters (0x80 and up) from being taken as blanks.
  const auto blank = [](unsigned char c) { return c <= ' '; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && blank(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::string TakeFinishTitle(int recordClock, int pageCount) {
  // The clock is in hundredths of a second; 59 steps are added before truncating, and a clock of 0
  // or -1 still shows one second. Example: 7241 gives 7300, that is 73 seconds, so m 1 and s 13.
  const int t = std::max(recordClock + 59, 100);
  const int m = (t / 100) / 60;
  const int s = (t / 100) % 60;
  char length[64];
  if (m > 0)
    std::snprintf(length, sizeof length, "約 %d 分 %d 秒", m, s);
  else
    std::snprintf(length, sizeof length, "約 %d 秒", s);
  return "記録終了 - " + std::to_string(pageCount) + "ﾍﾟｰｼﾞ " + length;
}

std::string RecordFolderFor(const std::string& folder, bool dated, const std::tm& start) {
  if (!dated) return folder;
  // The sub-folder name is the date as year, month and day with the weekday in parentheses.
  return (fs::path(folder) / (DateText(start) + "(" + kWeekdays[static_cast<std::size_t>(Weekday(start))] + ")"))
      .string();
}

std::string RecordFilePath(const std::string& folder, const std::string& boardPath, const std::tm& start,
                           const std::string& extension) {
  // stem drops both the folder and the extension; an empty board path leaves the name starting
  // with "_".
  const std::string base = Trimmed(fs::path(boardPath).stem().string());
  char time[64];
  std::snprintf(time, sizeof time, "%02d時%02d分%02d秒", start.tm_hour, start.tm_min, start.tm_sec);
  return (fs::path(folder) / (base + "_" + DateText(start) + time + extension)).string();
}
