/*
 * Lays out the control-kind frames of send transfers. Each frame has a little-endian 32-bit header
 * holding the kind and whole length, the letter at byte 4, the sub letter at byte 5 and the body
 * from byte 8. Headed zero-fills everything else, so bytes 6 and 7 are always zero.
 */
#include "net/SendMessages.h"

#include <algorithm>

#include "net/NetFrame.h"
#include "platform/LittleEndian.h"

namespace {

std::vector<std::uint8_t> Headed(char letter, char sub, std::size_t length) {
  std::vector<std::uint8_t> m(length, 0);
  PutLe32(m.data(), FrameHeader(TNetKind::Control, static_cast<std::uint32_t>(length)));
  m[4] = static_cast<std::uint8_t>(letter);
  m[5] = static_cast<std::uint8_t>(sub);
  return m;
}

}  // namespace

std::vector<std::uint8_t> BuildSendMessage(char letter, char sub, const std::vector<std::uint8_t>& image) {
  // An empty image, or one whose frame would pass kFrameLengthMask, gives an empty vector, which
  // senders treat as nothing to send.
  if (image.empty() || image.size() > kFrameLengthMask - kSendHeaderSize) return {};
  std::vector<std::uint8_t> m = Headed(letter, sub, kSendHeaderSize + image.size());
  std::copy(image.begin(), image.end(), m.begin() + kSendHeaderSize);
  return m;
}

std::vector<std::uint8_t> BuildPageRequest() { return Headed('R', 0, kSendHeaderSize); }

std::vector<std::uint8_t> BuildConnectRequest(int clientNumber, int port) {
  std::vector<std::uint8_t> m = Headed('C', 0, kConnectRequestSize);
  PutLe32(m.data() + 8, static_cast<std::uint32_t>(clientNumber));
  PutLe32(m.data() + 12, static_cast<std::uint32_t>(port));
  return m;
}

// On false, out is left untouched; bytes past the 16th are ignored.
bool ReadConnectRequest(std::span<const std::uint8_t> m, TConnectRequest& out) {
  if (m.size() < kConnectRequestSize || FrameKind(GetLe32(m.data())) != static_cast<int>(TNetKind::Control) ||
      m[4] != 'C')
    return false;
  out.ClientNumber = static_cast<std::int32_t>(GetLe32(m.data() + 8));
  out.Port = static_cast<std::int32_t>(GetLe32(m.data() + 12));
  return true;
}
