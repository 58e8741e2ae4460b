#pragma once

#include <string>
#include <string_view>

// Small text rules of the table cells.

// Blanks and control characters off the end.
std::string_view TrimTrailingBlanks(std::string_view text);
// The decimal number the text starts with (leading blanks, sign, digits,
// point, exponent); 0 when it starts with none.
double LeadingDecimal(std::string_view text);
// Whether the whole text, blanks trimmed, reads as a finite number as a user
// types numbers (a single leading '+' allowed), and that number.
bool ReadsAsNumber(std::string_view text, double& value);
