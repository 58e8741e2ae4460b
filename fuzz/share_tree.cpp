// Whole-board tree received by a board that joins a shared board: the object
// count and the part-record tree, from the network. A tree that fails to read
// must leave nothing of itself; one that reads must write and read back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzedStream.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

std::unique_ptr<TObj> EmptiedRoot() {
  std::unique_ptr<TObj> root = TObj::CreateBlank();
  root->Pages.clear();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  if (size > (1u << 20)) return 0;
  TVFile& in = FuzzedStream(data, size);
  std::unique_ptr<TObj> root = EmptiedRoot();
  if (!root->ReadShareTree(in)) {
    if (root->Kind != kKindBlank || !root->Children.empty() || !root->Code.empty() || root->PageCount() != 1)
      std::abort();
    return 0;
  }

  TVFile out(FuzzScratch(), "*out");
  out.Clear();
  out.WriteInt(root->NumberObjects(0));
  root->WriteShareTree(out);
  out.Seek(0);
  std::unique_ptr<TObj> again = EmptiedRoot();
  if (!again->ReadShareTree(out) || out.Position != out.Size()) std::abort();
  return 0;
}
