// Fuzz target for what a joined board and a serving board do with received
// messages: the bytes are cut into messages (a length byte before each), the
// first byte chooses the side, and each message is dispatched and its
// journal lines and sections applied to a small board.
#include <cstdint>
#include <memory>
#include <vector>

#include "NetFuzzing.h"
#include "model/NoPartTreeHosts.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "net/Net.h"
#include "platform/LittleEndian.h"
#include "script/Prog.h"
#include "storage/FileM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* files = new TFileM(64);
  static TProgF* prog = new TProgF();
  TFuzzShownBoard* shown = &FuzzShownBoard();
  (void)files;
  (void)prog;
  if (size < 1 || size > (1u << 16)) return 0;
  TObj board(nullptr, "board", kKindControl, 0);
  board.InsertPage(1, "", 0);
  board.EnsurePageIds();
  new TObj(&board, "a", kKindControl, 0);
  shown->Shown = &board;
  TNetF net;
  net.Board = &board;
  net.RemoteUpdatesPaused = data[0] & 2;
  const bool serving = data[0] & 1;
  auto connection = std::make_shared<TNetClientData>(-1, "192.168.1.2", 55089, 0);
  std::size_t at = 1;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
    ++at;
    std::vector<std::uint8_t> body(data + at, data + at + length);
    at += length;
    // The frame's length always matches, as the reader guarantees.
    std::vector<std::uint8_t> message(4);
    const std::uint32_t kind = body.empty() ? 1 : body[0] >> 4;
    PutLe32(message.data(), kind << 28 | static_cast<std::uint32_t>(4 + body.size()));
    message.insert(message.end(), body.begin(), body.end());
    const TNetBuffer buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(message));
    if (serving)
      net.DispatchServerMessage(*connection, buffer);
    else
      net.DispatchClientMessage(buffer);
    for (const TNetBuffer& s : std::vector<TNetBuffer>(net.ReceivedSections)) net.ReceiveSection(*s, serving);
    net.ReceivedSections.clear();
    net.ApplyJournalLines();
  }
  shown->Shown = nullptr;
  net.Board = nullptr;
  return 0;
}
