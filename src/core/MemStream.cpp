/*
 * Provides an in-memory byte stream whose signed 32-bit position may lie before or beyond the
 * stored bytes. Reads there yield zero bytes, writes past the end grow the bytes with zero fill,
 * and moves saturate at the int32 limits. Typed fields are little-endian. A string is a length
 * word whose value and high bits choose UTF-8 bytes, UTF-16 bytes turned into UTF-8, or bytes
 * passed over.
 */
#include "core/MemStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Standard UTF-8 encoding by code point range: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 little-endian to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<uint8_t>& bytes) {
  std::string out;
  const size_t units = bytes.size() / 2;
  const auto unit = [&](size_t i) -> char32_t { return bytes[2 * i] | (bytes[2 * i + 1] << 8); };
  for (size_t i = 0; i < units; ++i) {
    char32_t code = unit(i);
    // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return out;
}

template <class T>
T FromLittleEndian(const uint8_t* bytes) {
  // T must be 4 or 8 bytes wide, so that bit_cast has a same-sized source.
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  if constexpr (sizeof(T) == 8)
    return std::bit_cast<T>(value);
  else
    return std::bit_cast<T>(static_cast<uint32_t>(value));
}

template <class T>
void ToLittleEndian(T value, uint8_t* bytes) {
  uint64_t bits;
  if constexpr (sizeof(T) == 8)
    bits = std::bit_cast<uint64_t>(value);
  else
    bits = std::bit_cast<uint32_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

void TMemStream::Advance(int64_t count) {
  // The position saturates rather than wrapping on a long move.
  Position = static_cast<int32_t>(std::clamp<int64_t>(Position + count, INT32_MIN, INT32_MAX));
}

int TMemStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // The buffer is zero-filled first, so bytes outside the stream read as 0, and the full count is
  // returned regardless.
  std::memset(out, 0, static_cast<size_t>(count));
  // Only the part of [Position, Position + count) that lies in the bytes is copied.
  const int64_t start = std::max<int64_t>(Position, 0);
  // With position -2, count 4 and 10 bytes, start is 0 and end is 2, so 2 bytes are copied to out
  // + 2.
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(Position) + count, bytes_.size());
  if (start < end) std::memcpy(out + (start - Position), bytes_.data() + start, static_cast<size_t>(end - start));
  Advance(count);
  return count;
}

void TMemStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return;
  const auto* in = static_cast<const uint8_t*>(buffer);
  // Bytes that would land before the start of the stream are dropped.
  const int64_t skip = Position < 0 ? std::min<int64_t>(-static_cast<int64_t>(Position), count) : 0;
  const int64_t start = static_cast<int64_t>(Position) + skip;
  const int64_t end = static_cast<int64_t>(Position) + count;
  if (start < end) {
    // Writing beyond the end zero-fills any gap before the new bytes.
    if (static_cast<uint64_t>(end) > bytes_.size()) bytes_.resize(static_cast<size_t>(end), 0);
    std::memcpy(bytes_.data() + start, in + skip, static_cast<size_t>(end - start));
  }
  Advance(count);
}

int TMemStream::ReadBool(bool& value) {
  uint8_t byte = 0;
  const int got = Read(&byte, 1);
  value = byte != 0;
  return got;
}

int TMemStream::ReadInt(int32_t& value) {
  uint8_t bytes[4];
  const int got = Read(bytes, 4);
  value = FromLittleEndian<int32_t>(bytes);
  return got;
}

// Long fields are 32 bits, exactly as int fields.
int TMemStream::ReadLong(int32_t& value) { return ReadInt(value); }

int TMemStream::ReadDouble(double& value) {
  uint8_t bytes[8];
  const int got = Read(bytes, 8);
  value = FromLittleEndian<double>(bytes);
  return got;
}

void TMemStream::WriteBool(bool value) {
  const uint8_t byte = value ? 1 : 0;
  Write(&byte, 1);
}

void TMemStream::WriteInt(int32_t value) {
  uint8_t bytes[4];
  ToLittleEndian(value, bytes);
  Write(bytes, 4);
}

void TMemStream::WriteLong(int32_t value) { WriteInt(value); }

void TMemStream::WriteDouble(double value) {
  uint8_t bytes[8];
  ToLittleEndian(value, bytes);
  Write(bytes, 8);
}

int32_t TMemStream::Available(int32_t count) const {
  if (Position < 0 || static_cast<size_t>(Position) >= bytes_.size()) return 0;
  // The count is capped by the bytes left after the position; a position outside the bytes gives
  // 0.
  return static_cast<int32_t>(std::min<size_t>(count, bytes_.size() - Position));
}

std::string TMemStream::ReadString() {
  int32_t length = 0;
  ReadInt(length);
  const uint32_t word = static_cast<uint32_t>(length);
  // The low 28 bits give the byte count of the non-UTF-8 forms.
  const int32_t count = static_cast<int32_t>(word & 0x0FFFFFFF);
  enum { kUtf8, kUtf16, kSkipped } form;
  if (length == 0) return {};
  // A positive length below 2^24 counts UTF-8 bytes. A larger length with bit 30 set, such as
  // 0x40000006, falls through to UTF-16 with 6 bytes, which is 3 units.
  if (length > 0 && length <= 16777215) {
    form = kUtf8;
  } else if ((word & 0x40000000) && count >= 1 && count < 1048576) {
    form = kUtf16;
  } else if (length < 0 && count >= 1 && count < 1048576) {
    // The old scrambled single-byte form: its bytes are passed over.
    form = kSkipped;
  } else {
    return {};
  }
  const int32_t wanted = form == kUtf8 ? length : count;
  // Only bytes that are really there are copied: a length word from damaged
  // input never makes a large allocation.
  std::vector<uint8_t> bytes(static_cast<size_t>(Available(wanted)));
  if (!bytes.empty()) std::memcpy(bytes.data(), bytes_.data() + Position, bytes.size());
  // The position moves by the declared length even when fewer bytes were there.
  Advance(wanted);
  if (form == kUtf8) return std::string(bytes.begin(), bytes.end());
  if (form == kUtf16) return Utf16ToUtf8(bytes);
  return {};
}

void TMemStream::WriteString(const std::string& text) {
  // Longer text is cut to 16777215 bytes, so its length word always reads back as the UTF-8 form.
  const int32_t length = static_cast<int32_t>(std::min<size_t>(text.size(), 16777215));
  WriteInt(length);
  Write(text.data(), length);
}
