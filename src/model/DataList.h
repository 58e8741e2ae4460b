#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TObj;

// The texts that "@d" of a part stands for: the kind's own list (a table's
// cells) or else the part's data lines; either is made non-empty first.
std::vector<std::string>& DataListOf(TObj& part);

// The dimensions "@d" has when read or stored with that many subscripts: the
// kind's grid (columns, then rows, column-major) from two subscripts on,
// else one dimension of the list's length. Fills sizes and answers the count.
int DataListShape(TObj& part, int subscripts, std::array<std::int64_t, 4>& sizes);

// A statement changed "@d" (origin: the statements' own part): the kind
// reports the change as its own, or the part's event 14 fires.
void AnnounceDataList(TObj& part, TObj* origin);
