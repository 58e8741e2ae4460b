// The stack machine on three programs, against the same programs in Lua 5.4
// run in the same process: an arithmetic loop of 10 million steps, the sum of
// an array of 1 million elements and a text built by 100,000 concatenations;
// and one short statement run 100,000 times, as the board runs statements
// after each change, against a Lua function called as often from C.
// The counter ratio_to_lua is the machine's time over Lua's (below 1: faster).
//
// The board's variables are named, stored and watched: every repetition of a
// statement reads and writes them in the part's variable list. The Lua
// programs keep them as globals for the same work (only the loop counter is
// local); a Lua local would be a register that nothing outside ever sees.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "ProgramStart.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"
#include "script/run/SimMain.h"

#ifdef TARMOLA_WITH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

constexpr int kLoopSteps = 10000000;
constexpr int kArraySize = 1000000;
constexpr int kConcatenations = 100000;
constexpr int kShortRuns = 100000;

struct TBoard {
  TProgF Prog;
  TSimMainF Sim;
  TPrintF Print;
  TExecDM Exec;
  TObj Root{nullptr, "Board", kKindControl, -1};
  TObj* Part = new TObj(&Root, "P", kKindControl, -1);

  int Variable(const std::string& name, std::uint8_t type, std::int32_t count, bool array) {
    TVariableEntry entry;
    entry.Name = name;
    entry.Key = (static_cast<std::uint32_t>(kRelationOwn) << kKeyRelationShift) | type | kKeyNamed;
    entry.Value = std::make_unique<TValData>(Part);
    TValData& v = *entry.Value;
    v.Type = type;
    v.DimCount = array ? 1 : 0;
    v.Dims = {count, 1, 1, 1};
    v.Count = count;
    for (TValues* set : {&v.Values, &v.PendingValues}) {
      if (type == kValueReal) set->Reals.assign(static_cast<std::size_t>(count), 0.0);
      if (type == kValueText) set->Texts.assign(static_cast<std::size_t>(count), "");
    }
    Part->Variables.push_back(std::move(entry));
    return static_cast<int>(Part->Variables.size() - 1) * 2;
  }
  TValData& Var(int v) { return *Part->Variables[static_cast<std::size_t>(v / 2)].Value; }
  int Statement(std::initializer_list<std::int32_t> body) {
    const int start = static_cast<int>(Part->Code.size());
    Part->Code.insert(Part->Code.end(), {0, 0});
    Part->Code.insert(Part->Code.end(), body.begin(), body.end());
    Part->Code.insert(Part->Code.end(), {1, static_cast<std::int32_t>(kEndTokenBit)});
    Part->Code[static_cast<std::size_t>(start + 1)] = static_cast<std::int32_t>(Part->Code.size()) - start;
    return start;
  }
};

// s =+= (0 : N - 1) * 2 + 1
double MachineLoop(TBoard& board, int statement, int s) {
  board.Exec.Run(board.Part, statement, nullptr, kCauseCompiled);
  return board.Var(s).Values.Reals[0];
}

#ifdef TARMOLA_WITH_LUA
const char* const kLuaPrograms[] = {
    "s = 0 for i = 0, 9999999 do s = s + i * 2 + 1 end return s",
    "s = 0 for i = 1, #a do s = s + a[i] end return s",
    "t = '' for i = 1, 100000 do t = t .. 'x' end return #t",
    nullptr,
};

// The short statement's counterpart: a function run once after each change
// of its input.
void RunLuaShortStatement(lua_State* lua) {
  luaL_dostring(lua, "function f() b = a * 2 + 1 end");
  for (int i = 0; i < kShortRuns; ++i) {
    lua_pushinteger(lua, i);
    lua_setglobal(lua, "a");
    lua_getglobal(lua, "f");
    lua_call(lua, 0, 0);
  }
}

// Seconds of the fastest of three runs of the program.
double LuaSeconds(int program) {
  static std::map<int, double> measured;
  if (auto found = measured.find(program); found != measured.end()) return found->second;
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  luaL_dostring(lua, "a = {} for i = 1, 1000000 do a[i] = i end");
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (kLuaPrograms[program])
      luaL_dostring(lua, kLuaPrograms[program]);
    else
      RunLuaShortStatement(lua);
    lua_settop(lua, 0);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  lua_close(lua);
  measured[program] = best;
  return best;
}
#endif

void Report(benchmark::State& state, int program, double machineSeconds) {
#ifdef TARMOLA_WITH_LUA
  const double lua = LuaSeconds(program);
  state.counters["lua_ms"] = lua * 1000;
  state.counters["ratio_to_lua"] = machineSeconds / lua;
#else
  (void)state;
  (void)program;
  (void)machineSeconds;
#endif
}

template <class Body>
void Measure(benchmark::State& state, int program, Body body) {
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  Report(state, program, total / static_cast<double>(runs));
}

void BM_ArithmeticLoop(benchmark::State& state) {
  TBoard board;
  const int s = board.Variable("s", kValueReal, 1, false);
  const int statement = board.Statement({kOpCompoundTarget, s, kOpInteger, 0, kOpInteger, kLoopSteps - 1, kOpRange,
                                         kOpInteger, 2, kOpMultiply, kOpInteger, 1, kOpAdd, kOpReversedAdd, kOpCompoundStore,
                                         kOpDrop, 1});
  Measure(state, 0, [&] { benchmark::DoNotOptimize(MachineLoop(board, statement, s)); });
}
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArraySum(benchmark::State& state) {
  TBoard board;
  const int s = board.Variable("s", kValueReal, 1, false);
  const int a = board.Variable("a", kValueReal, kArraySize, true);
  for (int i = 0; i < kArraySize; ++i) board.Var(a).Values.Reals[static_cast<std::size_t>(i)] = i + 1;
  // s =+= a
  const int statement = board.Statement({kOpCompoundTarget, s, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1});
  Measure(state, 1, [&] { benchmark::DoNotOptimize(MachineLoop(board, statement, s)); });
}
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StringBuild(benchmark::State& state) {
  TBoard board;
  const int t = board.Variable("t", kValueText, 1, false);
  board.Part->StringPool.push_back("x");
  // t = (0 : N - 1, t !! "x")
  const int statement = board.Statement({kOpTarget, t, kOpInteger, 0, kOpInteger, kConcatenations - 1, kOpRange,
                                         kOpVariable, t, kOpString, 0, kOpConcat, kOpComma, kOpAssign, kOpDrop, 1});
  Measure(state, 2, [&] {
    board.Var(t).Values.Texts[0].clear();
    board.Exec.Run(board.Part, statement, nullptr, kCauseCompiled);
    benchmark::DoNotOptimize(board.Var(t).Values.Texts[0].size());
  });
}
BENCHMARK(BM_StringBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShortStatement(benchmark::State& state) {
  TBoard board;
  const int a = board.Variable("a", kValueReal, 1, false);
  const int b = board.Variable("b", kValueReal, 1, false);
  // b = a * 2 + 1, after every change of a
  const int statement = board.Statement({kOpTarget, b, kOpVariable, a, kOpInteger, 2, kOpMultiply, kOpInteger, 1,
                                         kOpAdd, kOpAssign, kOpDrop, 1});
  Measure(state, 3, [&] {
    for (int i = 0; i < kShortRuns; ++i) {
      board.Var(a).Values.Reals[0] = i;
      board.Exec.Run(board.Part, statement, nullptr, kCauseVariable);
    }
    benchmark::DoNotOptimize(board.Var(b).Values.Reals[0]);
  });
}
BENCHMARK(BM_ShortStatement)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
