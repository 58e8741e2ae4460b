#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian field-by-field writer and reader of the records that parts
// keep inside their part record (variables, equations). The reader never reads
// past its end: a read beyond it fails and leaves the reader failed.

class TRecordWriter {
 public:
  void U8(std::uint8_t value) { Bytes.push_back(value); }
  void I32(std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) Bytes.push_back(static_cast<std::uint8_t>(u >> shift));
  }
  void Double(double value) {
    std::uint64_t u;
    std::memcpy(&u, &value, sizeof u);
    for (int shift = 0; shift < 64; shift += 8) Bytes.push_back(static_cast<std::uint8_t>(u >> shift));
  }
  // String record: 32-bit byte length, then the UTF-8 bytes.
  void String(const std::string& text) {
    I32(static_cast<std::int32_t>(text.size()));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
  }

  std::vector<std::uint8_t> Bytes;
};

class TRecordReader {
 public:
  TRecordReader(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}

  bool U8(std::uint8_t& value) {
    if (!Take(1)) return false;
    value = Data[Pos - 1];
    return true;
  }
  bool I32(std::int32_t& value) {
    if (!Take(4)) return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(Data[Pos - 4 + i]) << (8 * i);
    value = static_cast<std::int32_t>(u);
    return true;
  }
  bool Double(double& value) {
    if (!Take(8)) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(Data[Pos - 8 + i]) << (8 * i);
    std::memcpy(&value, &u, sizeof value);
    return true;
  }
  bool String(std::string& text) {
    std::int32_t length = 0;
    if (!I32(length) || length < 0 || static_cast<std::size_t>(length) > Remaining()) return Fail();
    text.assign(reinterpret_cast<const char*>(Data + Pos), static_cast<std::size_t>(length));
    Pos += static_cast<std::size_t>(length);
    return true;
  }
  // Steps back over bytes just read (a count that turned out to be a string head).
  void Back(std::size_t count) { Pos = count > Pos ? 0 : Pos - count; }

  std::size_t Remaining() const { return Failed ? 0 : Size - Pos; }
  bool Ok() const { return !Failed; }
  bool Fail() {
    Failed = true;
    return false;
  }

 private:
  bool Take(std::size_t count) {
    if (Failed || count > Size - Pos) return Fail();
    Pos += count;
    return true;
  }

  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
  bool Failed = false;
};
