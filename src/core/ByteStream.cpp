/*
 * Implements the in-memory stream: all reads and writes move one position, and multi-byte values
 * are always laid out little-endian, byte by byte, whatever the host's order. Reads past the end
 * fill with zeros but still advance, so a short record shows as a smaller returned count.
 */
#include "core/ByteStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The position always moves by the full count: with 3 bytes left, a 4-byte read copies 3, zeroes
// the 4th, returns 3, and leaves Remaining at 0.
std::int32_t TByteStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  const std::int32_t available = std::min(count, Remaining());
  auto* out = static_cast<std::uint8_t*>(buffer);
  if (available > 0) std::memcpy(out, Bytes.data() + Position, static_cast<std::size_t>(available));
  std::memset(out + available, 0, static_cast<std::size_t>(count - available));
  Position += count;
  return available;
}

// A write past the end grows the vector first, zero-filling any gap: size 2, position 5, writing 4
// bytes gives size 9.
void TByteStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0 || Position < 0) return;
  const std::size_t end = static_cast<std::size_t>(Position) + static_cast<std::size_t>(count);
  if (Bytes.size() < end) Bytes.resize(end);
  std::memcpy(Bytes.data() + Position, buffer, static_cast<std::size_t>(count));
  Position += count;
}

std::int32_t TByteStream::ReadChar(std::int8_t& value) { return Read(&value, 1); }

void TByteStream::WriteChar(std::int8_t value) { Write(&value, 1); }

std::int32_t TByteStream::ReadInt(std::int32_t& value) {
  std::uint8_t b[4];
  const std::int32_t got = Read(b, 4);
  value = static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                    std::uint32_t{b[3]} << 24);
  return got;
}

void TByteStream::WriteInt(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  Write(b, 4);
}

std::int32_t TByteStream::ReadDouble(double& value) {
  std::uint8_t b[8];
  const std::int32_t got = Read(b, 8);
  std::uint64_t bits = 0;
  // Going from the last byte to the first makes b[0] the lowest byte, matching WriteDouble.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  value = std::bit_cast<double>(bits);
  return got;
}

void TByteStream::WriteDouble(double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  std::uint8_t b[8];
  for (auto& byte : b) {
    byte = static_cast<std::uint8_t>(bits);
    bits >>= 8;
  }
  Write(b, 8);
}
