// The equation solver on hand-assembled equation statements.

#include <gtest/gtest.h>

#include "MachineFixture.h"
#include "support/ScratchStreams.h"
#include "script/EquationSolver.h"
#include "script/Vocabulary.h"

namespace {

class EquationSolver : public MachineFixture {
 protected:
  // An unknown (real scalar) with a dependant that copies it into its mirror.
  int Unknown(const std::string& name) {
    const int v = AddVariable(name, kValueReal);
    Var(v).Flags |= kVarUnknown | kVarDeclared;
    const int mirror = AddVariable(name + "Seen", kValueReal);
    const int copy = Statement({kOpTarget, mirror, kOpVariable, v, kOpAssign, kOpDrop, 1});
    Depends(v, copy);
    Copies.push_back(copy);
    return v;
  }
  // a·x + b·y = c as an equation statement and record.
  int Equation(int x, double a, int y, double b, double c) {
    const int index = static_cast<int>(Part->Equations.size());
    const int s = Statement({kOpReal, Constant(a), kOpReal, Constant(b), kOpReal, Constant(c),
                             kOpStoreCoefficients, index},
                            kEquationOrIfBit);
    auto equation = std::make_unique<TEquationData>(Part);
    equation->Statement = s;
    equation->Terms = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    equation->Coefficients.assign(3, 0.0);
    Part->Equations.push_back(std::move(equation));
    Var(x).Equations.push_back(index);
    Var(y).Equations.push_back(index);
    return s;
  }
  double Value(int v) { return Var(v).Values.Reals[0]; }
  int RunsWithCause(int cause) {
    return static_cast<int>(std::count_if(Exec.Log.begin(), Exec.Log.end(), [cause](const std::string& entry) {
      return entry.substr(entry.find(':') + 1) == std::to_string(cause);
    }));
  }
  std::vector<int> Copies;
};

TEST_F(EquationSolver, TwoEquationsSolveAndOnlyChangedUnknownsRunTheirDependants) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  const int first = Equation(x, 1, y, 1, 10);
  Equation(x, 1, y, -1, 2);
  Run(first);
  EXPECT_DOUBLE_EQ(Value(x), 6);
  EXPECT_DOUBLE_EQ(Value(y), 4);
  EXPECT_DOUBLE_EQ(Value(x + 2), 6);  // the mirrors, run with cause 203
  EXPECT_DOUBLE_EQ(Value(y + 2), 4);
  EXPECT_EQ(RunsWithCause(kCauseSolved), 2);
  EXPECT_EQ(RunsWithCause(kCauseEquation), 1);  // the second equation, for its coefficients
  for (const auto& equation : Part->Equations) {
    EXPECT_FALSE(equation->InSolve);
    EXPECT_FALSE(equation->Fresh);
  }

  // With x already 6 and y moved away, only y changes.
  Var(y).Values.Reals[0] = 0;
  Exec.Log.clear();
  Run(first);
  EXPECT_DOUBLE_EQ(Value(y), 4);
  EXPECT_EQ(RunsWithCause(kCauseSolved), 1);
  EXPECT_EQ(Exec.Log.back(), std::to_string(Copies[1]) + ":203");
}

TEST_F(EquationSolver, TooFewEquationsPinTheSmallerUnknown) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  Var(y).Values.Reals[0] = 5;
  Run(Equation(x, 1, y, 1, 10));
  EXPECT_DOUBLE_EQ(Value(x), 0);
  EXPECT_DOUBLE_EQ(Value(y), 10);
}

TEST_F(EquationSolver, RepeatedEquationIsDroppedBeforeSolving) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  Var(x).Values.Reals[0] = 3;
  const int first = Equation(x, 1, y, 1, 10);
  Equation(x, 2, y, 2, 20);
  Run(first);
  EXPECT_DOUBLE_EQ(Value(y), 0);  // y was the smaller: pinned
  EXPECT_DOUBLE_EQ(Value(x), 10);
  EXPECT_TRUE(Print.Queue.empty());
}

TEST_F(EquationSolver, ContradictionPrintsBothEquationsAndKeepsTheValues) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  Var(x).Values.Reals[0] = 1;
  Var(y).Values.Reals[0] = 2;
  const int first = Equation(x, 1, y, 1, 10);
  Equation(x, 1, y, 1, 11);
  Run(first);
  EXPECT_DOUBLE_EQ(Value(x), 1);
  EXPECT_DOUBLE_EQ(Value(y), 2);
  EXPECT_TRUE(Printed("P << 1*x+1*y = 10 >>"));
  EXPECT_TRUE(Printed("P << 1*x+1*y = 11 >>"));
  EXPECT_TRUE(Printed("P >> 方程式計算エラー(式に矛盾があります)"));
  EXPECT_EQ(RunsWithCause(kCauseSolved), 0);
}

TEST_F(EquationSolver, HiddenArithmeticErrorsSilenceAFailedSolve) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  const int first = Equation(x, 1, y, 1, 10);
  Equation(x, 1, y, 1, 11);
  Prog.HideZeroDivisionErrors = true;
  Run(first);
  EXPECT_TRUE(Print.Queue.empty());
}

TEST_F(EquationSolver, EquationIndexesBeyondAnEmptyListAreSkipped) {
  const int x = Unknown("x");
  const int y = Unknown("y");
  Equation(x, 1, y, 1, 10);
  // x names equations the part no longer has; the list becomes empty.
  TEquationData* kept = Part->Equations[0].release();
  Part->Equations.clear();
  Var(x).Equations = {5, 0};
  Var(y).Equations = {7};
  kept->Owner = Part;
  SolvePartEquations(kept, nullptr);
  EXPECT_EQ(Var(x).Equations, (std::vector<std::int32_t>{0, 0}));
  delete kept;
}

TEST_F(EquationSolver, StoredRecordCountsAreBounded) {
  TScratchStreams streams;
  for (const std::int32_t terms : {65536, 65537}) {
    TVFile& stream = streams.New();
    stream.WriteInt(12);
    stream.WriteInt(terms);
    for (std::int32_t i = 0; i < terms; ++i) stream.WriteInt(2 * i);
    stream.WriteInt(1);
    stream.WriteDouble(3.5);
    stream.Seek(0);
    TEquationData equation(Part);
    const bool ok = equation.ReadFromStream(stream);
    EXPECT_EQ(ok, terms == 65536) << terms;
    if (ok) {
      EXPECT_EQ(equation.Statement, 12);
      EXPECT_EQ(equation.Terms.size(), 65536u);
      EXPECT_EQ(equation.Coefficients, std::vector<double>{3.5});
    }
  }
  // A count the bytes left cannot carry is refused before anything is made.
  TVFile& stream = streams.New();
  stream.WriteInt(0);
  stream.WriteInt(60000);
  stream.Seek(0);
  TEquationData equation(Part);
  EXPECT_FALSE(equation.ReadFromStream(stream));
  EXPECT_TRUE(equation.Terms.empty());
}

TEST_F(EquationSolver, RecordRoundTrip) {
  TEquationData equation(Part);
  equation.Statement = 40;
  equation.Terms = {2, 4 | kTermSum};
  equation.Coefficients = {1, -2.5, 7};
  TScratchStreams streams;
  TVFile& stream = streams.New();
  equation.WriteToStream(stream);
  stream.Seek(0);
  TEquationData back(Part);
  ASSERT_TRUE(back.ReadFromStream(stream));
  EXPECT_EQ(back.Statement, 40);
  EXPECT_EQ(back.Terms, equation.Terms);
  EXPECT_EQ(back.Coefficients, equation.Coefficients);
}

}  // namespace
