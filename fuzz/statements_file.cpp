// Any bytes as a statements file read back into a small board: decoding,
// header paths and blocks must end with the parts' texts set and compiled,
// never crash or hang, and the code they leave must be sound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/Prog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  new TObj(part, "C", kKindText, 0);
  new TObj(&root, "Q]x", kKindControl, 0);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  compiler.ApplyAllExpressions(part, TProgF::DecodeStatementsFile(bytes));
  for (const TObj* p : {&root, part, part->Children[0], root.Children[1]})
    if (!ValidateCompiledForm(*p).empty()) std::abort();
  return 0;
}
