#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "RecordingRunErrors.h"
#include "script/Operators.h"

namespace {

TValue R(double v) {
  TValue x;
  x.SetReal(v);
  return x;
}
TValue I(std::int32_t v) {
  TValue x;
  x.SetInteger(v);
  return x;
}
TValue T(std::string v) {
  TValue x;
  x.SetText(std::move(v));
  return x;
}

// A real goes through NumberText, so two reals that print alike compare equal here. Any tag other
// than real or integer prints as text.
std::string Describe(const TValue& v) {
  switch (v.Tag) {
    case kSlotReal: return "real " + NumberText(v.Real);
    case kSlotInteger: return "integer " + std::to_string(v.Integer);
    default: return "text \"" + v.Text + "\"";
  }
}

using TBinary = std::function<void(TValue&, TValue&, TRunErrors&)>;

// The lambdas capture the function pointer or the comparison kind by value, so each TBinary can
// outlive the call that built it.
TBinary Plain(void (*op)(TValue&, const TValue&)) {
  return [op](TValue& a, TValue& b, TRunErrors&) { op(a, b); };
}
TBinary WithErrors(void (*op)(TValue&, const TValue&, TRunErrors&)) {
  return [op](TValue& a, TValue& b, TRunErrors& e) { op(a, b, e); };
}
TBinary Comparing(TComparison kind) {
  return [kind](TValue& a, TValue& b, TRunErrors&) { Compare(kind, a, b); };
}

// expected is compared with the left operand after the operation, because the operator overwrites
// that operand.
struct TBinaryCase {
  const char* name;
  TBinary op;
  TValue left, right, expected;
};

}  // namespace

