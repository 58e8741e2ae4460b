#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the parts of a RIFF WAVE file lie. Every chunk size is checked
// against the file before anything is read or allocated; the data chunk may
// claim more bytes than the file holds, and DataBytes is what it holds.
struct TRiffWave {
  // The "fmt " chunk's bytes (at most 4096 are read).
  std::vector<std::uint8_t> Fmt;
  std::uint64_t DataOffset = 0;
  std::uint64_t DataBytes = 0;

  // The fields of the fmt chunk; zero when it is shorter than 16 bytes.
  int FormatTag() const;
  int Channels() const;
  std::uint32_t Rate() const;
  int BlockAlign() const;
  int Bits() const;
  // PCM of 1 or 2 channels, a rate above 0, 8, 16, 24 or 32 bits per sample
  // and a block align of channels x bytes per sample.
  bool IsPlainPcm() const;
};

// Reads count bytes at offset into buffer; answers how many it read.
using TRiffRead = std::size_t (*)(void* context, std::uint64_t offset, void* buffer, std::size_t count);

// Finds the "WAVE" form at the start of a file of size bytes, its "fmt " and
// its "data" chunk; false when one is missing or the data chunk is empty.
bool FindRiffWave(TRiffRead read, void* context, std::uint64_t size, TRiffWave& wave);
// The same on a file; false also when it cannot be read.
bool FindRiffWaveInFile(int fd, TRiffWave& wave);
