#pragma once

#include <string>
#include <string_view>

// Numbers in the record text and in sharing lines. A written number reads
// back as the same double: the shortest form that does (C locale), with
// 1e999 for an infinity; NaN is written as 0, which no text could carry.
std::string JournalNumberText(double value);
// The leading number of a real constant token; beyond the range of double
// it is an infinity.
double ReadRealToken(std::string_view token);
// The leading decimal digits of an integer constant token; with basePrefix a
// 0 is read again as an unsigned number with its prefix ("0x1F" gives 31).
double ReadIntegerToken(std::string_view token, bool basePrefix);
