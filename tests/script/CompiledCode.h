#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/Prog.h"

// A board with one part under test, compiled by a compiler of its own.
class CompiledPart : public ::testing::Test {
 protected:
  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* part = new TObj(&root, "P", kKindText, 0);

  // Compiles the part's text; whether it compiled without a message.
  bool Compile(const std::string& source, TObj* which = nullptr) {
    TObj* target = which ? which : part;
    target->Source = source;
    compiler.CompilePart(target, false);
    const bool compiled = !compiler.ErrorFlag;
    // Whatever the compiler leaves must pass the check of stored code.
    EXPECT_EQ(ValidateCompiledForm(*target), "") << source;
    return compiled;
  }
  int Var(const std::string& reference, TObj* which = nullptr) {
    return compiler.FindVariable(which ? which : part, reference);
  }
  // The compiled statements of the part, word 0 to the end pair each.
  std::vector<std::vector<std::int32_t>> Statements(TObj* which = nullptr) const {
    const std::vector<std::int32_t>& code = (which ? which : part)->Code;
    std::vector<std::vector<std::int32_t>> statements;
    for (std::size_t at = 0; at + 1 < code.size();) {
      const std::size_t length = StatementStep(code[at + 1]);
      if (length < 4 || at + length > code.size()) {
        ADD_FAILURE() << "statement at " << at << " has length " << length;
        break;
      }
      statements.emplace_back(code.begin() + static_cast<std::ptrdiff_t>(at),
                              code.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
    }
    return statements;
  }
  // The body words of statement n: after the head and prefix, before the end pair.
  std::vector<std::int32_t> Body(std::size_t n, TObj* which = nullptr) const {
    const auto statements = Statements(which);
    if (n >= statements.size()) return {-999};
    const std::vector<std::int32_t>& s = statements[n];
    std::size_t from = 2;
    if (s.size() > 3 && s[2] == kOpConditionPrefix) from = 4 + static_cast<std::size_t>(s[3]);
    return {s.begin() + static_cast<std::ptrdiff_t>(from), s.end() - 2};
  }
  // The message lines of the board, joined.
  std::string Messages() const {
    std::string all;
    for (const TCompileMessage& line : root.CompileErrors) all += line.Line + "\n";
    return all;
  }
};

// Records the statements it is asked to run as (part name, word 0, cause).
class TStatementLog : public TExecDM {
 public:
  struct TEntry {
    std::string Part;
    int Statement;
    int Cause;
    bool operator==(const TEntry&) const = default;
  };
  void Run(TObj* part, int statement, TObj*, int cause) override {
    Runs.push_back({part->Name, statement, cause});
    if (Throw) throw std::runtime_error("out of memory");
  }
  std::vector<TEntry> Runs;
  bool Throw = false;
};
