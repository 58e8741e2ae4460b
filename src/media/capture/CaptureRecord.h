#pragma once

#include <cstdint>

class TVFile;

// The records of a screen recording's frame stream ("*TempData"): a
// 32-byte header of little-endian 32-bit fields, an image record followed
// by its rows of 32-bit pixels (blue, green, red, a byte without meaning).
enum class TCaptureRecordKind : std::int32_t {
  End = 64,     // '@'
  Cursor = 67,  // 'C'
  Image = 73,   // 'I'
};

constexpr int kCaptureRecordBytes = 32;
constexpr int kCapturePixelBytes = 4;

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
// Bytes of one stored row of a picture width pixels wide.
std::int64_t CaptureRowBytes(std::int32_t width);
