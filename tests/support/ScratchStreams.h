#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "storage/FileM.h"
#include "storage/VFile.h"

// Streams of a scratch board container, for tests of the records that parts
// keep in their board streams. Each stream starts with the given bytes and its
// position at 0.
class TScratchStreams {
 public:
  TVFile& New(std::span<const std::uint8_t> bytes = {});
  // The whole stream; the position is left where it was.
  static std::vector<std::uint8_t> Bytes(TVFile& stream);

 private:
  TFileM fileM_{64};
  std::vector<std::unique_ptr<TVFile>> streams_;
};
