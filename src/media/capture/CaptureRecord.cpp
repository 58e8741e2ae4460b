#include "media/capture/CaptureRecord.h"

#include "platform/LittleEndian.h"
#include "storage/VFile.h"

void WriteCaptureRecord(TVFile& stream, const TCaptureRecord& record) {
  std::uint8_t bytes[kCaptureRecordBytes] = {};
  PutLe32(bytes, static_cast<std::uint32_t>(record.kind));
  PutLe32(bytes + 4, static_cast<std::uint32_t>(record.time));
  for (int i = 0; i < 4; ++i) PutLe32(bytes + 8 + 4 * i, static_cast<std::uint32_t>(record.value[i]));
  stream.Write(bytes, kCaptureRecordBytes);
}

bool ReadCaptureRecord(TVFile& stream, TCaptureRecord& record) {
  std::uint8_t bytes[kCaptureRecordBytes] = {};
  record = {};
  if (stream.Read(bytes, kCaptureRecordBytes) != kCaptureRecordBytes) return false;
  record.kind = static_cast<TCaptureRecordKind>(static_cast<std::int32_t>(GetLe32(bytes)));
  record.time = static_cast<std::int32_t>(GetLe32(bytes + 4));
  for (int i = 0; i < 4; ++i) record.value[i] = static_cast<std::int32_t>(GetLe32(bytes + 8 + 4 * i));
  return true;
}

std::int64_t CaptureRowBytes(std::int32_t width) { return std::int64_t{width} * kCapturePixelBytes; }
