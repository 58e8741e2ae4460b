// The stack machine on three programs, against the same programs in Lua 5.4
// run in the same process: an arithmetic loop of 10 million steps, the sum of
// an array of 1 million elements and a text built by 100,000 concatenations;
// one short statement run 100,000 times, as the board runs statements after
// each change, against a Lua function called as often from C; and texts
// built by 25,000 to 200,000 appends, against Lua's naive concatenation.
//
// Every Lua run has a fresh Lua state (the array is made before the clock
// starts) and is timed per repetition as the machine is. Both are timed by
// the CPU time of the thread: the machine may be busy with other work. The board's
// variables are named, stored and watched: every repetition of a statement
// reads and writes them in the part's variable list. Lua runs each program
// in two forms: with globals (a table look-up, the nearest to the board's
// named variables) and with locals (registers, the fastest Lua there is).
// The ratios are the machine's time over Lua's (below 1: faster); the goal
// is the locals form within 1.5 times for the arithmetic loop and ahead of
// it for the rest.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchSupport.h"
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
// Appends of one character: 100,000 for the program beside the others, and
// the sizes at which the growth of the cost shows.
constexpr int kConcatenations = 100000;
constexpr int kAppendSizes[] = {25000, 50000, 100000, 200000};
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

// Seconds of CPU this thread has used.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Body>
void Measure(benchmark::State& state, Body body) {
  for (auto _ : state) {
    const double start = ThreadSeconds();
    body();
    state.SetIterationTime(ThreadSeconds() - start);
  }
}

void BM_ArithmeticLoop(benchmark::State& state) {
  TBoard board;
  const int s = board.Variable("s", kValueReal, 1, false);
  const int statement = board.Statement({kOpCompoundTarget, s, kOpInteger, 0, kOpInteger, kLoopSteps - 1, kOpRange,
                                         kOpInteger, 2, kOpMultiply, kOpInteger, 1, kOpAdd, kOpReversedAdd, kOpCompoundStore,
                                         kOpDrop, 1});
  Measure(state, [&] { benchmark::DoNotOptimize(MachineLoop(board, statement, s)); });
}
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ArraySum(benchmark::State& state) {
  TBoard board;
  const int s = board.Variable("s", kValueReal, 1, false);
  const int a = board.Variable("a", kValueReal, kArraySize, true);
  for (int i = 0; i < kArraySize; ++i) board.Var(a).Values.Reals[static_cast<std::size_t>(i)] = i + 1;
  // s =+= a
  const int statement = board.Statement({kOpCompoundTarget, s, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1});
  Measure(state, [&] { benchmark::DoNotOptimize(MachineLoop(board, statement, s)); });
}
BENCHMARK(BM_ArraySum)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StringBuild(benchmark::State& state) {
  TBoard board;
  const int t = board.Variable("t", kValueText, 1, false);
  board.Part->StringPool.push_back("x");
  // t = (0 : N - 1, t !! "x")
  const auto appends = static_cast<std::int32_t>(state.range(0));
  const int statement = board.Statement({kOpTarget, t, kOpInteger, 0, kOpInteger, appends - 1, kOpRange,
                                         kOpVariable, t, kOpString, 0, kOpConcat, kOpComma, kOpAssign, kOpDrop, 1});
  Measure(state, [&] {
    board.Var(t).Values.Texts[0].clear();
    board.Exec.Run(board.Part, statement, nullptr, kCauseCompiled);
    if (board.Var(t).Values.Texts[0].size() != static_cast<std::size_t>(appends)) state.SkipWithError("wrong text");
  });
}
BENCHMARK(BM_StringBuild)
    ->Arg(kAppendSizes[0])
    ->Arg(kAppendSizes[1])
    ->Arg(kAppendSizes[2])
    ->Arg(kAppendSizes[3])
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void BM_ShortStatement(benchmark::State& state) {
  TBoard board;
  const int a = board.Variable("a", kValueReal, 1, false);
  const int b = board.Variable("b", kValueReal, 1, false);
  // b = a * 2 + 1, after every change of a
  const int statement = board.Statement({kOpTarget, b, kOpVariable, a, kOpInteger, 2, kOpMultiply, kOpInteger, 1,
                                         kOpAdd, kOpAssign, kOpDrop, 1});
  Measure(state, [&] {
    for (int i = 0; i < kShortRuns; ++i) {
      board.Var(a).Values.Reals[0] = i;
      board.Exec.Run(board.Part, statement, nullptr, kCauseVariable);
    }
    benchmark::DoNotOptimize(board.Var(b).Values.Reals[0]);
  });
}
BENCHMARK(BM_ShortStatement)->Unit(benchmark::kMillisecond)->UseManualTime();


#ifdef TARMOLA_WITH_LUA
// ---- Lua, a fresh state per run ----

enum class TLuaForm { Globals, Locals };

