// The equation solver on hand-assembled equation statements.

#include <gtest/gtest.h>

#include "MachineFixture.h"
#include "model/Connector.h"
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
  struct TTermOf {
    int Variable;
    double Coefficient;
    bool Sum = false;
    int Element = -1;  // the subscript of a one-dimensional variable
  };
  // Σ coefficient × variable = c as an equation statement and record of the
  // part being built; returns the statement.
  int Equation(const std::vector<TTermOf>& terms, double c) {
    const int index = static_cast<int>(Part->Equations.size());
    std::vector<std::int32_t> body;
    auto equation = std::make_unique<TEquationData>(Part);
    std::size_t values = 1;
    for (const TTermOf& term : terms) {
      body.insert(body.end(), {kOpReal, Constant(term.Coefficient)});
      if (term.Element >= 0) body.insert(body.end(), {kOpInteger, term.Element});
      values += term.Element >= 0 ? 2 : 1;
      equation->Terms.push_back(static_cast<std::uint32_t>(term.Variable) | (term.Sum ? kTermSum : 0));
      Var(term.Variable).Equations.push_back(index);
    }
    body.insert(body.end(), {kOpReal, Constant(c), kOpStoreCoefficients, index});
    const int s = Statement(body, kEquationOrIfBit);
    equation->Statement = s;
    equation->Coefficients.assign(values, 0.0);
    Part->Equations.push_back(std::move(equation));
    return s;
  }
  // a·x + b·y = c.
  int Equation(int x, double a, int y, double b, double c) { return Equation({{x, a}, {y, b}}, c); }
  double Value(int v) { return Var(v).Values.Reals[0]; }
  int RunsWithCause(int cause) {
    return static_cast<int>(std::count_if(Exec.Log.begin(), Exec.Log.end(), [cause](const std::string& entry) {
      return entry.substr(entry.find(':') + 1) == std::to_string(cause);
    }));
  }
  // The fixture's helpers build on another part for the time of the call.
  template <class F>
  auto On(TObj* part, F&& build) {
    TObj* const own = Part;
    Part = part;
    auto result = build();
    Part = own;
    return result;
  }
  TObj* AddPart(const std::string& name) { return new TObj(&Root, name, kKindControl, -1); }
  // A connector of the part, bound to the variable (-1: unbound).
  static TConnector* Connector(TObj* part, int v = -1) {
    auto c = std::make_unique<TConnector>();
    c->Owner = part;
    part->Connectors.push_back(std::move(c));
    TConnector* made = part->Connectors.back().get();
    if (v >= 0) made->BindVariableIndex(v);
    return made;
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

// Part P holds x + v = 10, part Q holds v - y = 2 and v + y = 6. Linked v's
// with the same flags are one unknown, so P's x follows from Q's equations;
// otherwise P is solved alone and x is pinned.
TEST_F(EquationSolver, UnknownsLinkedByConnectorsSolveAsOne) {
  enum class TLink { Direct, ThroughWire, DifferentFlags };
  for (const TLink link : {TLink::Direct, TLink::ThroughWire, TLink::DifferentFlags}) {
    SCOPED_TRACE(static_cast<int>(link));
    TObj* p = AddPart("p");
    TObj* q = AddPart("q");
    const auto [x, vp] = On(p, [&] { return std::pair{Unknown("x"), Unknown("v")}; });
    const auto [vq, y] = On(q, [&] { return std::pair{Unknown("v"), Unknown("y")}; });
    const int start = On(p, [&] { return Equation(x, 1, vp, 1, 10); });
    On(q, [&] {
      Equation(vq, 1, y, -1, 2);
      return Equation(vq, 1, y, 1, 6);
    });
    if (link == TLink::DifferentFlags) q->Variables[static_cast<std::size_t>(vq / 2)].Value->Flags |= kVarAssigned;
    TConnector* atP = Connector(p, vp);
    TConnector* atQ = Connector(q, vq);
    if (link == TLink::ThroughWire) {
      TObj* wire = AddPart("wire");
      atP->LinkQuiet(Connector(wire));
      atQ->LinkQuiet(Connector(wire));
    } else {
      atP->LinkQuiet(atQ);
    }
    Exec.Run(p, start, nullptr, kCauseCompiled);
    const auto value = [](TObj* part, int v) { return part->Variables[static_cast<std::size_t>(v / 2)].Value->Values.Reals[0]; };
    if (link == TLink::DifferentFlags) {
      EXPECT_DOUBLE_EQ(value(p, x), 0);
      EXPECT_DOUBLE_EQ(value(p, vp), 10);
      EXPECT_DOUBLE_EQ(value(q, y), 0);  // q's equations were not gathered
    } else {
      EXPECT_DOUBLE_EQ(value(p, x), 6);
      EXPECT_DOUBLE_EQ(value(p, vp), 4);
      EXPECT_DOUBLE_EQ(value(q, vq), 4);
      EXPECT_DOUBLE_EQ(value(q, y), 2);
    }
    for (TObj* part : {p, q})
      for (const auto& equation : part->Equations) EXPECT_FALSE(equation->InSolve || equation->Fresh);
    delete p;
    delete q;
    if (TObj* wire = Root.FindChild("wire")) delete wire;
  }
}

// Sum(v) = 3 in P and Sum(v) - w = 0 in Q, v linked: what meets at the
// connection adds up to 0, so Q's v and w are -3.
TEST_F(EquationSolver, SumTermsAtAConnectionComeOutOpposite) {
  TObj* q = AddPart("q");
  const int vp = Unknown("v");
  const int start = Equation({{vp, 1, true}}, 3);
  const auto [vq, w] = On(q, [&] { return std::pair{Unknown("v"), Unknown("w")}; });
  On(q, [&] { return Equation({{vq, 1, true}, {w, -1}}, 0); });
  Connector(Part, vp)->LinkQuiet(Connector(q, vq));
  Run(start);
  EXPECT_DOUBLE_EQ(Value(vp), 3);
  EXPECT_DOUBLE_EQ(q->Variables[static_cast<std::size_t>(vq / 2)].Value->Values.Reals[0], -3);
  EXPECT_DOUBLE_EQ(q->Variables[static_cast<std::size_t>(w / 2)].Value->Values.Reals[0], -3);
}

// Sum(v) + x = 5 with v at a connector that joins nothing: v is 0 there, and
// a sum column is never the one pinned, though x is the smaller value.
TEST_F(EquationSolver, SumTermAtAnOpenConnectorIsZero) {
  const int v = Unknown("v");
  const int x = Unknown("x");
  Var(v).Values.Reals[0] = 7;
  const int start = Equation({{v, 1, true}, {x, 1}}, 5);
  Connector(Part, v);
  Run(start);
  EXPECT_DOUBLE_EQ(Value(v), 0);
  EXPECT_DOUBLE_EQ(Value(x), 5);
}

// a[0] + a[1] = 3 and a[0] - a[1] = 1: the element no term addresses gets a
// row of its own and keeps its value.
TEST_F(EquationSolver, ArrayElementsAreColumnsAndAnUnaddressedOneKeepsItsValue) {
  const int a = AddVariable("a", kValueReal, {3});
  Var(a).Flags |= kVarUnknown | kVarDeclared;
  Var(a).Values.Reals = {0, 0, 7};
  const int start = Equation({{a, 1, false, 0}, {a, 1, false, 1}}, 3);
  Equation({{a, 1, false, 0}, {a, -1, false, 1}}, 1);
  Run(start);
  EXPECT_EQ(Var(a).Values.Reals, (std::vector<double>{2, 1, 7}));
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
