#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The file-list board's lists: one four-line entry per board or settings
// file (sort key, full path, the modification date as shown, the size), the
// cells and pages they fill, and the texts the tiles show.

// "yyyy/mm/dd hh:mm:ss\n<path>\n更新日時 yyyy年mm月dd日(weekday)H:mm:ss\n
// ﾌｧｲﾙｻｲｽﾞ #,##0 ﾊﾞｲﾄ\n"; a non-empty sortKey replaces the first line.
std::string MakeListEntry(const std::string& path, const std::tm& modified, std::uint64_t size,
                          const std::string& sortKey = {});

// The entries of the matching plain files of the folder (hidden ones, folders
// and anything else left out), sorted without regard to letter case. ext is
// ".tms" or ".jpeg" (letter case ignored). For ".tms" the standard settings
// file is left out and the two pinned settings files sort after every date.
std::vector<std::string> CollectListEntries(const std::string& folder, const std::string& ext);
// The boards the list shows: the JPEG boards of the data folder and of the
// folders of the day ("2026年03月05日(木)") in the save folder, where boards
// closed without a name are kept; sorted as above.
std::vector<std::string> CollectBoardEntries(const std::string& dataFolder, const std::string& saveFolder);
// Whether name is that of a folder of the day.
bool IsDayFolderName(const std::string& name);

// The settings file the list starts from and the folder its siblings are
// listed from.
std::string ListSettingsFile(const std::string& startSettings, const std::string& dataFolder);
std::string ListSettingsFolder(const std::string& settingsFile, const std::string& dataFolder);

// Cells: the four command tiles and up to four settings tiles a cell, then one
// board a cell; nine cells a page.
int SettingsCellCount(int settingsEntries);
int ListPageCount(int boardEntries, int settingsCells);
struct TCellPlace {
  int Page = 0;
  int Column = 0;
  int Row = 0;
};
TCellPlace CellPlace(int cell);

// The second line of a tile's text: the file's path; empty when the text has
// fewer than two line breaks.
std::string EntryPath(const std::string& text);
// The date label of a board tile: "3月05日(木)14:07".
std::string EntryShortDate(const std::string& entry);
// A label text shortened to fit: measure gives a text's width in pixels.
template <class Measure>
std::string ShortenLabel(const std::string& text, int limit, Measure measure);

// The rename answer made a file name: trimmed, the characters a file name may
// not hold removed from the end inwards, "_" when nothing is left.
std::string CleanFileName(const std::string& answer);
// folder + name + ext, or with "_0" … "_999" before ext while the name is
// taken; empty when all are.
std::string FreeFileName(const std::string& folder, const std::string& name, const std::string& ext);

// Which of the item menu's entries act on a tile (open, open in a new window,
// delete, rename, shortcut).
struct TTileMenuState {
  bool Open = false;
  bool OpenNewWindow = false;
  bool Delete = false;
  bool Rename = false;
  bool Shortcut = false;
};
TTileMenuState TileMenuState(bool isTile, int width, int height, const std::string& text, const std::string& name);

// Splits a UTF-8 text into its characters.
std::vector<std::string> Utf8Characters(const std::string& text);

template <class Measure>
std::string ShortenLabel(const std::string& text, int limit, Measure measure) {
  std::vector<std::string> kept = Utf8Characters(text);
  std::string shown = text;
  while (measure(shown) > limit && !kept.empty()) {
    if (measure(shown) > 3 * limit && kept.size() > 1)
      kept.resize(kept.size() - kept.size() / 2);
    else
      kept.pop_back();
    std::string joined;
    for (const std::string& c : kept) joined += c;
    shown = joined + "..";
  }
  return shown;
}
