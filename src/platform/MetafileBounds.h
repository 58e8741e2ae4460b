#pragma once

#include <cstdint>
#include <span>

// The older metafile form as the SVG conversion hands it to its library,
// which trusts the sizes a file declares: before reading any record it
// allocates a buffer of the largest record the header names, and it decodes
// each bitmap into the size the bitmap's header names. On the conversion's
// own copy of the bytes, both are brought within what the file holds and
// the picture-size limit:
// - the header's largest record becomes the largest record the file holds;
// - a bitmap that would decode past the picture-size limit, or whose header
//   or palette lies outside its record, is left out: a drawing record
//   becomes one the library skips, and a pattern brush a hollow brush that
//   keeps its slot in the object table.
// False, the bytes untouched, when they hold no header of the form that
// these bounds can vouch for: the library is not to be given them.
bool BoundWindowsMetafile(std::span<std::uint8_t> bytes);
