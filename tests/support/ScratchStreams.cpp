/*
 * Makes streams in one scratch container and reads them back whole; the object owns each stream it
 * hands out, so the reference New returns lives as long as the object.
 */
#include "support/ScratchStreams.h"

#include <string>

TVFile& TScratchStreams::New(std::span<const std::uint8_t> bytes) {
  const std::string name = "*test" + std::to_string(streams_.size());
  streams_.push_back(std::make_unique<TVFile>(fileM_.ScratchFile(), name));
  TVFile& stream = *streams_.back();
  stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // Back to 0, so the test reads from the first byte written.
  stream.Seek(0);
  return stream;
}

std::vector<std::uint8_t> TScratchStreams::Bytes(TVFile& stream) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  const std::int32_t position = stream.Position;
  stream.Seek(0);
  stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  stream.Seek(position);
  return bytes;
}
