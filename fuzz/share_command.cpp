// Sharing command lines come from other boards on the network, with an
// optional datum. Any line must give entries and warnings without a crash or
// a hang, and every entry it leaves must name what the tables hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/Prog.h"
#include "support/NeutralPartTreeHosts.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

class TShownBoard : public TNeutralBoardHost {
 public:
  TObj* ShownBoard() const override { return Root; }
  TObj* Root = nullptr;
};

}  // namespace

// Input: the first byte picks whether a datum came with the line (bit 0) and
// its page id (the rest); the line follows.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static TProgF compiler;
  if (size == 0) return 0;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  a->InsertPage(a->PageCount(), "", 12);
  new TObj(a, "b", kKindText, 0);
  TObj* rec = new TObj(&root, "receive", kKindRecord, 0);
  TShownBoard shown;
  shown.Root = &root;
  TBoardHost& previous = BoardHost();
  SetBoardHost(&shown);
  auto* data = rec->GetTypeData<TRecObjData>();
  TRecArrayData datum;
  datum.PageId = bytes[0] >> 1;
  const std::string line(reinterpret_cast<const char*>(bytes + 1), size - 1);
  TTokenList tokens;
  std::vector<int> positions;
  compiler.Tokenize(rec, tokens, &positions, line);
  data->ParseShareCommand(line, tokens, positions, bytes[0] & 1 ? &datum : nullptr);
  Require(data->Journal.size() % 3 == 0);
  for (std::size_t i = 0; i < data->Journal.size(); i += 3) {
    const auto word = static_cast<std::uint32_t>(data->Journal[i + 2]);
    if (KindOfWord(word) == TValueKind::String) Require(IndexOfWord(word) < data->Strings.size());
    if (KindOfWord(word) == TValueKind::Bulk) Require(IndexOfWord(word) == 0 && (bytes[0] & 1));
    const int count = DoublesOfKind(KindOfWord(word));
    if (count > 0) Require(IndexOfWord(word) + static_cast<std::uint32_t>(count) <= static_cast<std::uint32_t>(data->ValueCount));
  }
  SetBoardHost(&previous);
  return 0;
}
