/*
 * Reads and writes the 26-byte sound stream header and its 18-byte format record at fixed
 * little-endian offsets, and packs a format into a format code. Read resets the header to defaults
 * before reading, so a failed read leaves a default header. Write always writes at offset 0.
 */
#include "media/sound/SoundStream.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "storage/VFile.h"

void TWaveFormat::Read(const std::uint8_t* p) {
  FormatTag = GetLe16(p);
  Channels = GetLe16(p + 2);
  SamplesPerSec = GetLe32(p + 4);
  AvgBytesPerSec = GetLe32(p + 8);
  BlockAlign = GetLe16(p + 12);
  BitsPerSample = GetLe16(p + 14);
  Marker = GetLe16(p + 16);
}

void TWaveFormat::Write(std::uint8_t* p) const {
  PutLe16(p, FormatTag);
  PutLe16(p + 2, Channels);
  PutLe32(p + 4, SamplesPerSec);
  PutLe32(p + 8, AvgBytesPerSec);
  PutLe16(p + 12, BlockAlign);
  PutLe16(p + 14, BitsPerSample);
  PutLe16(p + 16, Marker);
}

// Resetting first means a short stream yields a default header, not partly old values.
bool TSoundHeader::Read(TVFile& stream) {
  *this = {};
  std::uint8_t bytes[kSize];
  stream.Seek(0);
  if (stream.Size() < kSize || stream.Read(bytes, kSize) != kSize) return false;
  Format.Read(bytes);
  ExtraLength = static_cast<std::int32_t>(GetLe32(bytes + 18));
  PcmBytes = GetLe32(bytes + 22);
  return true;
}

void TSoundHeader::Write(TVFile& stream) const {
  std::uint8_t bytes[kSize];
  Format.Write(bytes);
  PutLe32(bytes + 18, static_cast<std::uint32_t>(ExtraLength));
  PutLe32(bytes + 22, PcmBytes);
  stream.Seek(0);
  stream.Write(bytes, kSize);
}

std::int32_t TSoundHeader::DataStart(std::int32_t streamSize) const {
  // A negative extra length counts as 0.
  const std::int64_t start = std::int64_t{kSize} + std::max(0, ExtraLength);
  // The start never exceeds the stream's size and is never below 26. For example, extra length 10
  // with a 30-byte stream gives 30.
  return static_cast<std::int32_t>(std::min<std::int64_t>(start, std::max(streamSize, kSize)));
}

int FormatCode(const TWaveFormat& format) {
  // For example, mono, 16 bits and 22050 Hz give 1<<28 | 2<<24 | 0x5622 = 0x12005622. Rates above
  // 24 bits lose their high bits.
  const std::uint32_t code = std::uint32_t{format.Channels} << 28 | std::uint32_t{format.BitsPerSample / 8u} << 24 |
                             (format.SamplesPerSec & 0xFFFFFFu);
  return static_cast<int>(code);
}
