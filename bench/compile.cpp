// Compiling a part of 1,000 statements of typical length: lexer, declarations,
// postfix conversion, code generation and trigger registration together.
#include <benchmark/benchmark.h>

#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Prog.h"

namespace {

constexpr int kStatements = 1000;

// Ten kinds of statement as boards write them, cycled with fresh names so that
// the variable list grows as in a large part.
std::string TypicalSource() {
  std::string text = "int arr[10]; double total; string unit = \"cm\";\n";
  int written = 3;
  for (int i = 0; written < kStatements; ++i) {
    const std::string n = std::to_string(i);
    const std::string lines[] = {
        "x" + n + " = a" + n + " * 2 + b" + n + " / 3;",
        "if (x" + n + " > 10) { y" + n + " = Sin(x" + n + ") * 3.5; } else { y" + n + " = 0; }",
        "s" + n + " = Str(x" + n + ", 2) !! unit;",
        "arr[" + std::to_string(i % 10) + "] = x" + n + " * x" + n + ";",
        "total += arr[" + std::to_string(i % 10) + "] + C@x;",
        "@x = @x + (x" + n + " < 5 ? 1 : -1);",
        "t" + n + " #= Floor(@mousex / 10) * 10;",
        "2*u" + n + " + v" + n + " = y" + n + ";",
    };
    for (const std::string& line : lines) {
      if (written == kStatements) break;
      text += line + "\n";
      // An if/else line holds its condition and two statements.
      written += line.rfind("if", 0) == 0 ? 3 : 1;
    }
  }
  return text;
}

void BM_Compile1000Statements(benchmark::State& state) {
  TProgF compiler;
  TObj root(nullptr, "root", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  new TObj(part, "C", kKindText, 0);
  part->Source = TypicalSource();
  compiler.CompilePart(part, false);
  if (compiler.ErrorFlag) {
    state.SkipWithError("the benchmark's source does not compile");
    return;
  }
  for (auto _ : state) {
    compiler.CompilePart(part, false);
    benchmark::DoNotOptimize(part->Code.data());
  }
  state.SetItemsProcessed(state.iterations() * kStatements);
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(kStatements), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Compile1000Statements)->Unit(benchmark::kMillisecond);

}  // namespace
