// Attribute block of one part, as the change journal keeps it and applies it
// on undo, redo and playback. A block that applies must write out the same
// block again from a twin part that read it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzedStream.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

std::unique_ptr<TObj> Board() {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "p", kKindControl, 0);
  part->InsertPage(1, "two", -1);
  part->InsertPage(2, "three", -1);
  return root;
}

std::vector<std::uint8_t> BlockOf(TObj* part, TVFile& out) {
  out.Clear();
  out.Seek(0);
  part->WriteAttributes(out);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(out.Size()));
  out.Seek(0);
  out.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  out.Seek(0);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  if (size > (1u << 20)) return 0;
  TVFile& in = FuzzedStream(data, size);
  std::unique_ptr<TObj> board = Board();
  TObj* part = board->Children[0];
  if (!part->ReadAttributes(in)) return 0;

  TVFile out(FuzzScratch(), "*out");
  const std::vector<std::uint8_t> block = BlockOf(part, out);
  std::unique_ptr<TObj> twinBoard = Board();
  TObj* twin = twinBoard->Children[0];
  if (!twin->ReadAttributes(out)) std::abort();
  TVFile again(FuzzScratch(), "*again");
  if (BlockOf(twin, again) != block) std::abort();
  return 0;
}
