// Fuzz target for the byte stream of a sharing connection: the bytes are fed
// to the framed reader in pieces of varying size, and every complete message
// is read by the field reader of its kind.
#include <algorithm>
#include <cstdint>
#include <span>

#include "net/NetFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int piece = 1 + data[0] % 17;
  std::size_t at = 1;
  // A small limit keeps the fuzzer's memory in bounds, as the board's own
  // limit does for its real size.
  TFrameReader reader(1 << 20);
  const TFrameReader::TSource source = [&](std::uint8_t* buffer, int want) {
    const int n = std::min<int>({want, piece, static_cast<int>(size - at)});
    std::copy_n(data + at, n, buffer);
    at += static_cast<std::size_t>(n);
    return n;
  };
  for (;;) {
    const TReadStep step = reader.Step(source);
    if (step == TReadStep::Waiting || step == TReadStep::Failed || step == TReadStep::Refused) break;
    if (step != TReadStep::Message) continue;
    const TNetBuffer message = reader.TakeMessage();
    const std::span<const std::uint8_t> bytes(*message);
    switch (FrameKind(HeaderOf(*message))) {
      case 5: (void)ReadTextLines(bytes); break;
      case 6: (void)ReadSection(bytes); break;
      case 7: (void)ReadWholeBoard(bytes); break;
      case 8: (void)ReadJournal(bytes); break;
      default: (void)ControlLetter(*message); break;
    }
  }
  return 0;
}