const char* LuaProgram(const std::string& program, TLuaForm form) {
  const bool g = form == TLuaForm::Globals;
  if (program == "ArithmeticLoop")
    return g ? "s = 0 for i = 0, 9999999 do s = s + i * 2 + 1 end return s"
             : "local s = 0 for i = 0, 9999999 do s = s + i * 2 + 1 end return s";
  if (program == "ArraySum")
    return g ? "s = 0 for i = 1, #a do s = s + a[i] end return s"
             : "local a = a local s = 0 for i = 1, #a do s = s + a[i] end return s";
  if (program == "StringBuild")
    return g ? "t = '' for i = 1, N do t = t .. 'x' end return #t"
             : "local t = '' for i = 1, N do t = t .. 'x' end return #t";
  // The short statement: the function the board's statement stands for.
  return g ? "function f() b = a * 2 + 1 end" : "local b = 0 function f(a) b = a * 2 + 1 end";
}

void BM_Lua(benchmark::State& state, std::string program, TLuaForm form, int appends) {
  for (auto _ : state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (program == "ArraySum") luaL_dostring(lua, "a = {} for i = 1, 1000000 do a[i] = i end");
    lua_pushinteger(lua, appends);
    lua_setglobal(lua, "N");
    const double start = ThreadSeconds();
    if (program != "ShortStatement") {
      if (luaL_dostring(lua, LuaProgram(program, form)) != LUA_OK) state.SkipWithError(lua_tostring(lua, -1));
    } else {
      luaL_dostring(lua, LuaProgram(program, form));
      lua_getglobal(lua, "f");
      const int f = lua_gettop(lua);
      for (int i = 0; i < kShortRuns; ++i) {
        if (form == TLuaForm::Globals) {
          lua_pushinteger(lua, i);
          lua_setglobal(lua, "a");
          lua_pushvalue(lua, f);
          lua_call(lua, 0, 0);
        } else {
          lua_pushvalue(lua, f);
          lua_pushinteger(lua, i);
          lua_call(lua, 1, 0);
        }
      }
    }
    state.SetIterationTime(ThreadSeconds() - start);
    lua_close(lua);
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef TARMOLA_WITH_LUA
  for (const char* program : {"ArithmeticLoop", "ArraySum", "ShortStatement"})
    for (const auto& [form, name] : {std::pair{TLuaForm::Globals, "globals"}, std::pair{TLuaForm::Locals, "locals"}})
      benchmark::RegisterBenchmark(("BM_Lua_" + std::string(name) + "/" + program).c_str(), BM_Lua, program, form, 0)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
  for (int appends : kAppendSizes)
    for (const auto& [form, name] : {std::pair{TLuaForm::Globals, "globals"}, std::pair{TLuaForm::Locals, "locals"}})
      benchmark::RegisterBenchmark(
          ("BM_Lua_" + std::string(name) + "/StringBuild/" + std::to_string(appends)).c_str(), BM_Lua,
          "StringBuild", form, appends)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime();
#endif
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
#ifdef TARMOLA_WITH_LUA
    std::printf("\nThe machine's CPU time over Lua's (below 1: the machine is faster)\n");
    std::printf("  %-22s %10s %12s %12s %10s %10s\n", "program", "machine", "Lua globals", "Lua locals", "/globals",
                "/locals");
    auto row = [&](const std::string& label, const std::string& ours, const std::string& lua, double aim) {
      const auto m = reporter.Time(ours + "/manual_time");
      const auto g = reporter.Time("BM_Lua_globals/" + lua + "/manual_time");
      const auto l = reporter.Time("BM_Lua_locals/" + lua + "/manual_time");
      if (!m || !g || !l) return;
      std::printf("  %-22s %8.2f ms %9.2f ms %9.2f ms %10.2f %10.2f\n", label.c_str(), *m, *g, *l, *m / *g, *m / *l);
      const std::string aimText = aim > 1 ? "within " + Figure(aim, 1, "x") + " Lua locals" : "ahead of Lua locals";
      PrintGoal("stack machine " + label + " (" + aimText + ")", Figure(*m, 2, "ms CPU"),
                "Lua locals " + Figure(*l, 2, "ms") + ", globals " + Figure(*g, 2, "ms"), *m / *l, *m / *l < aim);
    };
    row("arithmetic loop", "BM_ArithmeticLoop", "ArithmeticLoop", 1.5);
    row("array sum", "BM_ArraySum", "ArraySum", 1.0);
    row("short statement", "BM_ShortStatement", "ShortStatement", 1.0);
    for (int appends : kAppendSizes) {
      const std::string n = std::to_string(appends);
      row("text of " + n + " appends", "BM_StringBuild/" + n, "StringBuild/" + n, 1.0);
    }
    // Linear growth: the time per append stays level from the smallest size to the largest.
    const auto small = reporter.Time("BM_StringBuild/" + std::to_string(kAppendSizes[0]) + "/manual_time");
    const auto large = reporter.Time("BM_StringBuild/" + std::to_string(kAppendSizes[3]) + "/manual_time");
    if (small && large) {
      const double growth = (*large / kAppendSizes[3]) / (*small / kAppendSizes[0]);
      std::printf("  time per append at %d over that at %d: %.2f (1 is linear, %d quadratic)\n", kAppendSizes[3],
                  kAppendSizes[0], growth, kAppendSizes[3] / kAppendSizes[0]);
      PrintGoal("5 text appends amortised linear (per-append time 200k / 25k < 2)", Figure(growth, 2, "x"),
                "linear 1.00 x, quadratic 8.00 x", growth, growth < 2);
    }
#endif
  });
}
