/*
 * Builds the four-line text entries the file-list board shows for boards and settings files,
 * collects them from a folder or from the data folder and its folders of the day, and maps them
 * onto cells and pages. Entries are sorted as whole strings with letter case ignored, so the first
 * line decides the order and the path breaks ties. That first line is a zero-padded date stamp or
 * a pinned key. EntryPath and EntryShortDate read fields back out of an entry's text, so they
 * depend on the layout MakeListEntry writes. The rest turns a rename answer into a free file name
 * and picks the item menu entries that apply to a tile.
 */
#include "documents/ListFiles.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Indexed by tm_wday, Sunday first; IsDayFolderName accepts the same seven marks.
constexpr const char* kWeekdays[7] = {"日", "月", "火", "水", "木", "金", "土"};
// Left out of the settings list; ListSettingsFile falls back to this name in the data folder's
// settings folder.
constexpr char kStandardSettings[] = "標準設定.tms";
// Two settings files that stay first among the settings tiles.
constexpr char kHintSettings[] = "ヒント表示あり.tms";
constexpr char kSimpleSettings[] = "簡単操作モード 道具の自動切替なし.tms";

// Puts a comma wherever a multiple of three digits remains to the right: 1234567 gets commas
// before index 1 and 4, giving 1,234,567; values under 1000 come back unchanged.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Both compare through strcasecmp, so names match and entries sort with letter case ignored;
// LessIgnoringCase is the order every collected list ends in.
bool SameIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool LessIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// Strips bytes up to the space character, control characters included, from both ends; the bytes
// of multibyte UTF-8 characters lie above that and stay.
std::string Trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return text.substr(a, b - a);
}

// The error_code overloads make a path that cannot be checked read as absent instead of throwing;
// an empty path is absent too.
bool Exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// The text before the last '/', or empty when there is none, so a bare file name has no folder and
// IsFolder then says false.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Every field of the key is zero-padded to a fixed width, so comparing keys as text orders entries
// by modification time for four-digit years; the shown date does not pad the hour.
std::string MakeListEntry(const std::string& path, const std::tm& t, std::uint64_t size, const std::string& sortKey) {
  char key[64], date[128];
  std::snprintf(key, sizeof key, "%04d/%02d/%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  // The weekday index is brought into 0 to 6 even for a negative tm_wday: -1 becomes ((-1 % 7) +
  // 7) % 7 = 6.
  std::snprintf(date, sizeof date, "%04d年%02d月%02d日(%s)%d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                kWeekdays[((t.tm_wday % 7) + 7) % 7], t.tm_hour, t.tm_min, t.tm_sec);
  return (sortKey.empty() ? std::string(key) : sortKey) + "\n" + path + "\n更新日時 " + date + "\nﾌｧｲﾙｻｲｽﾞ " +
         Grouped(size) + " ﾊﾞｲﾄ\n";
}

std::vector<std::string> CollectListEntries(const std::string& folder, const std::string& ext) {
  std::vector<std::string> entries;
  const bool settings = SameIgnoringCase(ext, ".tms");
  std::error_code error;
  // Only the folder's direct entries are read; an error opening or advancing the iterator ends the
  // loop, and what was gathered so far is still sorted and returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names starting with a dot are hidden files and are never listed.
    if (name.empty() || name[0] == '.') continue;
    const std::string own = it->path().extension().string();
    // The extension is matched whole with case ignored, so for ".jpeg" a name ending in ".JPEG" is
    // listed but one ending in ".jpg" is not.
    if (!SameIgnoringCase(own, ext)) continue;
    if (settings && SameIgnoringCase(name, kStandardSettings)) continue;
    const std::string path = folder + "/" + name;
    // Links are followed, as the file manager shows them; what is no plain
    // file is left out.
    struct stat st {};
    // A file that cannot be stat'ed is skipped, just like a folder or a device.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::tm local{};
    const std::time_t when = st.st_mtime;
    // Both the sort key and the shown date use local time.
    localtime_r(&when, &local);
    std::string key;
    // These keys compare greater than any key with an ordinary four-digit year, so after the
    // ascending sort both files come after the dated ones, the hint file last.
    if (settings && SameIgnoringCase(name, kHintSettings)) key = "9999/12/31";
    if (settings && SameIgnoringCase(name, kSimpleSettings)) key = "9999/12/30";
    entries.push_back(MakeListEntry(path, local, static_cast<std::uint64_t>(st.st_size), key));
  }
  // Stable, so entries that are equal with case ignored keep the directory's order.
  std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
  return entries;
}

// Matches byte by byte against the UTF-8 marks, and the weekday with its closing bracket must end
// the name, so any trailing text fails. Digits are checked only as digits, never as a real month
// or day.
bool IsDayFolderName(const std::string& name) {
  // yyyy年mm月dd日(w): digits, the three marks, one weekday in brackets.
  static const std::string kYear = "年", kMonth = "月", kDay = "日";
  std::size_t at = 0;
  // Moves at past each digit it accepts; on a mismatch the caller returns at once, so the position
  // left behind is never used.
  const auto digits = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++at)
      if (at >= name.size() || name[at] < '0' || name[at] > '9') return false;
    return true;
  };
  const auto mark = [&](const std::string& text) {
    // at never passes the name's end here, since digits stops before reading past it and mark only
    // moves over what matched.
    if (name.compare(at, text.size(), text) != 0) return false;
    at += text.size();
    return true;
  };
  if (!digits(4) || !mark(kYear) || !digits(2) || !mark(kMonth) || !digits(2) || !mark(kDay) || !mark("(")) return false;
  for (const char* weekday : kWeekdays)
    if (name.compare(at, std::string::npos, std::string(weekday) + ")") == 0) return true;
  return false;
}

