/*
 * Turns a filter text into ordered description and pattern entries, and rewrites a pattern so its
 * letters match either case. ParseFileFilter splits on "|", takes the fields in pairs, then splits
 * each pattern field on ";" and trims every piece.
 */
#include "platform/FileFilter.h"

namespace {

// Empty pieces are kept, so "a||b" gives three; the views point into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<TFileFilter> ParseFileFilter(std::string_view text) {
  std::vector<TFileFilter> filters;
  if (text.empty()) return filters;
  const std::vector<std::string_view> fields = Split(text, '|');
  // Fields go in pairs; an unpaired last field is skipped, so "Images|*.png|All" yields one entry.
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    TFileFilter filter{std::string(fields[i]), {}};
    for (std::string_view pattern : Split(fields[i + 1], ';')) {
      pattern = Trimmed(pattern);
      if (pattern.empty()) continue;
      filter.patterns.emplace_back(pattern == "*.*" ? "*" : pattern);
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

std::string CaseFreePattern(std::string_view pattern) {
  std::string free;
  for (char c : pattern) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      // OR with 0x20 lowers an ASCII letter and clearing that bit raises it: 'G' gives "[gG]".
      const char lower = static_cast<char>(c | 0x20);
      free += {'[', lower, static_cast<char>(lower & ~0x20), ']'};
    } else if (c == '[' || c == ']') {
      // Brackets are plain characters in these patterns, not sets.
      free += {'[', c, ']'};
    } else {
      free += c;
    }
  }
  return free;
}
