#pragma once

// Helpers the container writers share (native, JPEG and executable layouts).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SafeFile.h"
#include "storage/FileM.h"
#include "storage/PFile.h"

namespace WriterSupport {

constexpr std::uint32_t kCopyPiece = 512 * 1024;

// The size of the directory of these streams, each written as one extent.
std::int64_t OneExtentDirectorySize(const std::vector<const std::string*>& names);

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

// Calls run(handle, offset, bytes) for each run of the stream's extents
// that follow one another in the same file, in order: a stream written a
// block at a time reads as a few long runs rather than many 4 KB pieces.
template <typename Run>
void ForEachRun(const TPFile& file, const TExtentList& list, Run&& run) {
  const std::vector<TExtent>& extents = list.Extents;
  for (std::size_t i = 0; i < extents.size();) {
    if (extents[i].Length == 0) {
      ++i;
      continue;
    }
    const bool temp = extents[i].InTemp();
    const std::int64_t from = extents[i].Offset;
    std::int64_t bytes = 0;
    for (; i < extents.size(); ++i) {
      const TExtent& e = extents[i];
      if (e.Length == 0) continue;
      if (e.InTemp() != temp || e.Offset != from + bytes) break;
      bytes += e.Bytes();
    }
    run(temp ? file.TempHandle : file.BackingHandle, from, bytes);
  }
}

// Calls sink(bytes, n) with the bytes of a file from offset on, read
// through the cache in pieces of at most 512 KB (the buffer's size), until
// they are all given or sink answers false; false then.
template <typename Sink>
bool ReadPieces(int handle, std::int64_t from, std::int64_t bytes, std::vector<std::uint8_t>& buffer, Sink&& sink) {
  for (std::int64_t done = 0; done < bytes;) {
    const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes - done, kCopyPiece));
    FileM->ReadCached(handle, buffer.data(), static_cast<std::uint32_t>(from + done), n);
    if (!sink(static_cast<const std::uint8_t*>(buffer.data()), n)) return false;
    done += n;
  }
  return true;
}

// Calls sink with the stream's bytes in order, read through the cache in
// pieces of at most 512 KB (the buffer's size).
template <typename Sink>
void CopyStreamData(const TPFile& file, const TExtentList& list, std::vector<std::uint8_t>& buffer, Sink&& sink) {
  ForEachRun(file, list, [&](int handle, std::int64_t from, std::int64_t bytes) {
    ReadPieces(handle, from, bytes, buffer, [&](const std::uint8_t* piece, std::uint32_t n) {
      sink(piece, n);
      return true;
    });
  });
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
