#pragma once

#include <cstdint>

#include "core/PixelLayout.h"

class TVFile;

// The records of a screen recording's frame stream ("*TempData"): a
// 32-byte header of little-endian 32-bit fields, an image record followed
// by its rows in the screen's own pixel format.
enum class TCaptureRecordKind : std::int32_t {
  End = 64,     // '@'
  Cursor = 67,  // 'C'
  Image = 73,   // 'I'
};

constexpr int kCaptureRecordBytes = 32;

// The stored pixel formats, by the screen's bits per pixel: 15 and 16 are
// little-endian words (5-5-5 and 5-6-5, blue in the lowest bits), 24 blue,
// green and red bytes, 32 those and a byte without meaning.
enum class TCapturePixelBits : std::int32_t { Bits15 = 15, Bits16 = 16, Bits24 = 24, Bits32 = 32 };

// The format a screen of that many bits per pixel is recorded in (screens
// of 8 bits or fewer are not recorded at all).
TCapturePixelBits CapturePixelBitsFor(int screenBits);
// How the pixels of a stored row of that format lie in memory.
TPixelLayout CaptureRowLayout(TCapturePixelBits bits);

struct TCaptureRecord {
  TCaptureRecordKind kind = TCaptureRecordKind::End;
  std::int32_t time = 0;
  // Cursor: shape index, x, y, buttons (bit 0 left, 1 right, 2 middle).
  // Image: first and last changed row (inclusive).
  std::int32_t value[4] = {};
};

// Bit of the buttons field per mouse button.
enum class TCaptureButtonBit : std::int32_t { Left = 1, Right = 2, Middle = 4 };

void WriteCaptureRecord(TVFile& stream, const TCaptureRecord& record);
// False when fewer than 32 bytes remain; the kind is then End.
bool ReadCaptureRecord(TVFile& stream, TCaptureRecord& record);
// Bytes of one stored row of a picture width pixels wide, padded to 4.
std::int64_t CaptureRowBytes(std::int32_t width, TCapturePixelBits bits);
// One row of 32-bit pixels into the stored format, and back (opaque).
void PackCaptureRow(const std::uint32_t* pixels, int width, TCapturePixelBits bits, std::uint8_t* row);
void UnpackCaptureRow(const std::uint8_t* row, int width, TCapturePixelBits bits, std::uint32_t* pixels);
