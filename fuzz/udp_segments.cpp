// Fuzz target for boards arriving as UDP segments: the bytes are a sequence of
// datagrams, each behind a 2-byte length, fed to one cache with the clock
// moving; every completed set is assembled.
#include <cstdint>
#include <span>

#include "net/UdpTransfer.h"
#include "platform/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TUdpSegmentCache cache;
  int now = 0;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::size_t length = GetLe16(data + at) % 4097;
    now += data[at + 2] * 200;
    at += 3;
    const std::size_t n = length < size - at ? length : size - at;
    cache.Expire(now);
    const TUdpSegmentCache::TAnswer answer = cache.Receive(std::span(data + at, n), now, 55089);
    for (const auto& request : answer.Requests)
      if (request.size() < 12 || request.size() > 12 + 4 * 365) __builtin_trap();
    if (answer.Complete) {
      if (const auto set = cache.Assemble()) (void)set->Addresses(0, 0);
    }
    at += n;
  }
  return 0;
}
