#pragma once

#include <array>
#include <cstdint>
#include <string>

// The layout of a stand-alone executable: a copy of the program, then a
// 64-byte marker block (the marker text, zeros up to 40 bytes, the 24 bytes
// of ExeState) that never straddles a 16 KB boundary, then a native container
// whose offsets count from the end of the marker block.

constexpr int kExeMarkerBlock = 64;
constexpr int kExeMarkerTextField = 40;

// The marker text (34 characters); its terminating zero is part of the match.
std::string ExeMarkerText();

// True when the four bytes are the ELF magic.
bool StartsAsElf(const void* first4);
// True when the file is a regular file that begins with the ELF magic.
bool IsElfFile(const std::string& path);
// The same of a file already open.
bool IsElfRegularFile(int handle);

// True for a program with a board appended: an ELF file holding the marker
// past the program's own bytes (ElfImageEnd).
bool CarriesAppendedBoard(const std::string& path);

// Where the program's own bytes end in an open 64-bit little-endian ELF file:
// the furthest of its header tables and of the contents of its segments and
// sections. A board appended to a program lies past it. 0 when the header
// cannot be read, uses extended numbering, or names bytes past the file.
long long ElfImageEnd(int handle, long long fileSize);

// Offset of the first marker in the open file at or after from, or -1.
long long FindExeMarker(int handle, long long fileSize, long long from = 0);

// The 24 bytes after the marker text at marker.
void ReadExeState(int handle, long long marker, std::array<std::uint8_t, 24>& state);
