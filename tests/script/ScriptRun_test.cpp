// Statements compiled from source and run on the stack machine: operators,
// built-ins, element stores and ranges, conditions, calls and run control.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "CompiledCode.h"
#include "model/ChangeCode.h"
#include "model/ValData.h"
#include "script/Builtins.h"
#include "script/PrintF.h"
#include "script/ValueChangeHost.h"
#include "script/run/SimMain.h"
#include "support/NeutralRunLoopHost.h"

namespace {

class ScriptRun : public CompiledPart {
 protected:
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;

  // Compiles the source and runs each statement once, in order.
  void RunSource(const std::string& source) {
    ASSERT_TRUE(Compile(source)) << Messages();
    compiler.RunPartCode(part, false);
  }
  const TValData& V(const std::string& name) {
    const int v = Var(name);
    EXPECT_GE(v, 0) << name;
    static const TValData none;
    if (v < 0) return none;
    const TValData* variable = part->Variables[static_cast<std::size_t>(v) / 2].Variable();
    return variable ? *variable : none;
  }
  double Real(const std::string& name, int i = 0) { return V(name).RealAt(i); }
  std::string Text(const std::string& name, int i = 0) { return V(name).TextAt(i); }
  std::vector<double> Reals(const std::string& name) { return V(name).Values.Reals; }
  std::string Lines() const {
    std::string all;
    for (const std::string& line : print.Queue) all += line + "\n";
    return all;
  }
};

TEST_F(ScriptRun, OperatorsTable) {
  RunSource(
      "a = 7 / 2; b = -7 % 2; c = \"10\" < \"9\"; d = 1 << 33; e = 8 >> -1;"
      "f = \"a10\" < \"9\"; g = 1 !! 2; h = 0.9 && 5; k = !0.5;");
  EXPECT_EQ(Real("a"), 3.5);
  EXPECT_EQ(Real("b"), -1);
  EXPECT_EQ(Real("c"), 0);
  EXPECT_EQ(Real("d"), 0);
  EXPECT_EQ(Real("e"), 16);
  EXPECT_EQ(Real("f"), 0);
  EXPECT_EQ(Text("g"), "12");
  EXPECT_EQ(Real("h"), 0);
  EXPECT_EQ(Real("k"), 1);
  EXPECT_EQ(Lines(), "");
}

TEST_F(ScriptRun, DivisionByZeroGoesOnWithItsMessage) {
  RunSource("x = 1 / 0; y = x * 2;");
  EXPECT_EQ(Real("x"), 1e100);
  EXPECT_EQ(Real("y"), 2e100);
  EXPECT_NE(Lines().find("root/P >> ゼロ除算エラー"), std::string::npos) << Lines();
}

TEST_F(ScriptRun, OverflowingRemainderEndsOnlyItsStatement) {
  // The statements after a failed one are not run by the compile's first
  // run; the part's later runs still work.
  RunSource("x = 5; x = -2147483648 % -1;");
  EXPECT_EQ(Real("x"), 5);
  EXPECT_NE(Lines().find("ランタイムエラー 整数オーバーフロー"), std::string::npos) << Lines();
}

TEST_F(ScriptRun, BuiltinsTable) {
  RunSource(
      "h = StrH(255, 4); s = SubString(\"あいうえお\", 1, 2); d = GetDays(20000229);"
      "n = GetDays(20010229); p = StrPos(\"abcabc\", \"c\", 3); c = CharCode(\"あ\"); t = $(65) !! Str(2.5);"
      "w = Str(\"2.50\", 6); l = LogN(2, 8); g = GetDate(1); f = Fact(171);");
  EXPECT_EQ(Real("f"), Factorial(170, *static_cast<TRunErrors*>(&exec)));
  EXPECT_EQ(Text("h"), "00FF");
  EXPECT_EQ(Text("s"), "いう");
  EXPECT_EQ(Real("d"), 36584);
  EXPECT_EQ(Real("n"), 0);
  EXPECT_EQ(Real("p"), 5);
  EXPECT_EQ(Real("c"), 0xE38182);
  EXPECT_EQ(Text("t"), "A2.5");
  EXPECT_EQ(Text("w"), "2.50");
  EXPECT_DOUBLE_EQ(Real("l"), 3);
  EXPECT_EQ(Real("g"), 19000101);
  // The report names the failed statement with the calls that led to it.
  EXPECT_EQ(Lines(), "? root/P(1) f = Fact(171); << RunTime Err >> << 関係式の更新による実行\nroot/P >> Fact関数 オーバーフロー\n");
  RunSource("q = 5; q = Sqrt(-1);");
  EXPECT_EQ(Real("q"), 0);
  EXPECT_NE(Lines().find("root/P >> sqrt 定義域外エラー"), std::string::npos) << Lines();
}

TEST_F(ScriptRun, FixedSeedGivesTheGeneratorsSequence) {
  RandomState = 1;
  RunSource("double r[4]; r = Rand(100);");
  std::vector<double> expected;
  std::uint32_t state = 1;
  for (int i = 0; i < 4; ++i) {
    state = state * 134775813u + 1u;
    expected.push_back(static_cast<double>((std::uint64_t{state} * 100) >> 32));
  }
  // Every element draws its own number.
  EXPECT_EQ(Reals("r"), expected);
}

TEST_F(ScriptRun, ElementStoresGrowInterpolateAndFail) {
  RunSource(
      "double a[3]; a = 1; a[5] = 7; a[1500] = 1; a[-1] = 2;"
      "double b[3]; b[1.25] = 10;"
      "int c[3]; c[1.25] = 10;"
      "double d[3]; d = 1; d[2.5] = 4;");
  EXPECT_EQ(Reals("a"), (std::vector<double>{1, 1, 1, 1, 1, 7}));
  EXPECT_EQ(Reals("b"), (std::vector<double>{0, 12, 4}));
  EXPECT_EQ(V("c").Values.Integers, (std::vector<std::int32_t>{0, 12, 4}));
  EXPECT_EQ(Reals("d"), (std::vector<double>{1, 1, 4}));
}

TEST_F(ScriptRun, ReadingAnInterpolatedStoreGivesTheValueBack) {
  RunSource("double a[4]; a = 3; a[1.7] = 10; x = a[1.7];");
  EXPECT_NEAR(Real("x"), 10, 1e-9);
}

TEST_F(ScriptRun, TwoDimensionalStoreTestsOnlyTheFlatIndex) {
  RunSource("double m[3][4]; m[1][5] = 1;");
  std::vector<double> expected(12, 0);
  expected[9] = 1;
  EXPECT_EQ(Reals("m"), expected);
}

TEST_F(ScriptRun, RangeSubscriptsRepeatTheStatement) {
  RunSource(
      "double a[10]; a[0:2] = 5;"
      "double b[5]; b[4:0] = @(1); "
      "double c[10]; c[0:9:3] = 1;"
      "double d[5]; d[2:] = 8;");
  EXPECT_EQ(Reals("a"), (std::vector<double>{5, 5, 5, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Reals("b"), (std::vector<double>{4, 3, 2, 1, 0}));
  EXPECT_EQ(Reals("c"), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(Reals("d"), (std::vector<double>{0, 0, 8, 8, 8}));
}

TEST_F(ScriptRun, TextStoredIntoAnUndeclaredVariableMakesItText) {
  RunSource("x[0] = 1; x[0] = \"abc\";");
  EXPECT_EQ(V("x").Type, kValueText);
  EXPECT_EQ(Text("x"), "abc");
}

TEST_F(ScriptRun, DelayedElementStoreMarksOnlyThatElement) {
  RunSource("double a[3]; a[1] #= 5;");
  EXPECT_EQ(Reals("a"), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(V("a").PendingMarks, (std::vector<std::uint8_t>{0, 1, 0}));
  EXPECT_EQ(V("a").PendingValues.Reals[1], 5);
}

// Notes each variable report as "name:kind:source" (kind "=" an immediate
// store, "#=" a delayed one), with the element values the report saw.
class TValueReports : public TValueChangeHost {
 public:
  TValueReports() { SetValueChangeHost(this); }
  ~TValueReports() override { SetValueChangeHost(nullptr); }
  void NotifyValueChange(TValData* variable, TObj* source) override { Note(variable, "=", source); }
  void NotifyArrayValueChange(TValData* variable, TObj* source) override { Note(variable, "#=", source); }
  void Note(TValData* variable, const std::string& kind, TObj* source) {
    std::string line = variable->VariableName() + kind + (source ? source->Name : "-");
    for (double d : kind == "=" ? variable->Values.Reals : variable->PendingValues.Reals) line += " " + std::to_string(static_cast<int>(d));
    Lines.push_back(line);
  }
  std::vector<std::string> Lines;
};

TEST_F(ScriptRun, StoresAreReportedAtTheEndOfTheirStatement) {
  TValueReports reports;
  RunSource("a = 3; b = a * 2 + 1; double w[2]; w[1] #= 5; b = 7;");
  // The declaration gave w its shape; "b = 7" changed nothing: no report.
  // The delayed store is reported before its values are committed.
  EXPECT_EQ(reports.Lines, (std::vector<std::string>{"a=- 3", "b=- 7", "w=- 0 0", "w#=- 0 5"}));
  EXPECT_EQ(V("w").Values.Reals, (std::vector<double>{0, 0}));
}

TEST_F(ScriptRun, StoresOfTheScratchPartNameItAsTheirSource) {
  TValueReports reports;
  TObj* scratch = exec.ScratchPart.get();
  ASSERT_TRUE(Compile("s = 4;", scratch)) << Messages();
  compiler.RunPartCode(scratch, false);
  EXPECT_EQ(reports.Lines, std::vector<std::string>{"s=ExecDM 4"});
}

TEST_F(ScriptRun, PickPerRepetition) {
  RunSource("s =+= @(5); t =+= @(5000); double v[4]; v = @(10, 20, 30);");
  EXPECT_EQ(Real("s"), 10);
  EXPECT_EQ(Real("t"), 999 * 1000 / 2);
  EXPECT_EQ(Reals("v"), (std::vector<double>{10, 20, 30, 10}));
}

TEST_F(ScriptRun, ReductionAccumulatesOverAnArray) {
  RunSource("double a[3]; a[0] = 1; a[1] = 2; a[2] = 3; s =+= a; p =*= a;");
  EXPECT_EQ(Real("s"), 6);
  EXPECT_EQ(Real("p"), 6);
}

TEST_F(ScriptRun, ConditionalOperatorAndIfBlocks) {
  RunSource(
      "c = 0.5; x = c ? 1 : 2; y = \"2\" ? 1 : 2;"
      "if (c >= 1) { z = 1; } else { z = 2; }");
  EXPECT_EQ(Real("x"), 2);
  EXPECT_EQ(Real("y"), 1);
  EXPECT_EQ(Real("z"), 2);
}

TEST_F(ScriptRun, IfBlockSkipsTheRepetitionsWhoseConditionFails) {
  RunSource(
      "double a[3]; a[0] = 1; a[1] = 0; a[2] = 1; double b[3]; double e[3];"
      "if (a) { b = 5; } else { e = 6; }");
  EXPECT_EQ(Reals("b"), (std::vector<double>{5, 0, 5}));
  EXPECT_EQ(Reals("e"), (std::vector<double>{0, 6, 0}));
}

TEST_F(ScriptRun, UserFunctionCall) {
  RunSource("Area = Area_1 * Area_2; x = Area(3, 4); y = Area(2, \"5\");");
  EXPECT_EQ(Real("x"), 12);
  EXPECT_EQ(Real("y"), 10);
  EXPECT_EQ(V("Area_2").Type, kValueText);
}

TEST_F(ScriptRun, PrintPassesItsValueOnAndWritesTheLine) {
  RunSource("x = 1;\ny = ?? \"abc\";");
  EXPECT_EQ(Text("y"), "abc");
  EXPECT_EQ(Lines(), "root/P(2) > abc\n");
}

TEST_F(ScriptRun, SimStopAndSimStartToggleThePauseOnce) {
  RunSource("SimStop(); SimStop();");
  EXPECT_TRUE(sim.IsRunPaused());
  RunSource("SimStart();");
  EXPECT_FALSE(sim.IsRunPaused());
  EXPECT_EQ(Lines(), "root/P(1) > Pause by SimStop()\nroot/P(1) > Start by SimStart()\n");
}

TEST_F(ScriptRun, TextDoublingIsStoppedBeforeItTakesGigabytes) {
  // Each repetition doubles the text of the one before.
  RunSource("string t[40]; t[0] = \"0123456789abcdef\"; t[1:39] = t[0:38] !! t[0:38];");
  EXPECT_EQ(Text("t", 20).size(), 16u << 20);
  EXPECT_EQ(Text("t", 39), "");
  EXPECT_NE(Lines().find("ランタイムエラー 文字列が長すぎます"), std::string::npos) << Lines();
}

// "t = t !! x" appends to t where it stands (alone or as the body of a
// repetition); each source is run as that idiom and, with "!! \"\"" added
// so that the text is copied instead, the way every other form goes: both
// leave the same texts (statements that read t run again after it changed).
TEST_F(ScriptRun, AppendsInPlaceLeaveWhatCopiesLeave) {
  const char* const sources[] = {
      "string t; t = \"ab\"; t = t !! \"x\"{};",
      "string t; t = \"ab\"; t = (@(5), t !! \"x\"{});",
      "string t; t = (@(4), t !! @(4){});",
      "string t; t = \"q\"; t = t !! 2.5{};",
      "string t; string u; t = \"ab\"; u = \"cd\"; t = t !! u{};",
      "string t; t = \"ab\"; t = t !! t{};",
      "string t; t = \"ab\"; t = (@(3), t !! t{});",
      "string t; t = \"a\"; t = t !! \"\"{};",
      "string t; string u; u = t !! \"!\"; t = \"a\"; t = t !! \"b\"{};",
  };
  int n = 0;
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    std::string texts[2];
    for (int copy = 0; copy < 2; ++copy) {
      std::string text = source;
      text.replace(text.find("{}"), 2, copy ? " !! \"\"" : "");
      TObj* p = new TObj(&root, "Q" + std::to_string(n++), kKindText, 0);
      ASSERT_TRUE(Compile(text, p)) << Messages();
      compiler.RunPartCode(p, false);
      for (const char* name : {"t", "u"}) {
        const int v = Var(name, p);
        if (v >= 0) texts[copy] += std::string(name) + "=" + p->Variables[static_cast<std::size_t>(v) / 2].Variable()->TextAt(0) + ";";
      }
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_NE(texts[0].find("t="), std::string::npos);
  }
  EXPECT_EQ(Lines(), "");
}

TEST_F(ScriptRun, TheAppendIdiomCompilesToTheWordsTakenInPlace) {
  ASSERT_TRUE(Compile("string t; t = (@(5), t !! \"x\"); t = t !! \"y\";")) << Messages();
  const auto statements = Statements();
  ASSERT_GE(statements.size(), 2u);
  const std::vector<std::int32_t> repeated{kOpConcat, kOpComma, kOpAssign, kOpDrop, 1};
  const std::vector<std::int32_t> once{kOpConcat, kOpAssign, kOpDrop, 1};
  const auto& a = statements[statements.size() - 2];
  const auto& b = statements.back();
  EXPECT_NE(std::search(a.begin(), a.end(), repeated.begin(), repeated.end()), a.end());
  EXPECT_NE(std::search(b.begin(), b.end(), once.begin(), once.end()), b.end());
  compiler.RunPartCode(part, false);
  EXPECT_EQ(Text("t").substr(0, 6), "xxxxxy");
}

TEST_F(ScriptRun, AnAppendPastTheLongestTextEndsTheStatementAndKeepsTheText) {
  RunSource("string t; t = \"0123456789abcdef\"; t = (@(31), t !! t);");
  EXPECT_EQ(Text("t").size(), 16u << 22);
  EXPECT_NE(Lines().find("ランタイムエラー 文字列が長すぎます"), std::string::npos) << Lines();
}

TEST_F(ScriptRun, ConditionTextNamesTheEnclosingConditions) {
  RunSource("if (b) { if (a) { y = 1; } else { x = 1; } }");
  const auto statements = Statements();
  ASSERT_FALSE(statements.empty());
  int last = 0;
  for (std::size_t i = 0; i + 1 < statements.size(); ++i) last += static_cast<int>(statements[i].size());
  EXPECT_EQ(exec.ConditionText(part, last), "if((b)&&!(a)){");
  EXPECT_EQ(exec.ConditionText(part, 0), "");
}

// Lines have no page layer to go into yet: the call says so and keeps the
// state that the following calls start from.
TEST_F(ScriptRun, LineKeepsItsStateAndReportsThatNothingWasDrawn) {
  RunSource("x = Line(10, 20, 30, 40, 5, 2);");
  EXPECT_EQ(Real("x"), 0);
  EXPECT_EQ(exec.LineX, 30);
  EXPECT_EQ(exec.LineY, 40);
  EXPECT_EQ(exec.LineColor, 5);
  EXPECT_EQ(exec.LineWidth, 2);
  EXPECT_NE(Lines().find("Line: "), std::string::npos) << Lines();
  RunSource("Line(7, 8);");
  EXPECT_EQ(exec.LineX, 7);
  EXPECT_EQ(exec.LineColor, 5);
}

TEST_F(ScriptRun, CommaGivesTheRightOperand) {
  RunSource("x = (1, \"b\");");
  EXPECT_EQ(Text("x"), "b");
}

// A hidden part reads its opacity negated, also the most negative one that a
// repetition stored before the statement's end brings it back into 0..255.
TEST_F(ScriptRun, HiddenOpacityReadsNegated) {
  part->RunFlags &= static_cast<std::uint8_t>(~kRunShown);
  RunSource("@r = 200; a = @r;");
  EXPECT_EQ(Real("a"), -200);
  RunSource("@r = (@(2), @r - 3000000000);");
  EXPECT_EQ(part->Alpha, 255);
  EXPECT_EQ(Lines(), "");
}

}  // namespace

namespace {

// The run values statements read: the clock's step count while the board
// runs, the key texts only for the part whose key statement runs.
TEST_F(ScriptRun, RunValuesComeFromTheEngineOnlyWhileTheBoardRuns) {
  sim.StepCount = 37;
  sim.RunInProgress = true;
  RunSource("t = @simtime;");
  EXPECT_EQ(Real("t"), 37);
  sim.KeyDownText = "A";
  sim.KeyDownPart = part;
  RunSource("string k; k = @keydown;");
  EXPECT_EQ(Text("k"), "A");
  sim.KeyDownPart = nullptr;
  RunSource("string j; j = @keydown;");
  EXPECT_EQ(Text("j"), "-1");
  sim.RunInProgress = false;
  RunSource("u = @simtime;");
  EXPECT_EQ(Real("u"), 0);
}

}  // namespace

namespace {

// The lines Line() hands to the page's drawing layer, on a layer of 400 x
// 300 pixels (half sizes 200 and 150).
class TLineLayerHost : public TNeutralRunLoopHost {
 public:
  void LayerHalfSize(std::int32_t& width, std::int32_t& height) const override { width = 200, height = 150; }
  void DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                      std::int32_t width) override {
    Lines.push_back({x0, y0, x1, y1, ink, width});
  }
  std::vector<std::array<std::int32_t, 6>> Lines;
};

class ScriptLine : public ScriptRun {
 protected:
  ScriptLine() {
    root.Width = 400, root.Height = 300;
    SetRunLoopHost(&host);
  }
  ~ScriptLine() override { SetRunLoopHost(nullptr); }
  TLineLayerHost host;
};

TEST_F(ScriptLine, LineDrawsTheColoursLayerByteOnTheMappedPixels) {
  RunSource("Line(0, 0, 100, 50, 5, 3);");
  // Colour 5: alpha level 3, blue 1, green 1, red 0.
  ASSERT_EQ(host.Lines.size(), 1u) << Lines();
  EXPECT_EQ(host.Lines[0], (std::array<std::int32_t, 6>{200, 150, 300, 100, 0xD4, 3}));
  EXPECT_EQ(Lines(), "");
}

TEST_F(ScriptLine, LayerBytesOfColourCodes) {
  const std::pair<int, int> cases[] = {{0, 0xC0}, {63, 0xFF}, {64, 0xC0}, {32, 0xE0}, {-1, -1}};
  for (const auto& [code, byte] : cases) {
    host.Lines.clear();
    RunSource("Line(0, 0, 10, 10, " + std::to_string(code) + ");");
    ASSERT_EQ(host.Lines.size(), 1u) << code;
    EXPECT_EQ(host.Lines[0][4], byte) << code;
  }
}

}  // namespace

namespace {

// Statements compiled while the board runs: the engine's lists of clock
// statements follow the entries the compiler puts into the root's table
// and takes out of it.
TEST_F(ScriptRun, ClockStatementsCompiledDuringARunJoinAndLeaveTheEnginesLists) {
  sim.RunInProgress = true;
  sim.RunRoot = &root;
  RunSource("x = @mousex; t = @simtime; n = @nowtime;");
  ASSERT_EQ(sim.SimTimeEntries.size(), 1u);
  ASSERT_EQ(sim.NowTimeEntries.size(), 1u);
  EXPECT_EQ(root.EventTable[static_cast<std::size_t>(sim.SimTimeEntries[0])].Code, CodeNumber(TChangeCode::SimTime));
  EXPECT_EQ(root.EventTable[static_cast<std::size_t>(sim.NowTimeEntries[0])].Code, CodeNumber(TChangeCode::NowTime));
  RunSource("n = @nowtime;");
  EXPECT_TRUE(sim.SimTimeEntries.empty());
  ASSERT_EQ(sim.NowTimeEntries.size(), 1u);
  EXPECT_EQ(root.EventTable[static_cast<std::size_t>(sim.NowTimeEntries[0])].Code, CodeNumber(TChangeCode::NowTime));
  RunSource("u = 1;");
  EXPECT_TRUE(sim.NowTimeEntries.empty());
  sim.RunRoot = nullptr;
  sim.RunInProgress = false;
}

}  // namespace
