#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Writes bytes as the file at path without ever leaving it half written: the
// bytes go to a temp file beside it, which is flushed to disk and renamed over
// the target. On failure the old file (if any) is untouched and no temp file
// stays behind.
bool WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes);

// Reads a whole regular file of at most maxBytes; false when it is missing,
// unreadable or larger.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, int64_t maxBytes);

// True when something exists at path (a file, folder or other entry).
bool FileExists(const std::string& path);
