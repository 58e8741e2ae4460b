// The stack machine on hand-assembled statements: repetitions over arrays,
// element reads, delayed stores, refused restarts, the time limit, the stack
// bounds and the error path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "MachineFixture.h"
#include "script/Vocabulary.h"
#include "support/FakeClock.h"

namespace {

using Machine = MachineFixture;

// Here b = a + 1 runs once per element of a. Traced, element 0 gives 1 + 1 = 2 and element 4 gives
// 5 + 1 = 6. Afterwards word 1 of the statement must equal the size of the code, and the stack
// must be empty again.
TEST_F(Machine, ArrayExpressionRepeatsOncePerElement) {
  const int a = AddVariable("a", kValueReal, {5});
  const int b = AddVariable("b", kValueReal, {5});
  Var(a).Values.Reals = {1, 2, 3, 4, 5};
  // These are the hand-assembled words for b = a + 1: the target b, a push of a, the integer 1, an
  // add, the store, and a drop of one slot.
  const int s = Statement({kOpTarget, b, kOpVariable, a, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  Run(s);
  EXPECT_EQ(Var(b).Values.Reals, (std::vector<double>{2, 3, 4, 5, 6}));
  EXPECT_EQ(Word1(s), static_cast<std::uint32_t>(Part->Code.size()));
  EXPECT_EQ(Exec.StackHeight(), 0);
}

// When the source has fewer elements than the target, its last value fills the rest. Copying a =
// {4, 7} into five elements gives 4, 7, 7, 7, 7. A plain value fills the whole declared integer
// array, and -3.9 becomes -3 in each element.
TEST_F(Machine, PlainValueAndBlockCopyFillAWholeArray) {
  const int a = AddVariable("a", kValueReal, {2});
  const int b = AddVariable("b", kValueReal, {5});
  const int c = AddVariable("c", kValueInteger, {3});
  Var(a).Values.Reals = {4, 7};
  // c is marked declared, so the real -3.9 is stored as an integer and c keeps its integer type.
  Var(c).Flags |= kVarDeclared;
  Run(Statement({kOpTarget, b, kOpVariable, a, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Var(b).Values.Reals, (std::vector<double>{4, 7, 7, 7, 7}));
  Run(Statement({kOpTarget, c, kOpReal, Constant(-3.9), kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Var(c).Values.Integers, (std::vector<std::int32_t>{-3, -3, -3}));
}

// Subscripts count from zero and fractional ones interpolate. For a = {10, 20, 30}, 1.5 lies
// halfway between 20 and 30, giving 25. A subscript of 2.5 or -3 clamps to the last or first
// element. An integer array still interpolates: n = {1, 2} at 0.5 gives 1.5.
TEST_F(Machine, FractionalSubscriptsInterpolateAndClamp) {
  const int a = AddVariable("a", kValueReal, {3});
  const int n = AddVariable("n", kValueInteger, {2});
  const int r = AddVariable("r", kValueReal);
  Var(a).Values.Reals = {10, 20, 30};
  Var(n).Values.Integers = {1, 2};
  struct Case {
    int variable;
    double subscript;
    double expected;
  };
  for (const Case& c : {Case{a, 1.5, 25}, Case{a, 2.5, 30}, Case{a, -3, 10}, Case{n, 0.5, 1.5}}) {
    // The two words after kOpElement are the variable and the number of subscripts taken from the
    // stack, here 1.
    Run(Statement({kOpTarget, r, kOpReal, Constant(c.subscript), kOpElement, c.variable, 1, kOpAssign, kOpDrop, 1}));
    EXPECT_DOUBLE_EQ(Var(r).Values.Reals[0], c.expected) << c.subscript;
  }
}

// m is 3 by 4 and is filled row by row with 0 to 11. So m[1] is the row starting at flat index 4,
// and m[1] + 0 repeats over that row's four elements, copying 4, 5, 6 and 7 into row.
TEST_F(Machine, PartialSubscriptWalksTheRowAndExtraSubscriptIsIgnored) {
  const int m = AddVariable("m", kValueReal, {3, 4});
  const int row = AddVariable("row", kValueReal, {4});
  const int one = AddVariable("one", kValueReal);
  // The element at flat index i gets the value i, so element [r][c] holds r * 4 + c.
  for (int i = 0; i < 12; ++i) Var(m).Values.Reals[static_cast<std::size_t>(i)] = i;
  Run(Statement({kOpTarget, row, kOpInteger, 1, kOpElement, m, 1, kOpInteger, 0, kOpAdd, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Var(row).Values.Reals, (std::vector<double>{4, 5, 6, 7}));
  // row[2][9]: the second subscript of a one-dimensional array is ignored.
  Run(Statement({kOpTarget, one, kOpInteger, 2, kOpInteger, 9, kOpElement, row, 2, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Var(one).Values.Reals[0], 6);
}

// The fixture's Run logs the statement with cause 200. Storing 5 into x changes it, so the
// dependant t runs at once with cause 0 and copies 5 into y.
TEST_F(Machine, ImmediateStoreRunsDependantsWithCause0) {
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  const int s = Statement({kOpTarget, x, kOpInteger, 5, kOpAssign, kOpDrop, 1});
  const int t = Statement({kOpTarget, y, kOpVariable, x, kOpAssign, kOpDrop, 1});
  Depends(x, t);
  Run(s);
  EXPECT_EQ(Var(y).Values.Reals[0], 5);
  // Each log entry is the statement position and the cause, joined by a colon.
  EXPECT_EQ(Exec.Log, (std::vector<std::string>{std::to_string(s) + ":200", std::to_string(t) + ":0"}));
  // The same value again changes nothing and runs nothing.
  Exec.Log.clear();
  // x already holds 5, so the store is not a change. Only s itself is logged, and x keeps no
  // changed mark.
  Run(s);
  EXPECT_EQ(Exec.Log.size(), 1u);
  EXPECT_EQ(Key(x) & kKeyChanged, 0u);
}

// A delayed store leaves x at 0 and marks it Pending. It lists x once in Sim.DelayedVariables and
// does not start t until CommitDelayedVariables writes the value. At that point t runs with cause
// 206 and the list is emptied.
TEST_F(Machine, DelayedStoreWaitsForTheEngineStepThenRunsWithCause206) {
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  const int s = Statement({kOpTarget, x, kOpInteger, 5, kOpDelayedAssign, kOpDrop, 1});
  const int t = Statement({kOpTarget, y, kOpVariable, x, kOpAssign, kOpDrop, 1});
  Depends(x, t);
  Run(s);
  EXPECT_EQ(Var(x).Values.Reals[0], 0);
  EXPECT_TRUE(Var(x).Pending);
  EXPECT_EQ(Sim.DelayedVariables, (std::vector<TValData*>{&Var(x)}));
  EXPECT_EQ(Exec.Log.size(), 1u);

  // A second delayed store of the same variable must not list it twice, or the commit would handle
  // it twice.
  Run(s);  // registering again is idempotent
  EXPECT_EQ(Sim.DelayedVariables.size(), 1u);

  Sim.CommitDelayedVariables();
  EXPECT_EQ(Var(x).Values.Reals[0], 5);
  EXPECT_EQ(Var(y).Values.Reals[0], 5);
  EXPECT_FALSE(Var(x).Pending);
  EXPECT_TRUE(Sim.DelayedVariables.empty());
  EXPECT_EQ(Exec.Log.back(), std::to_string(t) + ":206");
}

// s computes x = x + 1 and depends on x, so its own store would start it again. That nested start
// is logged with cause 0 but refused, which is why x ends at 1 rather than 2. Word 1 is back to
// the value it had before the run.
TEST_F(Machine, SelfDependentStatementRunsOnceAndGetsItsWord1Back) {
  const int x = AddVariable("x", kValueReal);
  const int s = Statement({kOpTarget, x, kOpVariable, x, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  Depends(x, s);
  const std::uint32_t before = Word1(s);
  Run(s);
  EXPECT_EQ(Var(x).Values.Reals[0], 1);
  // The nested start from its own change is refused.
  EXPECT_EQ(Exec.Log, (std::vector<std::string>{std::to_string(s) + ":200", std::to_string(s) + ":0"}));
  EXPECT_EQ(Word1(s), before);
}

// Statement a computes y = x + 1 and statement b computes x = y + 1. Running a gives y = 1, and
// that change starts b nested, giving x = 2. The change of x would start a, which is still
// running, so that start is refused. That makes three log entries, and y stays 1.
TEST_F(Machine, StatementsSettingEachOtherStopWhereTheCycleCloses) {
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  const int a = Statement({kOpTarget, y, kOpVariable, x, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  const int b = Statement({kOpTarget, x, kOpVariable, y, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  Depends(x, a);
  Depends(y, b);
  Run(a);
  EXPECT_EQ(Var(y).Values.Reals[0], 1);
  EXPECT_EQ(Var(x).Values.Reals[0], 2);
  EXPECT_EQ(Exec.Log.size(), 3u);  // a, b nested, a refused
}

// outer sets x to 1, and its dependant slow adds 1 to each of z's 1000 elements. The fake clock,
// counted in milliseconds, is moved forward just as slow starts. With 29900 ms the whole
// repetition runs. With 30001 ms it is stopped with the time-out message.
TEST_F(Machine, TimeLimitStopsARepeatingStatementWithCode5) {
  TFakeClock clock;
  const int x = AddVariable("x", kValueReal);
  const int z = AddVariable("z", kValueReal, {1000});
  const int w = AddVariable("w", kValueReal);
  const int outer = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1});
  const int slow = Statement({kOpTarget, z, kOpVariable, z, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  const int after = Statement({kOpTarget, w, kOpVariable, z, kOpAssign, kOpDrop, 1});
  Depends(x, slow);
  Depends(z, after);
  // The nested run starts 29.9 s after the outermost one.
  Exec.BeforeRun = [&](int statement, int) {
    if (statement == slow) clock.Advance(29900);
  };
  const std::uint32_t word1 = Word1(slow);
  Run(outer);
  EXPECT_FALSE(Printed("実行時間タイムオーバー(３０秒)エラー"));  // 29.9 s: not yet
  Exec.BeforeRun = [&](int statement, int) {
    if (statement == slow) clock.Advance(30001);
  };
  // x is set back to 0 so that outer's store of 1 is again a change and slow starts once more.
  Var(x).Values.Reals[0] = 0;
  Run(outer);
  EXPECT_TRUE(Printed("P >> 実行時間タイムオーバー(３０秒)エラー"));
  // After the time-out, word 1 of slow is restored, and z's change mark is cleared without its
  // dependants running.
  EXPECT_EQ(Word1(slow), word1);
  // Its changes were not passed on, and the marks are gone, so that a later
  // change of z still reaches its dependants.
  EXPECT_EQ(Key(z) & kKeyChanged, 0u);
  EXPECT_EQ(Var(w).Values.Reals[0], 1);  // from the first, complete run
  // In the stopped run only z[0] to z[99] were incremented, from 1 to 2, so the limit is checked
  // after 100 repetitions. z[100] still holds 1 from the first run.
  EXPECT_EQ(Var(z).Values.Reals[99], 2);
  EXPECT_EQ(Var(z).Values.Reals[100], 1);
  Exec.BeforeRun = nullptr;
  // Run without the clock hook, slow completes and its change reaches after. w = z stores in every
  // repetition and so ends with the last element, which is 2.
  Run(slow);
  EXPECT_EQ(Var(w).Values.Reals[0], 2);
}

// inner is a plain store without repetitions, so 40000 ms on the clock does not stop it. y gets 2
// and nothing is printed.
TEST_F(Machine, StatementWithoutRepetitionsIsNeverTimedOut) {
  TFakeClock clock;
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  const int outer = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1});
  const int inner = Statement({kOpTarget, y, kOpInteger, 2, kOpAssign, kOpDrop, 1});
  Depends(x, inner);
  Exec.BeforeRun = [&](int statement, int) {
    if (statement == inner) clock.Advance(40000);
  };
  Run(outer);
  EXPECT_EQ(Var(y).Values.Reals[0], 2);
  EXPECT_TRUE(Print.Queue.empty());
}

// With both the stack top and the run base already at kStackLimit, the run is refused before any
// word executes. x stays 0, the stack error is printed, and StackTop does not move.
TEST_F(Machine, RunEntryAboveTheStackLimitReportsTheStackError) {
  const int x = AddVariable("x", kValueReal);
  const int s = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1});
  Exec.StackTop = TExecDM::kStackLimit;
  Exec.RunBase = TExecDM::kStackLimit;
  Run(s);
  EXPECT_EQ(Var(x).Values.Reals[0], 0);
  EXPECT_TRUE(Printed("計算スタックオーバーフローエラー"));
  EXPECT_EQ(Exec.StackTop, TExecDM::kStackLimit);
}

// Each store changes the next variable, so every statement starts nested inside the one before,
// and the stack runs out somewhere past v700 but before v799. Afterwards the stack is empty, no
// variable keeps a change mark and ChangedCount is 0, so later changes can still propagate.
TEST_F(Machine, DeepChainOfStatementsStopsAtTheStackAndLaterChangesStillPropagate) {
  // 800 variables v0..v799, statement i: v(i+1) = v(i), each nested in the
  // flush of the one before.
  std::vector<int> v;
  for (int i = 0; i < 800; ++i) v.push_back(AddVariable("v" + std::to_string(i), kValueReal));
  std::vector<int> s;
  for (int i = 0; i + 1 < 800; ++i)
    s.push_back(Statement({kOpTarget, v[static_cast<std::size_t>(i + 1)], kOpVariable, v[static_cast<std::size_t>(i)], kOpAssign, kOpDrop, 1}));
  for (int i = 0; i + 1 < 800; ++i) Depends(v[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(i)]);
  Var(v[0]).Values.Reals[0] = 1;
  Run(s[0]);
  EXPECT_TRUE(Printed("計算スタックオーバーフローエラー"));
  EXPECT_EQ(Var(v[700]).Values.Reals[0], 1);
  EXPECT_EQ(Var(v[799]).Values.Reals[0], 0);
  EXPECT_EQ(Exec.StackHeight(), 0);
  for (int vi : v) EXPECT_EQ(Key(vi) & kKeyChanged, 0u);
  EXPECT_EQ(Exec.ChangedCount, 0);
}

// Where the stack runs over, crossed with what the part's "@error"
// statements do with the error: the report offers it to them once, no run
// nested deeper starts, and the machine is whole afterwards.
enum class TOverflow { AtEntry, NestedChain, DeepStatement };
// None means no error statement is registered. Records copies the error text into seen. Clears
// assigns the pushed string to @error, and in that case the stack report must not be printed.
enum class THandler { None, Records, Clears };

// The tests cover each pair of overflow site and handler kind. The fields filled by Prepare are
// read afterwards by the test body.
class StackOverflow : public MachineFixture, public testing::WithParamInterface<std::tuple<TOverflow, THandler>> {
 protected:
  // Builds the statements of the case; returns the one to run.
  int Prepare() {
    // StartHeight keeps its default of 0 unless the case sets it, so NestedChain runs from an
    // empty stack.
    const auto [where, handler] = GetParam();
    int start = -1;
    if (where == TOverflow::AtEntry) {
      const int x = AddVariable("x", kValueReal);
      start = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1});
      // Starting at the limit reproduces the refused entry of
      // RunEntryAboveTheStackLimitReportsTheStackError.
      StartHeight = TExecDM::kStackLimit;
    } else if (where == TOverflow::NestedChain) {
      // v(i+1) = v(i) for 800 variables, each run nested in the flush of the one before.
      std::vector<int>& v = Chain;
      // Chain is kept in the fixture so that each round of the test can zero v1 to v799 and make
      // the chain change again.
      for (int i = 0; i < 800; ++i) v.push_back(AddVariable("v" + std::to_string(i), kValueReal));
      for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const int s = Statement({kOpTarget, v[i + 1], kOpVariable, v[i], kOpAssign, kOpDrop, 1});
        Depends(v[i], s);
        if (start < 0) start = s;
      }
      Var(v[0]).Values.Reals[0] = 1;
    } else {
      // Started just below the limit, the statement pushes past the last slot.
      std::vector<std::int32_t> body;
      // Each iteration appends two words, an integer push and its value. So the body pushes 300
      // values onto a stack that has one free slot below the limit, and then drops all 300.
      for (int i = 0; i < 300; ++i) body.insert(body.end(), {kOpInteger, i});
      body.insert(body.end(), {kOpDrop, 300});
      start = Statement(body);
      StartHeight = TExecDM::kStackLimit - 1;
    }
    if (handler != THandler::None) {
      // The @error attribute is added under kSysError, the same code the event table entry below
      // reacts to.
      const int error = AddAttribute("error", kSysError);
      if (handler == THandler::Records) {
        Seen = AddVariable("seen", kValueText);
        // seen = @error !! "": the text of the error.
        Handler = Statement({kOpTarget, Seen, kOpVariable, error, kOpString, -1, kOpConcat, kOpAssign, kOpDrop, 1});
        // A run the handler's change would start lies deeper still.
        const int echo = AddVariable("echo", kValueText);
        // Deeper depends on seen, so the handler's store into seen would start it. The test checks
        // that it never runs.
        Deeper = Statement({kOpTarget, echo, kOpVariable, Seen, kOpAssign, kOpDrop, 1});
        Depends(Seen, Deeper);
      } else {
        Handler = Statement({kOpTarget, error, kOpString, -1, kOpAssign, kOpDrop, 1});
      }
      // When the error attribute is set, this entry makes Handler run; its log entries carry
      // kSysError as the cause.
      Part->EventTable.push_back({kSysError, Part, Handler});
    }
    return start;
  }
  void RunFromStartHeight(int statement) {
    // StackTop and RunBase are set together, so that the run starts at StartHeight with nothing of
    // its own on the stack.
    Exec.StackTop = Exec.RunBase = StartHeight;
    Run(statement);
  }
  // Counts the log entries of the form "statement:cause" for one statement and one cause.
  int Count(int statement, int cause) const {
    return static_cast<int>(std::count(Exec.Log.begin(), Exec.Log.end(),
                                       std::to_string(statement) + ":" + std::to_string(cause)));
  }
  // Counts the print lines that contain the stack error text, wherever it appears in the line.
  int Reports() const {
    return static_cast<int>(std::count_if(Print.Queue.begin(), Print.Queue.end(), [](const std::string& line) {
      return line.find("計算スタックオーバーフローエラー") != std::string::npos;
    }));
  }

  int StartHeight = 0;
  std::vector<int> Chain;
  int Handler = -1;
  int Deeper = -1;
  int Seen = -1;
};

// Two rounds are run from the same start. Each round must return the stack to StartHeight, with
// RunNesting and ChangedCount at 0. The handler must have run exactly once per round. The report
// must appear once per round unless the handler clears the error.
TEST_P(StackOverflow, IsOfferedToTheErrorStatementsOnceAndNothingDeeperStarts) {
  const THandler handler = std::get<1>(GetParam());
  const int start = Prepare();
  // A second overflow after the first is offered and reported afresh.
  for (int round = 1; round <= 2; ++round) {
    // The loop starts at 1, so v0 keeps its 1 while the rest go back to 0, and the chain's stores
    // are changes again.
    for (std::size_t i = 1; i < Chain.size(); ++i) Var(Chain[i]).Values.Reals[0] = 0;
    RunFromStartHeight(start);
    EXPECT_EQ(Exec.StackHeight(), StartHeight);
    EXPECT_EQ(Exec.RunNesting, 0);
    EXPECT_EQ(Exec.ChangedCount, 0);
    if (handler != THandler::None) {
      EXPECT_EQ(Count(Handler, kSysError), round);
    }
    EXPECT_EQ(Reports(), handler == THandler::Clears ? 0 : round);
  }
  if (handler == THandler::Records) {
    // The text the handler stored is compared as it stands, prefix included.
    EXPECT_EQ(Var(Seen).Values.Texts[0], "6:計算スタックオーバーフローエラー");
    // Deeper is never logged with kCauseVariable, even though seen changed, so no run deeper than
    // the handler starts after an overflow.
    EXPECT_EQ(Count(Deeper, kCauseVariable), 0);
  }
  if (handler == THandler::Clears) {
    EXPECT_FALSE(Prog.ErrorFlag);
  }
}

// The suite holds three overflow sites times three handler kinds, which is nine cases.
INSTANTIATE_TEST_SUITE_P(Machine, StackOverflow,
                         testing::Combine(testing::Values(TOverflow::AtEntry, TOverflow::NestedChain,
                                                          TOverflow::DeepStatement),
                                          testing::Values(THandler::None, THandler::Records, THandler::Clears)));

// The statement stores x = 1, and the words after that store end in a runtime fault. The second
// argument gives word 1 a nonzero top byte, which must be cleared after the fault. x keeps the
// stored 1, but the change is neither marked nor passed on.
TEST_F(Machine, FaultEndsTheStatementClearsItsMarksAndResetsWord1) {
  const int x = AddVariable("x", kValueReal);
  const int s = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1, kOpReal, 99, kOpDrop, 1},
                          0x04000000);
  Run(s);
  EXPECT_TRUE(Printed("P >> ランタイムエラー "));
  EXPECT_EQ(Word1(s) & 0xFF000000u, 0u);
  EXPECT_EQ(Key(x) & kKeyChanged, 0u);
  EXPECT_EQ(Var(x).Values.Reals[0], 1);  // stored, but never passed on
  EXPECT_EQ(Exec.StackHeight(), 0);
  EXPECT_EQ(Exec.RunNesting, 0);
}

// The code holds only these two words, so the run meets the end of the code. It must report a
// runtime error and leave the stack empty instead of reading past the code.
TEST_F(Machine, CodeRunningOffTheEndIsAFaultNotARead) {
  Part->Code = {0, 2};
  Run(0);
  EXPECT_TRUE(Printed("ランタイムエラー"));
  EXPECT_EQ(Exec.StackHeight(), 0);
}

// A list whose last dimension is open grows to follow the repetitions of a, so Count and Dims[0]
// become 12. The compound store list += 1 has a one-element right side and shrinks it back to a
// count of 1.
TEST_F(Machine, OpenListFollowsTheRepetitionsAndCompoundStoreShrinksIt) {
  const int a = AddVariable("a", kValueReal, {12});
  const int list = AddVariable("list", kValueReal, {1});
  Var(list).OpenLast = true;
  Run(Statement({kOpTarget, list, kOpVariable, a, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Var(list).Count, 12);
  EXPECT_EQ(Var(list).Dims[0], 12);
  Run(Statement({kOpCompoundTarget, list, kOpInteger, 1, kOpAdd, kOpCompoundStore, kOpDrop, 1}));
  EXPECT_EQ(Var(list).Count, 1);
}

// The stores into the attributes are announced through Part->EventTable once the statement ends.
// Storing 40 into x sets Part->X, and reader then copies it into y.
TEST_F(Machine, AttributeStoreIsAnnouncedAtTheEndOfTheStatement) {
  const int px = AddAttribute("x", kSysX);
  const int pw = AddAttribute("w", kSysWidth);
  const int y = AddVariable("y", kValueReal);
  const int reader = Statement({kOpTarget, y, kOpVariable, px, kOpAssign, kOpDrop, 1});
  const int widthReader = Statement({kOpTarget, y, kOpInteger, 9, kOpAssign, kOpDrop, 1});
  Part->EventTable.push_back({kSysX, Part, reader});
  Part->EventTable.push_back({kSysWidth, Part, widthReader});
  Run(Statement({kOpTarget, px, kOpInteger, 40, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Part->X, 40);
  EXPECT_EQ(Var(y).Values.Reals[0], 40);
  // The width stores nothing, but its statements still run.
  Run(Statement({kOpTarget, pw, kOpInteger, 99, kOpAssign, kOpDrop, 1}));
  EXPECT_EQ(Part->Width, 32);
  EXPECT_EQ(Var(y).Values.Reals[0], 9);
}

// Each case stores the same value twice, and the second store runs the dependant only when it
// counts as a change. An undeclared integer that receives 2.5 becomes real. A declared one keeps
// its type and truncates 2.7 to 2. A text variable that receives a number becomes real. NaN never
// equals itself, so both stores of NaN start the copy.
TEST_F(Machine, StoreIntoAOneElementVariableKeepsTheTypeAndChangeRules) {
  const double nan = std::nan("");
  struct Case {
    std::uint8_t type;
    bool declared;
    std::vector<std::int32_t> value;  // the words that push the value
    std::uint8_t expectedType;
    double expected;
    std::size_t dependantRuns;  // over two runs of the store
  } cases[] = {
      {kValueReal, false, {kOpInteger, 3}, kValueReal, 3, 1},
      {kValueInteger, false, {kOpInteger, 4}, kValueInteger, 4, 1},
      {kValueInteger, false, {kOpReal, Constant(2.5)}, kValueReal, 2.5, 1},
      {kValueInteger, true, {kOpReal, Constant(2.7)}, kValueInteger, 2, 1},
      {kValueText, false, {kOpInteger, 5}, kValueReal, 5, 1},
      {kValueReal, false, {kOpReal, Constant(nan)}, kValueReal, nan, 2},  // a NaN always differs
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets fresh variables, so the type change of one case cannot affect the next.
    const std::string name = "x" + std::to_string(n++);
    const int x = AddVariable(name, c.type);
    const int y = AddVariable("copy" + name, kValueReal);
    if (c.declared) Var(x).Flags |= kVarDeclared;
    std::vector<std::int32_t> body{kOpTarget, x};
    body.insert(body.end(), c.value.begin(), c.value.end());
    body.insert(body.end(), {kOpAssign, kOpDrop, 1});
    const int store = Statement(body);
    const int copy = Statement({kOpTarget, y, kOpVariable, x, kOpAssign, kOpDrop, 1});
    Depends(x, copy);
    // The log is cleared before each case, so the count below covers only this case's two stores.
    Exec.Log.clear();
    Run(store);
    Run(store);
    EXPECT_EQ(Var(x).Type, c.expectedType) << name;
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(Var(x).RealAt(0))) << name;
    else
      EXPECT_EQ(Var(x).RealAt(0), c.expected) << name;
    EXPECT_EQ(std::count(Exec.Log.begin(), Exec.Log.end(), std::to_string(copy) + ":0"),
              static_cast<std::ptrdiff_t>(c.dependantRuns))
        << name;
    EXPECT_EQ(Exec.StackHeight(), 0);
  }
}

// The first line of the comment below is kept: list has one declared element, so only repetition 0
// stores, giving 1. The scalar plain stores in every repetition and ends with 3. The compound sum
// adds each element, 0 + 1 + 2 + 3 = 6.
TEST_F(Machine, OneElementTargetsInARepeatingStatement) {
  const int a = AddVariable("a", kValueReal, {3});
  const int list = AddVariable("list", kValueReal, {1});
  const int plain = AddVariable("plain", kValueReal);
  const int sum = AddVariable("sum", kValueReal, {1});
  Var(a).Values.Reals = {1, 2, 3};
  // list[1] = a + 0 stores only in the first repetition, plain = a + 0 in
  // every one, the compound store always into element 0.
  Run(Statement({kOpTarget, list, kOpVariable, a, kOpInteger, 0, kOpAdd, kOpAssign, kOpDrop, 1}));
  Run(Statement({kOpTarget, plain, kOpVariable, a, kOpInteger, 0, kOpAdd, kOpAssign, kOpDrop, 1}));
  Run(Statement({kOpCompoundTarget, sum, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1}));
  EXPECT_EQ(Var(list).Values.Reals[0], 1);
  EXPECT_EQ(Var(plain).Values.Reals[0], 3);
  EXPECT_EQ(Var(sum).Values.Reals[0], 6);
}

// 1.7e308 + 1.7e308 is larger than the largest double, so the second half of the statement faults.
// y keeps 0. The earlier store x = 1 is neither marked nor passed on to the dependant that writes
// z, and the top byte of word 1 is cleared.
TEST_F(Machine, FaultInAnArithmeticOperatorEndsTheStatementLikeAnyOther) {
  const int x = AddVariable("x", kValueReal);
  const int y = AddVariable("y", kValueReal);
  const int z = AddVariable("z", kValueReal);
  const int huge = Constant(1.7e308);
  const int s = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1,
                           kOpTarget, y, kOpReal, huge, kOpReal, huge, kOpAdd, kOpAssign, kOpDrop, 1});
  Depends(x, Statement({kOpTarget, z, kOpVariable, x, kOpAssign, kOpDrop, 1}));
  Run(s);
  EXPECT_TRUE(Printed("P >> ランタイムエラー 浮動小数点オーバーフロー"));
  EXPECT_EQ(Var(y).Values.Reals[0], 0);
  EXPECT_EQ(Var(z).Values.Reals[0], 0);  // x's change was not passed on
  EXPECT_EQ(Key(x) & kKeyChanged, 0u);
  EXPECT_EQ(Word1(s) & 0xFF000000u, 0u);
  EXPECT_EQ(Exec.StackHeight(), 0);
}

// The run loop takes a constant and the "*", "+" or "-" after it in one step.
// A word that does nothing between them makes it take them one by one: both
// forms must leave the same values, messages, word 1, stack and dependants.
TEST_F(Machine, ConstantAndOperatorInOneStepMatchTheWordsOneByOne) {
  // tf and tu are the targets of the one-step form and the one-by-one form, and df and du are
  // copies made by their dependants. The two forms are kept apart so each run's effects can be
  // compared.
  const int x = AddVariable("x", kValueReal);
  const int i = AddVariable("i", kValueInteger);
  const int a = AddVariable("a", kValueReal, {5});
  const int t = AddVariable("t", kValueText);
  const int h = AddVariable("h", kValueReal);
  const int tf = AddVariable("tf", kValueReal, {5});
  const int tu = AddVariable("tu", kValueReal, {5});
  const int df = AddVariable("df", kValueReal, {5});
  const int du = AddVariable("du", kValueReal, {5});
  Var(x).Values.Reals = {2.5};
  Var(i).Values.Integers = {7};
  Var(a).Values.Reals = {1, 2, 3, 4, 5};
  Var(t).Values.Texts = {"3"};
  Var(h).Values.Reals = {1.7e308};
  Var(tf).Flags |= kVarDeclared;
  Var(tu).Flags |= kVarDeclared;
  Depends(tf, Statement({kOpTarget, df, kOpVariable, tf, kOpAssign, kOpDrop, 1}));
  Depends(tu, Statement({kOpTarget, du, kOpVariable, tu, kOpAssign, kOpDrop, 1}));

  using Words = std::vector<std::int32_t>;
  // Nine left operands, five constants and four operators make 180 combinations, each run in both
  // forms.
  const Words lefts[] = {
      {kOpVariable, x},
      {kOpVariable, i},
      {kOpVariable, a},                               // repeats once per element
      {kOpInteger, 0, kOpInteger, 3, kOpRange},       // a range
      {kOpInteger, 2, kOpElement, a, 1},              // an element: not resolved in place
      {kOpVariable, t},                               // text
      {kOpVariable, h},                               // overflows
      {kOpReal, Constant(-0.25)},
      {},                                             // no left operand
  };
  const Words constants[] = {{kOpInteger, 3}, {kOpInteger, -1000000}, {kOpReal, Constant(0.5)},
                             {kOpReal, Constant(1e300)}, {kOpReal, 99}};
  const std::int32_t operators[] = {kOpMultiply, kOpAdd, kOpAddOld, kOpSubtract};
  bool sawFault = false;
  bool sawRepetitions = false;
  for (const Words& left : lefts) {
    for (const Words& constant : constants) {
      for (const std::int32_t op : operators) {
        struct TOutcome {
          std::vector<double> Target, Dependant;
          std::vector<std::string> Messages;
          std::uint32_t Word1 = 0, Changed = 0;
          int Height = 0;
        } outcome[2];
        // Pass 0 leaves the constant and operator next to each other. Pass 1 puts kOpNop121
        // between them, which makes the run loop take the words one at a time.
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
          const int target = oneByOne ? tu : tf;
          const int dependant = oneByOne ? du : df;
          Words body = {kOpTarget, target};
          body.insert(body.end(), left.begin(), left.end());
          body.insert(body.end(), constant.begin(), constant.end());
          if (oneByOne) body.push_back(kOpNop121);
          body.insert(body.end(), {op, kOpAssign, kOpDrop, 1});
          const int s = Statement(body);
          // The target and its copy are set to -7 before each run, so any store, or any missing
          // store, shows in the comparison.
          Var(target).Values.Reals.assign(5, -7);
          Var(dependant).Values.Reals.assign(5, -7);
          Print.Queue.clear();
          Run(s);
          TOutcome& o = outcome[oneByOne];
          o.Target = Var(target).Values.Reals;
          o.Dependant = Var(dependant).Values.Reals;
          o.Messages.assign(Print.Queue.begin(), Print.Queue.end());
          // The length bits are masked out because the one-by-one form is one word longer.
          o.Word1 = Word1(s) & ~kLengthMask;
          o.Changed = Key(target) & kKeyChanged;
          o.Height = Exec.StackHeight();
        }
        const std::string what = "left " + std::to_string(left.empty() ? -1 : left[0]) + " constant " +
                                 std::to_string(constant[0]) + "," + std::to_string(constant[1]) + " op " +
                                 std::to_string(op);
        EXPECT_EQ(outcome[0].Target, outcome[1].Target) << what;
        EXPECT_EQ(outcome[0].Dependant, outcome[1].Dependant) << what;
        EXPECT_EQ(outcome[0].Messages, outcome[1].Messages) << what;
        EXPECT_EQ(outcome[0].Word1, outcome[1].Word1) << what;
        EXPECT_EQ(outcome[0].Changed, outcome[1].Changed) << what;
        EXPECT_EQ(outcome[0].Height, outcome[1].Height) << what;
        sawFault = sawFault || !outcome[0].Messages.empty();
        // A case counts as repeating when it ran without a message and element 0 differs from
        // element 4; for example a * 3 gives 3 and 15.
        sawRepetitions = sawRepetitions || (outcome[0].Messages.empty() && outcome[0].Target[0] != outcome[0].Target[4]);
      }
    }
  }
  // The table reaches both ends: repetitions computed and faults reported.
  EXPECT_TRUE(sawFault);
  EXPECT_TRUE(sawRepetitions);
}


// From its second repetition a statement runs from a decoded form of its
// words; a word the form does not cover (121 does nothing) keeps a statement
// on its words throughout. Both must leave the same variables, messages,
// word 1, change marks, dependant runs and stack.
TEST_F(Machine, FusedRepetitionsMatchTheWordsOneByOne) {
  // The leading nop, which the decoded form does not cover, keeps the one-by-one run on its words
  // for every repetition. The other run must use fused steps, and the two runs are compared
  // variable by variable.
  const int s = AddVariable("s", kValueReal);
  const int i = AddVariable("i", kValueInteger);
  const int a = AddVariable("a", kValueReal, {5});
  const int n = AddVariable("n", kValueInteger, {4});
  const int t = AddVariable("t", kValueText);
  const int big = AddVariable("big", kValueReal, {5});
  const int r = AddVariable("r", kValueReal, {3});
  const int d = AddVariable("d", kValueReal);
  const int one = AddVariable("one", kValueReal, {1});  // an array of one element
  const int x = AddAttribute("x", kSysX);
  const int half = Constant(0.5);
  const int huge = Constant(1.7e308);
  const int dependant = Statement({kOpTarget, d, kOpVariable, s, kOpAssign, kOpDrop, 1});
  Depends(s, dependant);
  // Values and types as they were (a store may change a variable's type).
  const auto reset = [&] {
    const auto set = [&](int v, std::uint8_t type, std::vector<double> reals, std::vector<std::int32_t> integers,
                         std::vector<std::string> texts) {
      Var(v).Type = type;
      Var(v).Values = TValues{std::move(reals), std::move(integers), std::move(texts)};
      Var(v).ChangeFlags = 0;
    };
    set(s, kValueReal, {0}, {}, {});
    set(i, kValueInteger, {}, {0}, {});
    set(a, kValueReal, {1, 2, 3, 4, 5}, {}, {});
    set(n, kValueInteger, {}, {3, -1, 7, 2}, {});
    set(t, kValueText, {}, {}, {"4"});
    set(big, kValueReal, {1, 1.7e308, 1.7e308, 1, 1}, {}, {});
    set(r, kValueReal, {0, 0, 0}, {}, {});
    set(d, kValueReal, {0}, {}, {});
    set(one, kValueReal, {0}, {}, {});
    Print.Queue.clear();
    Exec.Log.clear();
  };

  using Words = std::vector<std::int32_t>;
  // Each body covers one shape that the decoded form has to match, with comments marking the less
  // obvious ones.
  std::vector<Words> bodies = {
      {kOpCompoundTarget, s, kOpInteger, 0, kOpInteger, 9, kOpRange, kOpInteger, 2, kOpMultiply, kOpInteger, 1, kOpAdd,
       kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpCompoundTarget, s, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpCompoundTarget, i, kOpVariable, n, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpCompoundTarget, s, kOpVariable, n, kOpInteger, 3, kOpSubtract, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, a, kOpReal, half, kOpMultiply, kOpVariable, i, kOpSubtract, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpReal, half, kOpReal, half, kOpRange, kOpVariable, a, kOpAdd, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpInteger, 0, kOpInteger, 4, kOpRange, kOpVariable, a, kOpAddOld, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, s, kOpVariable, a, kOpAdd, kOpAssign, kOpDrop, 1},  // reads its own target
      {kOpTarget, i, kOpVariable, n, kOpAssign, kOpDrop, 1},
      {kOpTarget, i, kOpVariable, a, kOpAssign, kOpDrop, 1},  // a real into an integer: Assign converts
      {kOpTarget, s, kOpVariable, a, kOpVariable, t, kOpAdd, kOpAssign, kOpDrop, 1},  // a text operand
      {kOpTarget, s, kOpVariable, a, kOpVariable, x, kOpAdd, kOpAssign, kOpDrop, 1},  // an attribute operand
      {kOpTarget, r, kOpVariable, a, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1},   // an array target
      {kOpTarget, t, kOpVariable, a, kOpAssign, kOpDrop, 1},                          // a text target
      {kOpTarget, s, kOpVariable, big, kOpVariable, big, kOpAdd, kOpAssign, kOpDrop, 1},  // overflows in repetition 2
      {kOpTarget, s, kOpVariable, a, kOpAssign, kOpDrop, 1, kOpVariable, a, kOpDrop, 1},  // a reference dropped
      {kOpTarget, s, kOpVariable, a, kOpAssign, kOpInteger, 1, kOpAdd, kOpDrop, 1},
      // Reductions: overflowing, leaving the sum unchanged, a text operand,
      // another variable's reference under the operator.
      {kOpCompoundTarget, s, kOpVariable, big, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpCompoundTarget, s, kOpInteger, 0, kOpInteger, 4, kOpRange, kOpInteger, 0, kOpMultiply, kOpReversedAdd,
       kOpCompoundStore, kOpDrop, 1},
      {kOpCompoundTarget, s, kOpVariable, t, kOpVariable, a, kOpAdd, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, s, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, d, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      // Constant operators one after another: longer than a step takes, a
      // real constant, a fault in the middle, over a range.
      {kOpTarget, s, kOpVariable, a, kOpInteger, 3, kOpMultiply, kOpInteger, 1, kOpAdd, kOpReal, half, kOpSubtract,
       kOpInteger, 5, kOpMultiply, kOpInteger, 1, kOpAddOld, kOpInteger, -7, kOpAdd, kOpReal, half, kOpMultiply, kOpAssign,
       kOpDrop, 1},
      {kOpTarget, s, kOpVariable, big, kOpInteger, 1, kOpMultiply, kOpReal, huge, kOpAdd, kOpInteger, 1, kOpAdd,
       kOpAssign, kOpDrop, 1},
      {kOpCompoundTarget, s, kOpReal, half, kOpInteger, 6, kOpRange, kOpReal, huge, kOpMultiply, kOpReal, huge,
       kOpMultiply, kOpInteger, 3, kOpSubtract, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      // Two computed operands, a variable left of a computed one, a range
      // beside a whole constant, a store whose value goes on, stores into
      // an array of one element, a whole target taking a comparison.
      {kOpTarget, s, kOpVariable, a, kOpInteger, 2, kOpMultiply, kOpVariable, n, kOpInteger, 3, kOpMultiply,
       kOpSubtract, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, n, kOpVariable, a, kOpInteger, 2, kOpMultiply, kOpSubtract, kOpAssign, kOpDrop, 1},
      {kOpTarget, i, kOpInteger, 0, kOpInteger, 3, kOpRange, kOpInteger, 2, kOpLess, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpVariable, a, kOpInteger, 2, kOpMultiply, kOpAssign, kOpInteger, 1, kOpAdd, kOpDrop, 1},
      {kOpTarget, one, kOpVariable, a, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1},
      {kOpCompoundTarget, one, kOpVariable, a, kOpReversedAdd, kOpCompoundStore, kOpDrop, 1},
      {kOpTarget, i, kOpVariable, n, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1},
      {kOpTarget, s, kOpTarget, i, kOpVariable, n, kOpVariable, a, kOpGreater, kOpAssign, kOpAssign, kOpDrop, 1},
      // Constant operators before a text operand, which keeps the
      // statement out of the number-only form.
      {kOpTarget, s, kOpVariable, a, kOpReal, huge, kOpMultiply, kOpInteger, 3, kOpMultiply, kOpVariable, t, kOpAdd,
       kOpAssign, kOpDrop, 1},
      // A range stored or dropped as it stands, which the words resolve
      // their own way.
      {kOpTarget, s, kOpInteger, 0, kOpInteger, 4, kOpRange, kOpAssign, kOpDrop, 1},
      {kOpInteger, 0, kOpInteger, 4, kOpRange, kOpDrop, 1, kOpTarget, s, kOpVariable, a, kOpInteger, 1, kOpAdd,
       kOpAssign, kOpDrop, 1},
  };
  // Each of the six comparisons is tried both as an element-wise store and inside a compound sum,
  // adding twelve bodies.
  for (const std::int32_t comparison : {kOpEqual, kOpNotEqual, kOpGreater, kOpLess, kOpGreaterEqual, kOpLessEqual}) {
    bodies.push_back({kOpTarget, i, kOpVariable, a, kOpVariable, n, comparison, kOpAssign, kOpDrop, 1});
    bodies.push_back({kOpCompoundTarget, s, kOpVariable, a, kOpInteger, 3, comparison, kOpReversedAdd, kOpCompoundStore,
                      kOpDrop, 1});
  }

  struct TOutcome {
    std::vector<double> Reals;
    std::vector<std::int32_t> Integers;
    std::vector<std::string> Texts, Messages, Log;
    std::vector<std::uint32_t> Changed;
    std::uint32_t Word1 = 0;
    int Height = 0;
  };
  bool sawFault = false;
  for (const Words& body : bodies) {
    TOutcome outcome[2];
    for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
      Words words = body;
      // The nop goes at the front, so the whole statement stays on its words.
      if (oneByOne) words.insert(words.begin(), kOpNop121);
      const int statement = Statement(words);
      reset();
      Run(statement);
      TOutcome& o = outcome[oneByOne];
      for (int v : {s, i, a, n, t, big, r, d, one}) {
        o.Reals.insert(o.Reals.end(), Var(v).Values.Reals.begin(), Var(v).Values.Reals.end());
        o.Integers.insert(o.Integers.end(), Var(v).Values.Integers.begin(), Var(v).Values.Integers.end());
        o.Texts.insert(o.Texts.end(), Var(v).Values.Texts.begin(), Var(v).Values.Texts.end());
        o.Changed.push_back(Key(v) & kKeyChanged);
      }
      o.Messages.assign(Print.Queue.begin(), Print.Queue.end());
      o.Log = Exec.Log;
      // The first log entry is the run itself. The two forms place the statement at different
      // positions, so that entry is dropped before comparing.
      o.Log.erase(o.Log.begin());  // the run itself, at its own position
      o.Word1 = Word1(statement) & ~kLengthMask;
      o.Height = Exec.StackHeight();
      // This confirms that each run took the path it was meant to test: none for the nop form, and
      // at least one fused step for the plain form.
      if (oneByOne) EXPECT_EQ(Exec.FusedStepCount(), 0u);
      else EXPECT_GT(Exec.FusedStepCount(), 0u) << "body " << (&body - bodies.data());
    }
    const std::string what = "body " + std::to_string(&body - bodies.data());
    EXPECT_EQ(outcome[0].Reals, outcome[1].Reals) << what;
    EXPECT_EQ(outcome[0].Integers, outcome[1].Integers) << what;
    EXPECT_EQ(outcome[0].Texts, outcome[1].Texts) << what;
    EXPECT_EQ(outcome[0].Changed, outcome[1].Changed) << what;
    EXPECT_EQ(outcome[0].Messages, outcome[1].Messages) << what;
    EXPECT_EQ(outcome[0].Log, outcome[1].Log) << what;
    EXPECT_EQ(outcome[0].Word1, outcome[1].Word1) << what;
    EXPECT_EQ(outcome[0].Height, outcome[1].Height) << what;
    sawFault = sawFault || !outcome[0].Messages.empty();
  }
  EXPECT_TRUE(sawFault);
  // The first body sums 1, 3, ..., 19 and passes the sum on.
  reset();
  Run(Statement(bodies[0]));
  EXPECT_EQ(Var(s).Values.Reals[0], 100);
  EXPECT_EQ(Var(d).Values.Reals[0], 100);
}

// The time limit is checked every 100th repetition also while fused.
TEST_F(Machine, FusedRepetitionsStopAtTheTimeLimit) {
  TFakeClock clock;
  const int x = AddVariable("x", kValueReal);
  const int z = AddVariable("z", kValueReal, {1000});
  const int w = AddVariable("w", kValueReal);
  const int outer = Statement({kOpTarget, x, kOpInteger, 1, kOpAssign, kOpDrop, 1});
  // z holds 0 to 999, so the final value of w shows how many repetitions of w = z + 1 ran.
  for (int i = 0; i < 1000; ++i) Var(z).Values.Reals[static_cast<std::size_t>(i)] = i;
  const int slow = Statement({kOpTarget, w, kOpVariable, z, kOpInteger, 1, kOpAdd, kOpAssign, kOpDrop, 1});
  Depends(x, slow);
  Exec.BeforeRun = [&](int statement, int) {
    if (statement == slow) clock.Advance(30001);
  };
  const std::uint32_t word1 = Word1(slow);
  Run(outer);
  EXPECT_GT(Exec.FusedStepCount(), 0u);
  EXPECT_TRUE(Printed("P >> 実行時間タイムオーバー(３０秒)エラー"));
  EXPECT_EQ(Word1(slow), word1);
  // With the clock already past the limit, the check after repetition 100 stops the statement. So
  // w = z[99] + 1 = 100, and the stopped store is not marked as a change.
  EXPECT_EQ(Var(w).Values.Reals[0], 100);  // z[99] + 1: the 100th repetition was the last
  EXPECT_EQ(Key(w) & kKeyChanged, 0u);
}

}  // namespace

namespace {

// The same behaviours through the compiler.
class CompiledMachine : public MachineFixture {
 protected:
  // Compile asserts that there is no compile error, showing the first error line if there is one.
  // It then runs the part's code once, so declarations size their arrays, and clears the log so
  // the tests see only their own runs.
  void Compile(const std::string& source) {
    Part->Source = source;
    Prog.CompilePart(Part, false);
    ASSERT_FALSE(Prog.ErrorFlag) << source << (Root.CompileErrors.empty() ? "" : Root.CompileErrors[0].Line);
    // Declarations size their arrays when they run.
    Prog.RunPartCode(Part, false);
    Exec.Log.clear();
  }
  // The number returned by FindVariable is halved to index Part->Variables.
  TValData& Named(const std::string& name) {
    const int v = Prog.FindVariable(Part, name);
    EXPECT_GE(v, 0) << name;
    return *Part->Variables[static_cast<std::size_t>(v / 2)].Variable();
  }
  // Runs the statement that begins at the n-th statement of the code.
  void RunNth(int n) {
    int at = 0;
    for (int i = 0; i < n; ++i) at += static_cast<int>(StatementStep(Part->Code[static_cast<std::size_t>(at + 1)]));
    Run(at);
  }
};

TEST_F(CompiledMachine, ArrayExpressionAndFractionalSubscript) {
  // Statements 0 to 2 are the declarations, so RunNth(3) runs b = a + 1 and RunNth(4) runs r =
  // a[1.5]. That gives 25, halfway between a[1] = 20 and a[2] = 30.
  Compile("double a[5]; double b[5]; double r; b = a + 1; r = a[1.5];");
  Named("a").Values.Reals = {10, 20, 30, 40, 50};
  RunNth(3);
  EXPECT_EQ(Named("b").Values.Reals, (std::vector<double>{11, 21, 31, 41, 51}));
  RunNth(4);
  EXPECT_DOUBLE_EQ(Named("r").Values.Reals[0], 25);
}

TEST_F(CompiledMachine, DelayedStoreCommitsAtTheEngineStep) {
  Compile("double x; double y; x #= 5; y = x * 2;");
  // RunNth(2) runs x #= 5, which stores only at the commit. Then y = x * 2 runs with cause 206 and
  // gives 10.
  RunNth(2);
  EXPECT_EQ(Named("x").Values.Reals[0], 0);
  Sim.CommitDelayedVariables();
  EXPECT_EQ(Named("y").Values.Reals[0], 10);
  EXPECT_EQ(Exec.Log.back().substr(Exec.Log.back().find(':')), ":206");
}

// The expected values satisfy both equations: 6 + 4 = 10 and 6 - 4 = 2.
TEST_F(CompiledMachine, SimultaneousEquationsSolve) {
  Compile("p + q = 10; p - q = 2;");
  RunNth(2);
  EXPECT_DOUBLE_EQ(Named("p").Values.Reals[0], 6);
  EXPECT_DOUBLE_EQ(Named("q").Values.Reals[0], 4);
}

}  // namespace
