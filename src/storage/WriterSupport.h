#pragma once

// Helpers the container writers share (native, JPEG and executable layouts).

#include <cstdint>
#include <string>
#include <vector>

#include "storage/FileM.h"
#include "storage/PFile.h"

namespace WriterSupport {

constexpr std::uint32_t kCopyPiece = 512 * 1024;

std::string WriteFailedMessage(const std::string& name);

// True when another open container (in any instance) holds the file for writing.
bool HeldByAnother(const std::string& path);

// A new file beside the target, to be renamed over it once complete: the
// target's real path (a link to a board keeps pointing at it), the new file's
// name and its descriptor (-1 when it cannot be made). The new file takes
// the old one's permissions.
struct TFileBeside {
  std::string FinalPath;
  std::string TempPath;
  int Handle = -1;
};
TFileBeside CreateFileBeside(const std::string& path);
// fsync, rename over the target and make the rename durable; false on failure.
bool MoveIntoPlace(const TFileBeside& file);

// Calls sink with the stream's bytes in order: backing-file pieces of at
// most 512 KB, temp extents whole.
template <typename Sink>
void CopyStreamData(const TPFile& file, const TExtentList& list, std::vector<std::uint8_t>& buffer, Sink&& sink) {
  for (const TExtent& e : list.Extents) {
    if (e.Length == 0) continue;
    int handle = e.InTemp() ? file.TempHandle : file.BackingHandle;
    std::uint32_t offset = static_cast<std::uint32_t>(e.Offset);
    for (std::uint32_t left = static_cast<std::uint32_t>(e.Bytes()); left > 0;) {
      std::uint32_t n = std::min(left, kCopyPiece);
      FileM->ReadCached(handle, buffer.data(), offset, n);
      sink(buffer.data(), n);
      offset += n;
      left -= n;
    }
  }
}

// True when a read of either file of the container failed since last asked.
bool SourceReadFailed(const TPFile& file);

}  // namespace WriterSupport
