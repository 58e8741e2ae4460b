// Random text as a part's statements: the compiler must end with code or with
// messages, never crash or hang, and what it leaves must be sound code that
// the stored-code validator accepts and a second compile reproduces.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/Prog.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Every statement: a length that steps onto the next one, and its end pair.
void CheckWalk(const std::vector<std::int32_t>& code) {
  std::size_t at = 0;
  while (at < code.size()) {
    Require(at + 1 < code.size() && code[at] == kOpBegin);
    const std::size_t length = StatementStep(code[at + 1]);
    Require(length >= 4 && at + length <= code.size());
    Require(code[at + length - 2] == kOpEnd);
    Require((static_cast<std::uint32_t>(code[at + length - 1]) & kEndTokenBit) != 0);
    at += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  new TObj(part, "C", kKindText, 0);  // a child for C@x references
  part->Source.assign(reinterpret_cast<const char*>(data), size);

  compiler.CompilePart(part, false);
  CheckWalk(part->Code);
  const std::string fault = ValidateCompiledForm(*part);
  if (!fault.empty()) std::fprintf(stderr, "compiled code refused: %s\n", fault.c_str());
  Require(fault.empty());

  const std::vector<std::int32_t> first = part->Code;
  compiler.CompilePart(part, false);
  Require(part->Code == first);
  return 0;
}
