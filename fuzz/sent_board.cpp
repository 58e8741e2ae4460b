// Fuzz target for boards sent between boards: a page ('P'), or pages to
// append or a board to take ('S' with 'P' or 'O'), arriving from a transfer
// on a serving board's connection. The first byte chooses the message; the
// rest is the container image it carries. An image that does not read
// reaches the window neither as pages nor as a board.

#include <cstdint>
#include <memory>
#include <vector>

#include "NetFuzzing.h"
#include "model/NoPartTreeHosts.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "net/Net.h"
#include "net/RecordingSendHost.h"
#include "net/SendMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareSharedBoardFuzzing();
  TFuzzShownBoard* shown = &FuzzShownBoard();
  if (size < 2 || size > (1u << 20)) return 0;
  static constexpr char kForms[][2] = {{'P', 0}, {'S', 'P'}, {'S', 'O'}};
  const char* form = kForms[data[0] % 3];
  const std::vector<std::uint8_t> image(data + 1, data + size);
  std::vector<std::uint8_t> message = BuildSendMessage(form[0], form[1], image);
  if (message.empty()) return 0;
  TObj board(nullptr, "board", kKindControl, 0);
  board.InsertPage(1, "", 0);
  board.EnsurePageIds();
  shown->Shown = &board;
  TRecordingSendHost window;
  {
    TNetF net;
    net.Board = &board;
    auto connection = std::make_shared<TNetClientData>(-1, "192.168.1.2", 55089, 0);
    const TNetBuffer buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(message));
    // The transfer has done its work either way: the connection goes.
    if (!net.DispatchServerMessage(*connection, buffer)) __builtin_trap();
    net.Board = nullptr;
  }
  // What reached the window is a board that opened.
  for (const std::unique_ptr<TObj>& received : window.Replaced)
    if (!received || !received->GetPFile()) __builtin_trap();
  shown->Shown = nullptr;
  return 0;
}
