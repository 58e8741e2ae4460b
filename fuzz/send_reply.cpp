// Fuzz target for the replies a send transfer reads and the kind-1 messages a
// serving board takes from a transfer: the bytes arrive in pieces of varying
// size through the transfer's frame reader, and every message is looked at
// as a page frame and as a connect request.
#include <algorithm>
#include <cstdint>
#include <span>

#include "net/NetFrame.h"
#include "net/SendMessages.h"
#include "net/SendTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFrameReader reader(TSendMessageData::kMaxReply);
  std::size_t at = 0;
  int piece = 1;
  const TFrameReader::TSource source = [&](std::uint8_t* buffer, int want) {
    if (at >= size) return 0;
    const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(want), static_cast<std::size_t>(piece), size - at});
    std::copy(data + at, data + at + n, buffer);
    at += n;
    piece = piece * 7 % 1000 + 1;
    return static_cast<int>(n);
  };
  for (int steps = 0; steps < 100000; ++steps) {
    const TReadStep step = reader.Step(source);
    if (step == TReadStep::Waiting || step == TReadStep::Failed || step == TReadStep::Refused) break;
    if (step != TReadStep::Message) continue;
    const TNetBuffer m = reader.TakeMessage();
    if (m->size() < 4 || m->size() > TSendMessageData::kMaxReply) __builtin_trap();
    TConnectRequest request;
    if (ReadConnectRequest(*m, request) && m->size() < kConnectRequestSize) __builtin_trap();
  }
  return 0;
}
