// Stream "/" of a board: the object count and the part-record tree. Boards come
// by mail, web and the network. The reader must accept or refuse without
// crashing or leaking; a tree it accepts must write and read back.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzedStream.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Prog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  if (size > (1u << 20)) return 0;
  TVFile& in = FuzzedStream(data, size);
  std::unique_ptr<TObj> root = TObj::CreateBlank();
  if (!root->ReadWholeTree(in)) return 0;

  TVFile out(FuzzScratch(), "*out");
  out.Clear();
  out.WriteInt(root->NumberObjects(0));
  root->WriteTree(out);
  std::unique_ptr<TObj> again = TObj::CreateBlank();
  if (!again->ReadWholeTree(out) || out.Position != out.Size()) std::abort();
  return 0;
}
