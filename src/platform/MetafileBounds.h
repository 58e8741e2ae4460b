#pragma once

#include <cstdint>
#include <span>

// Metafiles as the SVG conversion hands them to its libraries, which trust
// what a file declares. Each function works on the conversion's own copy of
// the bytes and answers false, the bytes untouched, when they hold no header
// of the form that it can vouch for: the library is not to be given them.

// The older form: before reading any record its library allocates a buffer
// of the largest record the header names, and it decodes each bitmap into
// the size the bitmap's header names. Both are brought within what the file
// holds and the picture-size limit:
// - the header's largest record becomes the largest record the file holds;
// - a bitmap that would decode past the picture-size limit, or whose header
//   or palette lies outside its record, is left out: a drawing record
//   becomes one the library skips, and a pattern brush a hollow brush that
//   keeps its slot in the object table.
bool BoundWindowsMetafile(std::span<std::uint8_t> bytes);

// The enhanced form: its library reads the header's description as strings
// up to their terminators wherever the header points, past the end of the
// bytes when they have none. The description plays no part in the drawing
// and is taken out.
bool BoundEnhancedMetafile(std::span<std::uint8_t> bytes);
