#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the editors, the expression language and the
// journal. Texts are UTF-8; the rules act on ASCII characters only, so
// multi-byte characters always stay intact.

// Trims blanks and control characters at both ends and removes the trailing
// ASCII digits, so that a new number can be appended; "_" when nothing is left.
std::string StripTrailingDigits(const std::string& name);

// Backslash escapes for a text placed between double quotes: line feed,
// carriage return, tab, '"' and '\' get their letter escapes, the other
// characters below 32 become \xNN.
std::string EscapeText(const std::string& text);

// Sort comparison of two entries of a list: the one with fewer characters first,
// texts of equal length case-insensitively for ASCII letters. Negative, zero or
// positive. Indexes outside the list throw std::out_of_range.
int CompareByLengthThenText(const std::vector<std::string>& list, std::size_t index1, std::size_t index2);

// Equal texts when ASCII letters are compared without regard to case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// printf-style formatting into out.
void FormatAnsiText(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
