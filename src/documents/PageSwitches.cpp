/*
 * Reads the board switches out of the raw command line and turns a page-list argument into page
 * numbers. ScanPageSwitches walks the line once and stores each switch it knows in its optional
 * field. A later switch with the same letter therefore replaces an earlier one, and unknown
 * letters are ignored. SwitchNumber is the lenient number reader behind every numeric switch and
 * every page of ParsePageList.
 */
#include "documents/PageSwitches.h"

#include <algorithm>
#include <climits>

namespace {

// Bytes from 0x80 up, as in UTF-8 text, are not blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

// Reads digits after an optional sign and stops at the first other character: "12ab" gives 12,
// while "" and "-" give 0.
int SwitchNumber(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The value stops growing at INT_MAX + 1, so a long digit run cannot overflow and its negative
    // still reaches INT_MIN exactly: "-2147483648" gives INT_MIN, "99999999999" gives INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

TPageSwitches ScanPageSwitches(const std::string& w, const std::function<bool(const std::string&)>& isPath) {
  TPageSwitches found;
  std::size_t i = 0;
  while (i < w.size()) {
    if (w[i] == '"') {
      const std::size_t close = w.find('"', i + 1);
      // An unclosed quote hides the rest of the line.
      i = close == std::string::npos ? w.size() : close + 1;
      continue;
    }
    // A slash inside a word, or right after a closing quote, does not start a switch.
    const bool wordStart = i == 0 || IsBlank(w[i - 1]);
    if (w[i] != '/' || !wordStart) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < w.size() && !IsBlank(w[end])) ++end;
    const std::string word = w.substr(i, end - i);
    // A file or folder named here is a document, not a switch.
    if (isPath && isPath(word)) {
      i = end;
      continue;
    }
    // A lone "/" carries no letter and is passed over.
    if (word.size() < 2) {
      i = end;
      continue;
    }
    char letter = word[1];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const std::string argument = word.substr(2);
    switch (letter) {
      case 'H': found.Shuffle = SwitchNumber(argument); break;
      case 'L': found.PageList = argument; break;
      case 'P': found.Param = argument; break;
      case 'R': found.Repeat = SwitchNumber(argument); break;
      // Out-of-range speed and volume are pulled to the nearest bound: /S900 gives 500.
      case 'S': found.Speed = std::clamp(SwitchNumber(argument), 0, 500); break;
      case 'V': found.Volume = std::clamp(SwitchNumber(argument), 0, 100); break;
      case 'W': found.Window = SwitchNumber(argument); break;
      default: break;
    }
    i = end;
  }
  return found;
}

std::vector<int> ParsePageList(const std::string& text, int pageCount, std::size_t maxPages) {
  std::vector<int> pages;
  std::size_t start = 0;
  // start runs one past the text, so the last item is still read even when empty; after it, start
  // passes the end and the loop stops.
  while (start <= text.size() && pages.size() < maxPages) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string item = text.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) continue;
    const std::size_t dash = item.find('-');
    int from = 0, to = 0;
    if (dash == std::string::npos) {
      from = to = SwitchNumber(item);
    } else {
      from = dash == 0 ? 0 : SwitchNumber(item.substr(0, dash));
      to = SwitchNumber(item.substr(dash + 1));
    }
    if (pageCount <= 0) continue;
    // Only the pages the board has: a range is walked where it meets them.
    const int step = from <= to ? 1 : -1;
    const int last = pageCount - 1;
    int first = from, stop = to;
    if (step > 0) {
      if (stop < 0 || first > last) continue;
      first = std::max(first, 0);
      stop = std::min(stop, last);
    } else {
      // A downward range lying wholly below 0 or above the last page is dropped; otherwise it is
      // clipped: with 4 pages, "6-2" gives 3, 2.
      if (first < 0 || stop > last) continue;
      first = std::min(first, last);
      stop = std::max(stop, 0);
    }
    for (int p = first;; p += step) {
      if (pages.size() >= maxPages) break;
      pages.push_back(p);
      if (p == stop) break;
    }
  }
  return pages;
}
