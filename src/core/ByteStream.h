#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A byte stream in memory with the typed little-endian readers and writers of
// a container stream: records are written and read through it where no
// container stream is at hand (single records, tests, fuzz targets).
// Reading past the end yields zeros and answers how many bytes were there.
class TByteStream {
 public:
  TByteStream() = default;
  explicit TByteStream(std::span<const std::uint8_t> bytes) : Bytes(bytes.begin(), bytes.end()) {}

  std::int32_t Size() const { return static_cast<std::int32_t>(Bytes.size()); }
  // Bytes left between the position and the end (0 past the end).
  std::int32_t Remaining() const { return Position < Size() ? Size() - Position : 0; }
  void Seek(std::int32_t position) { Position = position; }

  std::int32_t Read(void* buffer, std::int32_t count);
  void Write(const void* buffer, std::int32_t count);

  std::int32_t ReadChar(std::int8_t& value);
  void WriteChar(std::int8_t value);
  std::int32_t ReadInt(std::int32_t& value);
  void WriteInt(std::int32_t value);
  std::int32_t ReadDouble(double& value);
  void WriteDouble(double value);

  std::vector<std::uint8_t> Bytes;
  std::int32_t Position = 0;
};
