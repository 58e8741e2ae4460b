// Fuzz target for the host's backdrop bands as a joined board receives them:
// the bytes are cut into pieces, each a band section for the requested page
// with numbers and data from the input. The data are either raw bytes or a
// compact image of the band's size with some of its bytes changed, so that
// the decoder is reached with nearly valid pictures too. A piece may also be
// the joined board turning its page, or a request line for the serving board.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "NetFuzzing.h"
#include "net/Net.h"
#include "net/TestNetView.h"
#include "storage/ImgStream.h"

namespace {

int Word(const std::uint8_t* d) { return static_cast<std::int16_t>(d[0] | d[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareSharedBoardFuzzing();
  if (size > (1u << 16)) return 0;
  TTestNetView view;
  TObj board(nullptr, "board", kKindControl, 0);
  board.Width = 1024;
  board.Height = 768;
  board.InsertPage(1, "", 7);
  board.EnsurePageIds();
  TNetF net;
  net.Board = &board;
  net.State = TShareState::Joined;
  net.RequestBackImage();
  TNetClientData connection(-1, "127.0.0.1", 55089, 0);
  std::size_t at = 0;
  while (at + 18 <= size) {
    const std::uint8_t mode = data[at];
    const int flags = data[at + 1] & 3;
    const int w = Word(data + at + 2), h = Word(data + at + 4);
    const TRect area{Word(data + at + 6), Word(data + at + 8), Word(data + at + 10), Word(data + at + 12)};
    const std::size_t length = std::min<std::size_t>(data[at + 14] | data[at + 15] << 8, size - at - 18);
    const std::uint32_t colour = data[at + 16] * 0x010101u | 0xFF000000u;
    const int page = (mode & 4) ? net.RequestedBackdropPage : data[at + 17];
    at += 18;
    const std::vector<std::uint8_t> bytes(data + at, data + at + length);
    at += length;
    if ((mode & 0x18) == 0x18) {
      board.CurPage = board.CurPage == 0 ? 1 : 0;
      net.RequestBackImage();
      net.Outgoing.clear();
      continue;
    }
    if ((mode & 0x18) == 0x10) {
      net.HandleTextCommand(connection, std::string(bytes.begin(), bytes.end()));
      continue;
    }
    const TBandHeader header{page, flags, w, h, area};
    std::vector<std::uint8_t> payload = bytes;
    if (mode & 1) {
      const int pw = std::clamp(area.right - area.left, 1, 64), ph = std::clamp(area.bottom - area.top, 1, 64);
      TImg patch(pw, ph);
      patch.Fill(colour);
      if (!bytes.empty()) patch.Pixels[bytes[0] % (pw * ph)] = colour ^ 0x00FFFFFFu;
      if (EncodeCompressed(patch, 100, payload) < 0) payload.clear();
      for (std::size_t i = 1; i + 1 < bytes.size() && !payload.empty(); i += 2)
        payload[bytes[i] % payload.size()] = bytes[i + 1];
    }
    const std::string name = (mode & 2) ? std::string(kBackImageName) + std::string(bytes.begin(), bytes.end()) : BandName(header);
    net.ReceiveSection(*MakeSection(static_cast<std::uint32_t>(w), h, name, payload), false);
    net.Outgoing.clear();
  }
  net.Board = nullptr;
  return 0;
}
