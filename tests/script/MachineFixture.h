/*
 * TLoggingExec wraps TExecDM::Run so that it records each run as "statement:cause" and calls an
 * optional hook before the real run. MachineFixture writes a part's variables, attributes,
 * constants and statements straight into its tables, runs them through Exec and searches
 * Print.Queue for output. A variable index is twice the entry's position in Part->Variables, and
 * Var, Key and Depends divide by 2 to find the entry again.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/run/SimMain.h"

// A stack machine that logs every run it is asked for ("statement:cause")
// and can act before a run starts (a clock that moves, a stack filled).
class TLoggingExec : public TExecDM {
 public:
  void Run(TObj* part, int statement, TObj* sourceObject, int cause) override {
    // The log entry is written before the hook runs, so a hook that starts runs of its own sees
    // this entry first.
    Log.push_back(std::to_string(statement) + ":" + std::to_string(cause));
    // An empty hook is skipped. A set hook runs before the real run, so any state it sets is in
    // place when that run reads it.
    if (BeforeRun) BeforeRun(statement, cause);
    TExecDM::Run(part, statement, sourceObject, cause);
  }
  std::vector<std::string> Log;
  std::function<void(int, int)> BeforeRun;
};

// A part with hand-built variables and hand-assembled statements, run by the
// real machine with the compiler's run-time report and the message queue.
class MachineFixture : public ::testing::Test {
 protected:
  MachineFixture() : Root(nullptr, "Board", kKindControl, -1), Part(new TObj(&Root, "P", kKindControl, -1)) {}

  // A user variable of the part; returns its variable index (even).
  int AddVariable(const std::string& name, std::uint8_t type, std::initializer_list<std::int32_t> dims = {}) {
    TVariableEntry entry;
    entry.Name = name;
    // The key joins the own relation, the value type bits and the named flag.
    entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | type | kKeyNamed;
    entry.Value = std::make_unique<TValData>(Part);
    TValData& v = *entry.Value;
    v.Type = type;
    // Unused dimensions stay 1 and Count is the product of the given ones. For example, dims {2,3}
    // gives Dims {2,3,1,1} and Count 6, while no dims gives a scalar with Count 1.
    v.DimCount = static_cast<std::int8_t>(dims.size());
    v.Dims = {1, 1, 1, 1};
    std::copy(dims.begin(), dims.end(), v.Dims.begin());
    v.Count = 1;
    for (std::int32_t d : dims) v.Count *= d;
    const auto n = static_cast<std::size_t>(v.Count);
    // Both the current and the pending set are sized to Count, and only the vector matching the
    // type is filled.
    for (TValues* set : {&v.Values, &v.PendingValues}) {
      if (type == kValueReal) set->Reals.assign(n, 0.0);
      if (type == kValueInteger) set->Integers.assign(n, 0);
      if (type == kValueText) set->Texts.assign(n, "");
    }
    Part->Variables.push_back(std::move(entry));
    // For example, the third entry returns index 4.
    return static_cast<int>(Part->Variables.size() - 1) * 2;
  }
  // An attribute of the part itself.
  int AddAttribute(const std::string& name, int id) {
    TVariableEntry entry;
    entry.Name = name;
    // The attribute id goes into the key's id field. No value is made, and Referenced points at
    // the part itself.
    entry.Key = (static_cast<std::uint32_t>(kRelationSelf) << kKeyRelationShift) |
                (static_cast<std::uint32_t>(id) << kKeyIdShift) | kKeyNamed;
    entry.Referenced = Part;
    Part->Variables.push_back(std::move(entry));
    return static_cast<int>(Part->Variables.size() - 1) * 2;
  }
  TValData& Var(int v) { return *Part->Variables[static_cast<std::size_t>(v / 2)].Value; }
  std::uint32_t& Key(int v) { return Part->Variables[static_cast<std::size_t>(v / 2)].Key; }
  // Unlike variables, a constant's index is its plain position in Constants.
  int Constant(double value) {
    Part->Constants.push_back(value);
    return static_cast<int>(Part->Constants.size() - 1);
  }
  // Appends a statement (head, body, end pair); returns its position.
  int Statement(const std::vector<std::int32_t>& body, std::uint32_t word1Bits = 0) {
    const int start = static_cast<int>(Part->Code.size());
    Part->Code.push_back(0);
    Part->Code.push_back(0);
    Part->Code.insert(Part->Code.end(), body.begin(), body.end());
    Part->Code.push_back(1);
    Part->Code.push_back(static_cast<std::int32_t>(kEndTokenBit));
    Part->Code[static_cast<std::size_t>(start + 1)] =
        static_cast<std::int32_t>((Part->Code.size() - static_cast<std::size_t>(start)) | word1Bits);
    return start;
  }
  void Depends(int v, int statement) { Var(v).Dependants.emplace_back(Part, statement); }
  // The run has no source object, and its cause defaults to kCauseCompiled.
  void Run(int statement, int cause = kCauseCompiled) { Exec.Run(Part, statement, nullptr, cause); }
  std::uint32_t Word1(int statement) { return static_cast<std::uint32_t>(Part->Code[static_cast<std::size_t>(statement + 1)]); }
  bool Printed(const std::string& piece) const {
    return std::any_of(Print.Queue.begin(), Print.Queue.end(),
                       [&piece](const std::string& line) { return line.find(piece) != std::string::npos; });
  }

  TProgF Prog;
  TSimMainF Sim;
  TPrintF Print;
  TLoggingExec Exec;
  // Members are built in declaration order, so Root exists before Part's initializer takes its
  // address.
  TObj Root;
  TObj* Part;
};
