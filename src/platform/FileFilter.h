#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a file dialog's type list: what the list shows and the name
// patterns whose files the dialog lists while it is chosen.
struct TFileFilter {
  std::string description;
  std::vector<std::string> patterns;
  bool operator==(const TFileFilter&) const = default;
};

// The entries of a filter text "description|pattern;pattern|description|…",
// in order, so that a filter index n (from 1) names entry n - 1. Blanks around
// patterns are dropped, and so are empty patterns and a last description
// without a pattern field (a trailing "|"). "*.*" becomes "*": it lets every
// file through, also one without an extension.
std::vector<TFileFilter> ParseFileFilter(std::string_view text);

// The pattern matching letters of either case ("*.jpg" → "*.[jJ][pP][gG]"),
// as the file dialogs the filters were written for compare names; brackets
// stay plain characters.
std::string CaseFreePattern(std::string_view pattern);
