#include "documents/JpegPicture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

std::size_t JpegPictureLength(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 0;
  std::size_t i = 2;
  bool inScan = false;
  while (i + 1 < size) {
    if (inScan) {
      // Entropy-coded data: FF 00 is a data byte, FF D0-D7 a restart; any
      // other marker ends the scan.
      if (data[i] != 0xFF) {
        ++i;
        continue;
      }
      const std::uint8_t next = data[i + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        i += next == 0xFF ? 1 : 2;
        continue;
      }
      inScan = false;
    }
    if (data[i] != 0xFF) return 0;
    std::uint8_t marker = data[i + 1];
    // Fill bytes before a marker.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD9) return i + 2;
    if (marker == 0xD8) return 0;
    if (StandsAlone(marker)) {
      i += 2;
      continue;
    }
    if (i + 3 >= size) return 0;
    const std::size_t length = (static_cast<std::size_t>(data[i + 2]) << 8) | data[i + 3];
    if (length < 2 || length > size - i - 2) return 0;
    i += 2 + length;
    if (marker == 0xDA) inScan = true;
  }
  return 0;
}

bool ReadJpegPicture(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The image is usually a small part of a board: read in growing steps and
  // stop as soon as its end marker has come.
  std::size_t step = 256 * 1024;
  bool found = false;
  while (out.size() < maxBytes) {
    const std::size_t want = std::min(step, maxBytes - out.size());
    const std::size_t at = out.size();
    out.resize(at + want);
    ssize_t n;
    do n = ::pread(fd, out.data() + at, want, static_cast<off_t>(at));
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      out.resize(at);
      break;
    }
    out.resize(at + static_cast<std::size_t>(n));
    if (const std::size_t length = JpegPictureLength(out.data(), out.size())) {
      out.resize(length);
      found = true;
      break;
    }
    step *= 2;
  }
  ::close(fd);
  if (!found) out.clear();
  return found;
}
