#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The switches of the command line that act on a board once it is loaded:
// "/L3-1,5" (the pages to keep, in order), "/H0" (shuffle the pages after
// the first n + 1), "/Pword" (the parameter text), "/R n" (page animation
// loops), "/S n" (speed, percent), "/V n" (volume), "/W n" (window
// placement). The argument follows the letter directly and runs to the next
// blank or control character; the letter may be lower case.

struct TPageSwitches {
  std::optional<int> Shuffle;
  std::optional<std::string> PageList;
  std::optional<std::string> Param;
  std::optional<int> Repeat;
  std::optional<int> Speed;   // 0 … 500
  std::optional<int> Volume;  // 0 … 100
  std::optional<int> Window;
};

// Scans the raw command line: quoted texts are skipped, and so is a word
// that names an existing file or folder (isPath), so that an absolute path
// is never taken for a switch. A switch starts with "/" at the start of the
// line or after a blank or control character.
TPageSwitches ScanPageSwitches(const std::string& commandLine, const std::function<bool(const std::string&)>& isPath);

// A decimal integer as the switches read it: an optional sign and the digits
// up to the first other character; no digit reads as 0. Clamped to int.
int SwitchNumber(const std::string& text);

// The pages of a page list ("3-1,5", "-2", "0,0"): numbers and ranges
// joined by ","; a range runs downwards when its first page is the higher,
// and an item starting with "-" starts at 0. Pages outside 0 … pageCount - 1
// are left out. At most maxPages pages are listed.
std::vector<int> ParsePageList(const std::string& text, int pageCount, std::size_t maxPages = 10000);
