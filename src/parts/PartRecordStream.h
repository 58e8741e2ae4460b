#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObj;

// The fixed-size records pen, paint and figure parts keep in their stream
// P + suffix (P the part's path).

// The stream's first size bytes; bytes beyond its end, or of a part without
// a container, read as 0.
std::vector<std::uint8_t> ReadPartRecord(const TObj& part, const std::string& suffix, std::size_t size);
// The whole stream; empty without a container. A stream longer than limit
// bytes gives only its first limit bytes, and longer tells so.
std::vector<std::uint8_t> ReadWholePartStream(const TObj& part, const std::string& suffix, std::size_t limit,
                                              bool* longer);
// Writes bytes as the stream's content: built in the file service's scratch
// container and copied over the part's stream only when they differ, so
// that an unchanged record leaves the board's stream untouched.
void WritePartRecord(const TObj& part, const std::string& suffix, const std::vector<std::uint8_t>& bytes);
