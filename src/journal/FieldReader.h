#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"

// Little-endian fields of the journal's own records (record streams, bulk
// payloads), written and read back.

inline void AppendDouble(std::vector<std::uint8_t>& out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AppendLe64(out, bits);
}

inline void AppendString(std::vector<std::uint8_t>& out, const std::string& text) {
  AppendLe32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// Reads fields in order; every read checks the bytes left first, and once
// one fails every later one fails too.
class TFieldReader {
 public:
  explicit TFieldReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}
  bool Int(std::int32_t& value) {
    if (!Has(4)) return false;
    value = static_cast<std::int32_t>(GetLe32(Bytes.data() + Pos));
    Pos += 4;
    return true;
  }
  bool Double(double& value) {
    if (!Has(8)) return false;
    const std::uint64_t bits = GetLe64(Bytes.data() + Pos);
    std::memcpy(&value, &bits, sizeof value);
    Pos += 8;
    return true;
  }
  bool Byte(std::uint8_t& value) {
    if (!Has(1)) return false;
    value = Bytes[Pos++];
    return true;
  }
  bool String(std::string& text) {
    std::int32_t length = 0;
    if (!Int(length) || length < 0 || !Has(static_cast<std::size_t>(length))) return Fail();
    text.assign(reinterpret_cast<const char*>(Bytes.data() + Pos), static_cast<std::size_t>(length));
    Pos += static_cast<std::size_t>(length);
    return true;
  }
  bool Block(std::vector<std::uint8_t>& block, std::size_t size) {
    if (!Has(size)) return false;
    block.assign(Bytes.begin() + static_cast<std::ptrdiff_t>(Pos), Bytes.begin() + static_cast<std::ptrdiff_t>(Pos + size));
    Pos += size;
    return true;
  }
  bool Skip(std::size_t size) {
    if (!Has(size)) return false;
    Pos += size;
    return true;
  }
  // Whether count items of at least size bytes each can still follow.
  bool Fits(std::int64_t count, std::size_t size) {
    if (count < 0 || static_cast<std::uint64_t>(count) > (Bytes.size() - Pos) / size) return Fail();
    return true;
  }

 private:
  bool Has(std::size_t size) {
    if (Failed || size > Bytes.size() - Pos) return Fail();
    return true;
  }
  bool Fail() {
    Failed = true;
    return false;
  }
  std::span<const std::uint8_t> Bytes;
  std::size_t Pos = 0;
  bool Failed = false;
};
