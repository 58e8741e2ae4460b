#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TObj;
class TWatchList;

// Tags of the message and variable list's lines: the low 16 bits the index
// of the variable-list entry (0xFF00 + id for an attribute others read).
constexpr std::uint32_t kLineNotWatched = 0x10000;
constexpr std::uint32_t kLineWatched = 0x20000;
constexpr std::uint32_t kLineAssigned = 0x40000;
constexpr std::uint32_t kLineAttribute = 0xFF00;

// The list under the statement memo: the board's compile messages under a
// header that counts them, then the part's variables and the attributes
// others read of it, sorted, then the conditions of its if statements. A
// watched value's line starts with "?".
std::vector<std::pair<std::string, std::uint32_t>> BuildMessageLines(TObj& part, const TWatchList& watches);

// The part a variable, attribute or if line of the part's list is about: the
// owner of a plain variable, the part an attribute entry names, the part
// itself for an attribute others read; none for the other lines.
TObj* LineSubjectPart(TObj& part, std::uint32_t tag);

// The header of a board without compile messages.
inline constexpr const char* kNoErrorsLine = "--文法エラーはありません -- (Ctrl+Enterで構築と実行)";
