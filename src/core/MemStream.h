#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A byte stream held in memory with the typed reads and writes of a board
// stream (TVFile): little-endian values, doubles as 64-bit IEEE 754, texts as
// string records. Reading past the end yields zero bytes, as on a board
// stream; writing past the end fills the gap with zeros.
class TMemStream {
 public:
  TMemStream() = default;
  explicit TMemStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  int32_t Position = 0;

  int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }
  void Seek(int32_t position) { Position = position; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Both advance Position by count; Read answers count.
  int Read(void* buffer, int32_t count);
  void Write(const void* buffer, int32_t count);

  int ReadBool(bool& value);
  int ReadInt(int32_t& value);
  int ReadLong(int32_t& value);
  int ReadDouble(double& value);
  void WriteBool(bool value);
  void WriteInt(int32_t value);
  void WriteLong(int32_t value);
  void WriteDouble(double value);

  // String record: int32 length word, then the text. Texts are written as
  // UTF-8; UTF-16 records are read into UTF-8, and a record this stream
  // cannot read gives an empty text.
  std::string ReadString();
  void WriteString(const std::string& text);

 private:
  // Bytes available from Position, at most count.
  int32_t Available(int32_t count) const;
  void Advance(int64_t count);

  std::vector<uint8_t> bytes_;
};
