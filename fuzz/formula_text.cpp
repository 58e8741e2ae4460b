// Formula texts typed into a text part, of any content: normalising,
// rewriting and reading them never crashes, and the joined tokens always
// hold every token once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "board/ValueFormula.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string normalized = NormalizeFormula(typed);
  TFormulaTokens tokens = SplitFormula(normalized);
  const std::size_t count = tokens.Tokens.size();
  RewriteFormulaNames(tokens, [](const std::string&) {});
  if (tokens.Tokens.size() != count) std::abort();
  const TFormulaShape shape = ReadFormulaShape(tokens);
  if (shape.Assignment >= static_cast<int>(count)) std::abort();
  if (shape.Assignment < 0 && !shape.Clearing.empty()) std::abort();
  return 0;
}