// Fifteen significant digits are kept, so 0.1 + 0.2 prints as "0.3". Negative zero prints as "0".
// The exponent form has a capital E with no plus sign or padding. It starts at 1e15, which needs
// 16 digits, and at 1e-5, while 0.0001 stays plain.
TEST(NumberText, GeneralFormatWith15Digits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},         {-0.0, "0"},          {3.5, "3.5"},
      {-2, "-2"},       {0.1 + 0.2, "0.3"},   {1e20, "1E20"},
      {1.5e-7, "1.5E-7"}, {0.0001, "0.0001"}, {1e-5, "1E-5"},
      {1e15, "1E15"},   {123456789012345, "123456789012345"},
      {1.0 / 3, "0.333333333333333"},   {2.0 / 3 * 1e30, "6.66666666666667E29"},
      {-1234.5, "-1234.5"}, {100, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

// Truncation goes toward zero and keeps the low 32 bits: 2^32 + 5 gives 5, and 2^31 wraps to
// INT_MIN. 1e300 and NaN give 0. Clamping also truncates toward zero, but it saturates at the
// int32 limits.
TEST(Values, TruncationKeepsLow32BitsAndClampLimits) {
  EXPECT_EQ(TruncateToInt32(-7.9), -7);
  EXPECT_EQ(TruncateToInt32(4294967296.0 + 5), 5);
  EXPECT_EQ(TruncateToInt32(2147483648.0), INT_MIN);
  EXPECT_EQ(TruncateToInt32(1e300), 0);
  EXPECT_EQ(TruncateToInt32(std::nan("")), 0);
  EXPECT_EQ(ClampToInt32(1e300), INT_MAX);
  EXPECT_EQ(ClampToInt32(-1e300), INT_MIN);
  EXPECT_EQ(ClampToInt32(-7.9), -7);
}

// A real of 1 is true, but 0.5 and -1 are false, so the rule is neither "nonzero" nor "positive".
// Text goes by the number it reads as: "2" is true, while "abc" and "0.9" are false.
TEST(Values, TruthRule) {
  EXPECT_FALSE(IsTrue(R(0.5)));
  EXPECT_TRUE(IsTrue(R(1)));
  EXPECT_FALSE(IsTrue(R(-1)));
  EXPECT_TRUE(IsTrue(I(1)));
  EXPECT_FALSE(IsTrue(I(0)));
  EXPECT_TRUE(IsTrue(T("2")));
  EXPECT_FALSE(IsTrue(T("abc")));
  EXPECT_FALSE(IsTrue(T("0.9")));
}

// Arithmetic always yields a real, even from two integers (7/2 gives 3.5). Text that is not a
// number counts as 0 ("5-'x'" is 5). Remainder truncates both operands first (7.9%2.5 is 7%2) and
// keeps the sign of the dividend. Shift counts of 32 or more give 0, even for -8, and a negative
// count shifts the other way. Comparisons and logic yield integer 0 or 1. A text operand makes
// "0.3" equal 0.1 + 0.2, though the two reals differ.
TEST(Operators, Table) {
  const TBinaryCase cases[] = {
      {"7/2", WithErrors(Divide), I(7), I(2), R(3.5)},
      {"7%2", WithErrors(Remainder), I(7), I(2), R(1)},
      {"-7%2", WithErrors(Remainder), I(-7), I(2), R(-1)},
      {"7.9%2.5", WithErrors(Remainder), R(7.9), R(2.5), R(1)},
      {"3+4", Plain(Add), I(3), I(4), R(7)},
      {"'1'+'2'", Plain(Add), T("1"), T("2"), R(3)},
      {"5-'x'", Plain(Subtract), R(5), T("x"), R(5)},
      {"1!!2", Plain(Concatenate), I(1), I(2), T("12")},
      {"0.1!!x", Plain(Concatenate), R(0.1), T("x"), T("0.1x")},
      {"1e200*1e200", Plain(Multiply), R(1e200), R(1e200), R(1e200)},
      {"'1e200'*2", Plain(Multiply), T("1e200"), I(2), R(2e200)},
      {"0.9&&5", Plain(LogicalAnd), R(0.9), I(5), I(0)},
      {"1&&5", Plain(LogicalAnd), R(1), I(5), I(1)},
      {"0||'3'", Plain(LogicalOr), R(0), T("3"), I(1)},
      {"6&3", Plain(BitAnd), I(6), R(3.7), I(2)},
      {"6^3", Plain(BitXor), I(6), I(3), I(5)},
      {"6|3", Plain(BitOr), I(6), I(3), I(7)},
      {"1<<33", Plain(ShiftLeft), I(1), I(33), I(0)},
      {"1<<31", Plain(ShiftLeft), I(1), I(31), I(INT_MIN)},
      {"8<<-1", Plain(ShiftLeft), I(8), I(-1), I(4)},
      {"-8<<-40", Plain(ShiftLeft), I(-8), I(-40), I(0)},
      {"8>>-1", Plain(ShiftRight), I(8), I(-1), I(16)},
      {"-8>>1", Plain(ShiftRight), I(-8), I(1), I(-4)},
      {"-8>>32", Plain(ShiftRight), I(-8), I(32), I(0)},
      {"1>>INT_MIN", Plain(ShiftRight), I(1), I(INT_MIN), I(0)},
      {"'10'<'9'", Comparing(TComparison::Less), T("10"), T("9"), I(0)},
      {"'10a'>'9'", Comparing(TComparison::Greater), T("10a"), T("9"), I(1)},
      {"'a10'<'9'", Comparing(TComparison::Less), T("a10"), T("9"), I(0)},
      {"' 5 '==5", Comparing(TComparison::Equal), T(" 5 "), R(5), I(1)},
      {"'0.1'==0.1", Comparing(TComparison::Equal), T("0.1"), R(0.1), I(1)},
      {"'0.3'==0.1+0.2", Comparing(TComparison::Equal), T("0.3"), R(0.1 + 0.2), I(1)},
      {"0.3==0.1+0.2", Comparing(TComparison::Equal), R(0.3), R(0.1 + 0.2), I(0)},
      {"'abc'=='abc'", Comparing(TComparison::Equal), T("abc"), T("abc"), I(1)},
      {"'ABC'<'abc'", Comparing(TComparison::Less), T("ABC"), T("abc"), I(1)},
      {"'ab'<'abc'", Comparing(TComparison::Less), T("ab"), T("abc"), I(1)},
      {"'é'>'z'", Comparing(TComparison::Greater), T("é"), T("z"), I(1)},
      {"'abc'>=5", Comparing(TComparison::GreaterEqual), T("abc"), I(5), I(1)},
      {"''==0", Comparing(TComparison::Equal), T(""), I(0), I(1)},
      {"'-.5'<0", Comparing(TComparison::Less), T("-.5"), I(0), I(1)},
      {"'.5'<=0.5", Comparing(TComparison::LessEqual), T(".5"), R(0.5), I(1)},
      {"3!=3", Comparing(TComparison::NotEqual), I(3), R(3), I(0)},
  };
  for (const auto& c : cases) {
    TRecordingRunErrors errors;
    // Fresh copies and a fresh recorder for each case keep one row's result or reports out of the
    // next.
    TValue left = c.left, right = c.right;
    c.op(left, right, errors);
    EXPECT_EQ(Describe(left), Describe(c.expected)) << c.name;
    // No row in the table may report an error.
    EXPECT_TRUE(errors.Reports.empty()) << c.name;
  }
}

// Plus, minus and not yield reals, while complement yields an integer. Complement truncates 5.9 to
// 5, then ~5 is -6. Not follows the truth rule, so !0.5 is 1.
TEST(Operators, UnaryOperators) {
  const struct {
    TValue value;
    void (*op)(TValue&);
    const char* result;
  } cases[] = {
      {T("2.5"), UnaryPlus, "real 2.5"},  {I(3), Negate, "real -3"},          {R(0.5), LogicalNot, "real 1"},
      {R(1), LogicalNot, "real 0"},      {R(5.9), Complement, "integer -6"},
  };
  for (const auto& c : cases) {
    TValue v = c.value;
    c.op(v);
    EXPECT_EQ(Describe(v), c.result) << Describe(c.value);
  }
}

// The quotient 1E100 shows the zero divisor is replaced by 1e-100. The sum keeps going, and one
// report is recorded.
TEST(Operators, DivisionByZeroReportsAndDividesByTiny) {
  TRecordingRunErrors errors;
  errors.ShowArithmetic = false;  // division reports whatever the setting
  TValue a = I(1);
  Divide(a, I(0), errors);
  EXPECT_EQ(Describe(a), "real 1E100");
  ASSERT_EQ(errors.Reports.size(), 1u);
  EXPECT_EQ(errors.Reports[0], std::make_pair(1, std::string("ゼロ除算エラー")));
}

// Text "0" is a zero divisor too. The result is always real 0; only the report depends on
// ShowArithmetic.
TEST(Operators, RemainderByZeroReportsOnlyWhenTheSettingShowsIt) {
  for (bool shown : {true, false}) {
    TRecordingRunErrors errors;
    errors.ShowArithmetic = shown;
    TValue a = I(7);
    Remainder(a, T("0"), errors);
    EXPECT_EQ(Describe(a), "real 0");
    EXPECT_EQ(errors.Reports.size(), shown ? 1u : 0u);
  }
}

// These conditions throw TRunFault instead of reporting. INT_MIN % -1 throws in both its integer
// and its real form. 1e300 / 1e-100 overflows to 1e400.
TEST(Operators, FaultsEndTheStatementInsteadOfTrapping) {
  TRecordingRunErrors errors;
  TValue a = I(INT_MIN);
  EXPECT_THROW(Remainder(a, I(-1), errors), TRunFault);
  a = R(-2147483648.0);
  EXPECT_THROW(Remainder(a, R(-1), errors), TRunFault);

  a = R(-1e200);  // negative reals are not limited: the product overflows
  try {
    Multiply(a, R(-1e200));
    FAIL();
  } catch (const TRunFault& fault) {
    EXPECT_STREQ(fault.what(), "浮動小数点オーバーフロー");
  }
  a = R(1e308);
  EXPECT_THROW(Add(a, R(1e308)), TRunFault);
  a = R(1e300);
  EXPECT_THROW(Divide(a, R(1e-100), errors), TRunFault);
  a = T("1" + std::string(400, '0'));  // reads as infinity
  try {
    Subtract(a, a);
    FAIL();
  } catch (const TRunFault& fault) {
    EXPECT_STREQ(fault.what(), "浮動小数点数値演算");
  }
  // Two copies of N/2 + 1 bytes make 2*(N/2) + 2 bytes, which is at least N + 1 for any N, so the
  // joined text is always too long.
  a = T(std::string(kMaxTextBytes / 2 + 1, 'x'));
  try {
    Concatenate(a, a);
    FAIL();
  } catch (const TRunFault& fault) {
    EXPECT_STREQ(fault.what(), "文字列が長すぎます");
  }
  // Faults bypass the error recorder entirely.
  EXPECT_TRUE(errors.Reports.empty());
}

// When first is true, the element replaces the accumulator, so the initial "x" and 99 are thrown
// away. The sum is 1+2+3 = 6 and the product is 2*3*4*5 = 120. For xor, 12 replaces 0, and 12 ^ 10
// (1100 ^ 1010) is 0110 = 6, which stays an integer.
TEST(Operators, ReductionTakesTheRightValueFirstThenCombines) {
  TRecordingRunErrors errors;
  TValue total = T("x");
  for (int i = 0; i < 3; ++i) {
    TValue element = I(i + 1);
    Reduce(TReduction::Add, total, element, i == 0, errors);
  }
  EXPECT_EQ(Describe(total), "real 6");

  TValue product = R(99);
  for (int i = 0; i < 4; ++i) {
    TValue element = R(i + 2);
    Reduce(TReduction::Multiply, product, element, i == 0, errors);
  }
  EXPECT_EQ(Describe(product), "real 120");

  TValue bits = I(0);
  TValue first = I(12);
  Reduce(TReduction::BitXor, bits, first, true, errors);
  TValue second = I(10);
  Reduce(TReduction::BitXor, bits, second, false, errors);
  EXPECT_EQ(Describe(bits), "integer 6");
}
