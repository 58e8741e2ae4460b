#pragma once

// What the board-file fuzz targets share: putting the fuzzed bytes in a file,
// using every stream of the board opened from it, and reading a stream whole.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/PFile.h"
#include "storage/VFile.h"

inline bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return written;
}

// The stream's bytes from its start.
inline std::vector<std::uint8_t> WholeStream(TVFile& stream) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// The stream of that name in the board holds the bytes, and only them.
inline void PutStream(TPFile& board, const std::string& name, const std::uint8_t* data, std::size_t size) {
  TVFile stream(&board, name);
  stream.Clear();
  if (size > 0) stream.Write(data, static_cast<std::int32_t>(size));
}

// Reads every stream whole and changes one byte in its middle.
inline void ReadAndChangeEveryStream(TPFile& board) {
  std::vector<std::string> names;
  for (const auto& [name, list] : board.Streams) names.push_back(name);
  std::vector<std::uint8_t> bytes;
  for (const std::string& name : names) {
    TVFile stream(&board, name);
    bytes.resize(static_cast<std::size_t>(stream.Size()));
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.Seek(static_cast<std::int32_t>(bytes.size() / 2));
    stream.Write("x", 1);
  }
}
