#pragma once

#include <string>

// Whether another program could open a file now.
enum class TFileShare {
  Free,
  // An instance holds the file open as its board (its advisory lock).
  InUse,
  // The file cannot be opened for reading and writing.
  Unopenable,
};

// Opens the file for reading and writing without truncating it, tries the
// advisory lock that instances hold on the boards they have open, and closes
// it again; nothing in the file changes.
TFileShare CheckFileShare(const std::string& path);
