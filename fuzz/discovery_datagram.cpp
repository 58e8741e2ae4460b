// Fuzz target for discovery datagrams: the bytes as a query, a self-probe and
// an answer.
#include <cstdint>
#include <span>

#include "net/HostRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (const std::optional<TServerQuery> query = ParseServerQuery(bytes)) {
    if (query->ReplyPort < 1 || query->ReplyPort > 65535) __builtin_trap();
  }
  (void)ParseSelfProbe(bytes);
  if (const std::optional<THostRecord> answer = THostRecord::From(bytes)) {
    (void)answer->AddressText();
    (void)answer->LinkName();
    (void)answer->IsValid();
  }
  return 0;
}
