#include "core/PictureSize.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/PosixFile.h"

namespace {

// The JPEG markers that begin a frame and state its size: C0-CF but for the
// Huffman table (C4), the arithmetic extension (C8) and its table (CC).
bool IsFrameMarker(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length.
bool IsBareMarker(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

uint32_t BigEndian16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t BigEndian32(const uint8_t* p) { return BigEndian16(p) << 16 | BigEndian16(p + 2); }

// Walks the segments from the start of image to the first frame header.
std::optional<TPictureSize> JpegSize(int fd, long long fileSize) {
  long long at = 2;
  uint8_t bytes[9];
  while (at + 4 <= fileSize) {
    if (ReadAt(fd, bytes, 2, at) != 2 || bytes[0] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (IsBareMarker(marker)) {
      at += 2;
      continue;
    }
    // Scan data or the end come before any frame: no size to be had.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    if (ReadAt(fd, bytes, 9, at + 2) < 2) return std::nullopt;
    const uint32_t length = BigEndian16(bytes);
    if (length < 2) return std::nullopt;
    if (IsFrameMarker(marker)) {
      if (length < 7 || ReadAt(fd, bytes, 7, at + 2) != 7) return std::nullopt;
      return TPictureSize{BigEndian16(bytes + 5), BigEndian16(bytes + 3)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TPictureSize> ReadPictureSize(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  uint8_t head[26] = {};
  const long long got = ReadAt(fd, head, sizeof head, 0);
  std::optional<TPictureSize> size;
  if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
    size = TPictureSize{BigEndian32(head + 16), BigEndian32(head + 20)};
  } else if (got >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
    size = TPictureSize{GetLe16(head + 6), GetLe16(head + 8)};
  } else if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
    // The old core header holds 16-bit sizes; the later ones signed 32-bit,
    // a negative height for rows stored from the top.
    if (GetLe32(head + 14) == 12)
      size = TPictureSize{GetLe16(head + 18), GetLe16(head + 20)};
    else
      size = TPictureSize{static_cast<int32_t>(GetLe32(head + 18)),
                          std::llabs(static_cast<int32_t>(GetLe32(head + 22)))};
  } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
    size = JpegSize(fd, FileSizeOf(fd));
  }
  close(fd);
  return size;
}
