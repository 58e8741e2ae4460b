#pragma once

#include <cstddef>
#include <string_view>

// Line and column of a place in statement text, both from 1. Columns count
// characters, not bytes; a carriage return counts only when asked.
struct TTextPlace {
  int Line = 1;
  int Column = 1;
};

TTextPlace LineAndColumn(std::string_view text, std::size_t byteOffset, bool countCarriageReturns);

// Characters of UTF-8 text.
int CharacterCount(std::string_view text);
