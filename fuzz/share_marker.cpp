// Fuzz target for share markers: the bytes as a marker file's contents.
#include <cstdint>
#include <span>

#include "net/HostRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<THostRecord> record = ParseShareMarker(std::span<const std::uint8_t>(data, size));
  if (record) {
    // Every text is read bounded by its field.
    (void)record->AddressText();
    (void)record->HostName();
    (void)record->LinkName();
  }
  return 0;
}
