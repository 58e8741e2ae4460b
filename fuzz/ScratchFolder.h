#pragma once

// A private folder for the files of one fuzzing run, removed at exit.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct TScratchFolder {
  // The pattern ends in XXXXXX; Path stays empty when no folder could be made.
  explicit TScratchFolder(std::string pattern) {
    if (mkdtemp(pattern.data())) Path = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
  }
  std::string Path;
};
