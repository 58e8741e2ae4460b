#pragma once

#include <cstdint>

class TVFile;

// The sound stream that sound parts, record parts, the waveform editor,
// media import and screen recording keep: a 26-byte header, then the
// samples as plain PCM (marker 0) or in one of the two codings of
// SoundCoding.h (marker 1). All integers little-endian:
//   0  format tag (1 = PCM)      2  channels          4  samples per second
//   8  average bytes per second  12 block align       14 bits per sample
//   16 coding marker             18 extra header length (samples start at 26 + it)
//   22 PCM byte length: the samples' size as plain PCM
// Bytes 0 to 17 are laid out as the Windows wave format record.
struct TWaveFormat {
  static constexpr int kSize = 18;

  std::uint16_t FormatTag = 1;
  std::uint16_t Channels = 1;
  std::uint32_t SamplesPerSec = 22050;
  std::uint32_t AvgBytesPerSec = 44100;
  std::uint16_t BlockAlign = 2;
  std::uint16_t BitsPerSample = 16;
  std::uint16_t Marker = 0;

  void Read(const std::uint8_t* p);
  void Write(std::uint8_t* p) const;
  // The bytes of one frame: 1, x2 for two channels, x2 for 16 bits.
  int FrameBytes() const { return (Channels == 2 ? 2 : 1) * (BitsPerSample > 8 ? 2 : 1); }
  bool operator==(const TWaveFormat&) const = default;
};

struct TSoundHeader {
  static constexpr int kSize = 26;

  TWaveFormat Format;
  std::int32_t ExtraLength = 0;
  // As stored: a damaged header may hold any value, which readers check.
  std::uint32_t PcmBytes = 0;

  // The header at the start of the stream; false (and a default header)
  // when the stream is shorter than 26 bytes. The stream's position is left
  // after the header.
  bool Read(TVFile& stream);
  // Writes the header at the start of the stream.
  void Write(TVFile& stream) const;
  // Where the samples start, within the stream's size.
  std::int32_t DataStart(std::int32_t streamSize) const;
};

// The format code: channels << 28 | (bits per sample / 8) << 24 | samples
// per second (its low 24 bits).
int FormatCode(const TWaveFormat& format);
