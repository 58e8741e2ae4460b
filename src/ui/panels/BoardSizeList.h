#pragma once

#include <optional>
#include <string>
#include <vector>

class TObj;

struct TBoardSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TBoardSize&) const = default;
};

// The board sizes offered for a new board and in the settings: each
// monitor's full screen, the sixteen presets, and last the custom entry,
// which repeats the current size.
std::vector<std::string> BoardSizeItems(const std::vector<TBoardSize>& monitors, TBoardSize current);
// The entry of the current size: the first whose width and height are the
// current ones, else the custom entry.
int SelectedBoardSizeItem(const std::vector<std::string>& items, TBoardSize current);
// An entry's size: the number at its start and the number after its first
// "x"; none when either is missing.
std::optional<TBoardSize> ParseBoardSize(const std::string& item);
// The custom entry chosen: the size dialog on the board part; when it is
// confirmed, the new text of the entry.
std::optional<std::string> AskCustomBoardSize(TObj* board);
