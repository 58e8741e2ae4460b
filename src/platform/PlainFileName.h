#pragma once

#include <cstddef>
#include <string>

// The longest plain name in bytes: what a save adds to it (a time, a number,
// an extension) must still fit the 255 bytes a file name may have.
inline constexpr std::size_t kPlainFileNameBytes = 120;

// A name that came with a board or from another instance (a board's or a
// part's name), made fit to be one file name inside a folder chosen here:
// separators of either kind and the characters Windows refuses become "_",
// control characters (NUL among them) are dropped, blanks are trimmed and
// leading dots removed (so that no "." or ".." and no hidden file remains),
// and it is cut to kPlainFileNameBytes at a character's start. May be empty:
// the caller's time or number then names the file.
std::string PlainFileName(const std::string& name);
