#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Readers of typed values from an open file descriptor. The handle -1 stands
// for "no file": it reads as zeros. Values are little-endian on disk.

// Reads count bytes (fewer at the end of the file); with handle -1 fills count
// zeros. Answers the number of bytes given.
int ReadFromHandleOrZero(int handle, void* buffer, int count);
// Each answers the bytes read; a short read leaves the missing bytes 0.
int ReadInt32FromHandle(int handle, int32_t& value);
int ReadFloatFromHandle(int handle, float& value);
int ReadDoubleFromHandle(int handle, double& value);
int ReadByteFromHandle(int handle, uint8_t& value);

// A text record: a 4-byte length, then the text. With bit 15 of the length set
// the text is UTF-16LE of (length & 0x7FFF) bytes; otherwise a length of 1 to
// 65536 gives that many Shift-JIS bytes, and any other length no text. The text
// comes back as UTF-8. Answers the text bytes used; a text that the file ends
// inside reads the rest of the file, gives an empty text and answers 0.
int ReadStringFromHandle(int handle, std::string& text);

// Copies the rest of a C stream to a file descriptor; false when reading or
// writing fails.
bool CopyCFileToHandle(std::FILE* file, int handle);

// Copies a file, reporting "ﾌｧｲﾙ複写中" through the progress window. The copy is
// written beside the target and renamed over it when complete, so a failure
// leaves any earlier target untouched and no partial file behind.
bool CopyFileWithProgress(const std::string& source, const std::string& target);

// Same path, or the same file reached by another path (device and inode).
bool IsSameFilePath(const std::string& path1, const std::string& path2);

// Removes the folder that holds the user's documents folder from the front of
// a path, so that paths shown to the user start below the home folder.
std::string StripUserFolderPrefix(const std::string& path);
