// Fuzz target for peers' pointers: the bytes are cut into pieces (a length
// byte before each); a piece is an "@m=" line with its sender and page, or a
// pointer-picture section, and every piece is followed by drawing the
// pointers into a piece of the board image.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Img.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "NetFuzzing.h"
#include "net/Net.h"
#include "net/TestNetView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PrepareSharedBoardFuzzing();
  if (size < 1 || size > (1u << 16)) return 0;
  TTestNetView view;
  view.Image = {1 + data[0] * 7, 1 + data[0] * 5};
  TObj board(nullptr, "board", kKindControl, 0);
  board.Width = 1024;
  board.Height = 768;
  board.InsertPage(1, "", 7);
  board.EnsurePageIds();
  TNetF net;
  net.Board = &board;
  TImg piece(TRect{-40, -40, 600, 500});
  std::size_t at = 1;
  while (at + 2 < size) {
    const bool section = data[at] & 1;
    const int sender = data[at] >> 1;
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    at += 2;
    const std::vector<std::uint8_t> body(data + at, data + at + length);
    at += length;
    if (section) {
      const std::string name = "?PointerData." + std::to_string(sender);
      net.ReceiveSection(*MakeSection(static_cast<std::uint32_t>(sender), sender, name, body), false);
    } else {
      auto datum = std::make_unique<TRecArrayData>();
      datum->PageId = board.GetPageId(sender & 1);
      datum->Sender = sender;
      net.ReceivedLines.push_back({"@m=" + std::string(body.begin(), body.end()), std::move(datum)});
      net.ApplyJournalLines();
    }
    net.DrawRemotePointers(piece, TRect{0, 0, 1024, 768});
  }
  net.HideRemotePointers();
  net.Board = nullptr;
  return 0;
}
