#pragma once

// What the stream-record fuzz targets share: the process's file service, in
// whose scratch container the records are read and written, and the fuzzed
// bytes as a stream of it.
#include <cstddef>
#include <cstdint>

#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

inline TPFile* FuzzScratch() {
  static TFileM fileM(64);
  return fileM.ScratchFile();
}

// The scratch stream "*in" holding the bytes and no more, read from its start.
inline TVFile& FuzzedStream(const std::uint8_t* data, std::size_t size) {
  static TVFile in(FuzzScratch(), "*in");
  in.Clear();
  in.Write(data, static_cast<std::int32_t>(size));
  in.Seek(0);
  return in;
}
