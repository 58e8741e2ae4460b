#pragma once

// Helpers the container writers share (native, JPEG and executable layouts).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeFile.h"
#include "storage/FileM.h"
#include "storage/PFile.h"

namespace WriterSupport {

constexpr std::uint32_t kCopyPiece = 512 * 1024;

// Why a write failed, in a line the user understands (the disk is full, no
// permission, a read-only disk, ...).
std::string WriteErrorCause(int error);
// The one message of a save that failed while writing name.
std::string WriteFailedMessage(const std::string& name, int error);
// The one message of a save whose new file cannot be made beside path: it
// names the folder, which is what refused, and why.
std::string CreateFailedMessage(const std::string& path, int error);

// True when another open container (in any instance) holds the file for writing.
bool HeldByAnother(const std::string& path);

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

// errno of a read of either file of the container that failed since last
// asked, or 0.
int SourceReadError(const TPFile& file);

// Copies up to count bytes from one file to another inside the kernel, so
// that they never pass through this process. Answers the bytes copied (fewer
// when the source ends early); -1 when the kernel cannot copy between these
// files (error 0: the caller copies through its own buffer) or a read or
// write failed (error: its errno).
long long KernelCopy(int from, std::int64_t fromOffset, int to, std::int64_t toOffset, std::int64_t count, int& error);

}  // namespace WriterSupport
