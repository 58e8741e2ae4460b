#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A growable block of bytes with a position: the in-memory form of a
// container image handed between boards.
class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : Data(std::move(bytes)) {}

  std::size_t Size() const { return Data.size(); }
  std::size_t Position() const { return Pos; }
  void Seek(std::size_t position) { Pos = position; }
  // Writes at the position, growing the stream (with zeros over a gap).
  void Write(const void* source, std::size_t count);
  // Copies at most count bytes from the position; answers how many.
  std::size_t Read(void* destination, std::size_t count);
  void Clear() {
    Data.clear();
    Pos = 0;
  }
  std::span<const std::uint8_t> Bytes() const { return Data; }

 private:
  std::vector<std::uint8_t> Data;
  std::size_t Pos = 0;
};
