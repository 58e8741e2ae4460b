#pragma once

// Scratch folders and files for tests, under $TMPDIR (else /tmp), removed
// when the object goes.

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// $TMPDIR, else /tmp.
std::string TempFolder();

// A private folder; it goes with all it holds, and a folder that cannot be
// removed fails the test.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string File(const std::string& name) const { return Path + "/" + name; }

  std::string Path;
};

// A file holding `content`, open with `flags` as Handle until it goes.
class TTempFile {
 public:
  explicit TTempFile(const std::vector<std::uint8_t>& content = {}, int flags = O_RDWR);
  ~TTempFile();
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;

  std::size_t Size() const;
  // The file's bytes as they are on disk now.
  std::vector<std::uint8_t> Bytes() const;

  std::string Path;
  int Handle = -1;
};