// Data folder entries come first and each day folder's entries are appended; the whole list is
// then sorted again, so boards from all folders interleave by date.
std::vector<std::string> CollectBoardEntries(const std::string& dataFolder, const std::string& saveFolder) {
  std::vector<std::string> entries = CollectListEntries(dataFolder, ".jpeg");
  std::error_code error;
  // Without a save folder, the list holds the data folder's boards alone.
  if (saveFolder.empty() || !fs::is_directory(saveFolder, error)) return entries;
  for (fs::directory_iterator it(saveFolder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    // Only direct subfolders named as days are entered; other entries of the save folder, boards
    // lying loose in it included, are not listed.
    if (!IsDayFolderName(name) || !it->is_directory(kind)) continue;
    std::vector<std::string> day = CollectListEntries(saveFolder + "/" + name, ".jpeg");
    entries.insert(entries.end(), std::make_move_iterator(day.begin()), std::make_move_iterator(day.end()));
  }
  std::stable_sort(entries.begin(), entries.end(), LessIgnoringCase);
  return entries;
}

// The standard settings path is returned whether or not that file exists.
std::string ListSettingsFile(const std::string& startSettings, const std::string& dataFolder) {
  if (Exists(startSettings)) return startSettings;
  return dataFolder + "/設定/" + kStandardSettings;
}

// Falls back from the settings file's own folder to the data folder's settings folder, and lastly
// to the data folder itself.
std::string ListSettingsFolder(const std::string& settingsFile, const std::string& dataFolder) {
  const std::string folder = FolderOf(settingsFile);
  if (IsFolder(folder)) return folder;
  if (IsFolder(dataFolder + "/設定")) return dataFolder + "/設定";
  return dataFolder;
}

// The four command tiles plus the settings entries, four tiles a cell, rounded up: (n + 4 + 3) /
// 4, so 5 entries take 3 cells and none still takes 1.
int SettingsCellCount(int settingsEntries) { return (std::max(0, settingsEntries) + 7) / 4; }

// All cells rounded up to nine a page: 20 boards after 3 settings cells make 23 cells, and (23 +
// 8) / 9 = 3 pages.
int ListPageCount(int boardEntries, int settingsCells) { return (std::max(0, boardEntries) + settingsCells + 8) / 9; }

// Fills each page row by row, three cells a row: cell 13 is page 1, column 1, row 1, the middle of
// the second page.
TCellPlace CellPlace(int cell) { return {cell / 9, cell % 3, (cell / 3) % 3}; }

// Returns the text between the first and second line breaks.
std::string EntryPath(const std::string& text) {
  const std::size_t first = text.find('\n');
  if (first == std::string::npos) return {};
  const std::size_t second = text.find('\n', first + 1);
  if (second == std::string::npos) return {};
  return text.substr(first + 1, second - first - 1);
}

// Takes the date field after its label up to the line end. It then drops the field's last three
// bytes (the colon and seconds), everything through the year mark, and one leading zero of the
// month.
std::string EntryShortDate(const std::string& entry) {
  static const std::string kLabel = "更新日時 ";
  const std::size_t at = entry.find(kLabel);
  if (at == std::string::npos) return {};
  std::size_t end = entry.find('\n', at);
  if (end == std::string::npos) end = entry.size();
  std::string date = entry.substr(at + kLabel.size(), end - at - kLabel.size());
  // A field shorter than three bytes becomes empty instead of underflowing the size.
  date.resize(date.size() >= 3 ? date.size() - 3 : 0);
  if (const std::size_t year = date.find("年"); year != std::string::npos) date.erase(0, year + std::string("年").size());
  if (!date.empty() && date[0] == '0') date.erase(0, 1);
  return Trim(date);
}

// The lead byte alone sets the length: 0xF0 and up takes 4 bytes, 0xE0 up 3, 0xC0 up 2, anything
// else 1. A sequence cut off at the end is clipped to the bytes left, so every byte lands in
// exactly one piece.
std::vector<std::string> Utf8Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string CleanFileName(const std::string& answer) {
  std::string name = Trim(answer);
  // The dot is refused too, so an extension typed into the answer loses its dot.
  static const std::string kRefused = ".?\"\\:*/<>|";
  // The last refused character goes, again and again, until none is left.
  for (std::size_t at = name.find_last_of(kRefused); at != std::string::npos; at = name.find_last_of(kRefused))
    name.erase(at, 1);
  // Trimmed again because removing characters can leave blanks at an end: " a ." becomes "a ." and
  // then "a ", and finally "a".
  name = Trim(name);
  return name.empty() ? "_" : name;
}

// folder is joined without a separator, so it must end with one. The plain name is tried first,
// then _0 up to _999; when _999 is taken too, the result is empty.
std::string FreeFileName(const std::string& folder, const std::string& name, const std::string& ext) {
  std::string candidate = folder + name + ext;
  for (int i = 0; Exists(candidate); ++i) {
    if (i > 999) return {};
    candidate = folder + name + "_" + std::to_string(i) + ext;
  }
  return candidate;
}

TTileMenuState TileMenuState(bool isTile, int width, int height, const std::string& text, const std::string& name) {
  TTileMenuState state;
  // Anything that is not a tile, and tiles of other sizes, get every entry off.
  if (!isTile) return state;
  std::string path;
  // A 255 by 195 tile is a board tile whose text is an entry, so its path is the entry's second
  // line.
  if (width == 255 && height == 195) {
    path = EntryPath(text);
  } else if (width == 255 && height == 48) {
    // The text of a 255 by 48 tile is taken as a path unless it holds '?'.
    if (text.find('?') == std::string::npos) path = text;
  } else {
    return state;
  }
  state.Open = state.OpenNewWindow = state.Shortcut = true;
  // rfind from 0 tests whether the name starts with 設定; such a tile with '?' in its text keeps
  // only Open.
  if (height == 48 && text.find('?') != std::string::npos && name.rfind("設定", 0) == 0)
    state.OpenNewWindow = state.Shortcut = false;
  // Delete and rename need a file to act on, so they follow whether a path was found.
  state.Delete = state.Rename = !path.empty();
  return state;
}
