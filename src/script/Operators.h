#pragma once

#include "script/Values.h"

// The operators of the expression language over loaded values (tags 0 to 2).
// A two-operand operator leaves its result in the left operand. Addition,
// subtraction, multiplication and the comparisons of numbers, where loops
// spend their time, are inline.

void UnaryPlus(TValue& v);
void Negate(TValue& v);
void LogicalNot(TValue& v);
void Complement(TValue& v);

// A real factor above this counts as this.
inline constexpr double kProductLimit = 1e100;

inline void Multiply(TValue& left, const TValue& right) {
  double a = RealOf(left);
  double b = RealOf(right);
  if (left.Tag == kSlotReal && a > kProductLimit) a = kProductLimit;
  if (right.Tag == kSlotReal && b > kProductLimit) b = kProductLimit;
  const double result = a * b;
  CheckRealResult(result, a, b);
  left.SetReal(result);
}

void Divide(TValue& left, const TValue& right, TRunErrors& errors);
void Remainder(TValue& left, const TValue& right, TRunErrors& errors);

inline void Add(TValue& left, const TValue& right) {
  const double a = RealOf(left), b = RealOf(right);
  const double result = a + b;
  CheckRealResult(result, a, b);
  left.SetReal(result);
}

inline void Subtract(TValue& left, const TValue& right) {
  const double a = RealOf(left), b = RealOf(right);
  const double result = a - b;
  CheckRealResult(result, a, b);
  left.SetReal(result);
}

void Concatenate(TValue& left, const TValue& right);
void LogicalAnd(TValue& left, const TValue& right);
void LogicalOr(TValue& left, const TValue& right);
void BitAnd(TValue& left, const TValue& right);
void BitXor(TValue& left, const TValue& right);
void BitOr(TValue& left, const TValue& right);
void ShiftLeft(TValue& left, const TValue& right);
void ShiftRight(TValue& left, const TValue& right);

enum class TComparison { Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual };

// Brings both operands to reals when every text among them looks like a
// number, else to texts; returns true for texts.
bool PrepareComparison(TValue& left, TValue& right);
inline bool CompareReals(TComparison kind, double a, double b) {
  switch (kind) {
    case TComparison::Equal: return a == b;
    case TComparison::NotEqual: return a != b;
    case TComparison::Greater: return a > b;
    case TComparison::Less: return a < b;
    case TComparison::GreaterEqual: return a >= b;
    default: return a <= b;
  }
}
// A comparison with a text among its operands.
void CompareTexts(TComparison kind, TValue& left, TValue& right);
inline void Compare(TComparison kind, TValue& left, TValue& right) {
  if (left.Tag == kSlotText || right.Tag == kSlotText) {
    CompareTexts(kind, left, right);
    return;
  }
  left.SetInteger(CompareReals(kind, RealOf(left), RealOf(right)) ? 1 : 0);
}

// The operator of a reduction assignment ("=+=" and its kin, given by the
// opcode of its plain operator: "+", "-", "*", "/", "%", "&", "|" or "^"):
// the right value in the first repetition, else the two combined.
enum class TReduction { Add, Subtract, Multiply, Divide, Remainder, BitAnd, BitOr, BitXor };
void Reduce(TReduction kind, TValue& left, TValue& right, bool firstRepetition, TRunErrors& errors);
