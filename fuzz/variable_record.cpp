// Variable and equation records come with every part record of a board file.
// Input: records one after another, each a variable or an equation as the
// first byte says. Whatever reads back must hold together and write out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzedStream.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "model/EquationData.h"
#include "model/ValData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVFile& stream = FuzzedStream(data, size);
  auto part = std::make_unique<TObj>(nullptr, "p", kKindText, 0);
  TPartTable parts;
  parts.Parts = {part.get(), nullptr};
  TVFile out(FuzzScratch(), "*out");
  out.Clear();
  for (int i = 0; i < 16 && stream.Position < stream.Size(); ++i) {
    std::int8_t which = 0;
    stream.ReadChar(which);
    if (which & 1) {
      TEquationData equation(part.get());
      if (!equation.ReadFromStream(stream)) break;
      equation.WriteToStream(out);
      continue;
    }
    TValData variable;
    const bool ok = variable.ReadFromStream(part.get(), stream, parts);
    const std::size_t count = static_cast<std::size_t>(variable.Count);
    const std::size_t held = variable.Type == kValueReal      ? variable.Values.Reals.size()
                             : variable.Type == kValueInteger ? variable.Values.Integers.size()
                             : variable.Type == kValueText    ? variable.Values.Texts.size()
                                                              : count;
    if (held != count || (ok && variable.PendingMarks.size() != count)) std::abort();
    variable.Pending = false;  // never registered with a run engine
    if (!ok) break;
    variable.WriteToStream(out);
  }
  return 0;
}
