#pragma once

#include <cstdint>

#include "script/Code.h"
#include "script/Operators.h"

// The kinds of the fused form's steps (ExecFused.cpp), which the numeric
// form (ExecNumeric.cpp) is built from, and the arithmetic both do on plain
// numbers.
enum : std::uint8_t {
  kStepConstant,          // 3 k or 4 i
  kStepRange,             // two constants and 122
  kStepReference,         // 6 v or 8 v
  kStepTwoReferences,     // 9 v
  kStepConstantOperator,  // a constant and "*", "+" or "-", as the run loop takes them
  kStepRangeOperator,     // a range of two constants, a constant and "*", "+" or "-"
  kStepOperator,          // an arithmetic or comparison operator, "=+="
  kStepAssign,            // 14
  kStepCompoundStore,     // 123
  kStepDrop,              // 2 1
  kStepEnd,               // 1
};

// What an operator or drop step takes after itself (Then).
enum : std::uint8_t { kThenNothing, kThenAssign, kThenCompoundStore, kThenEnd };

// "*", "+", "-", "=+=" after its first repetition, or a comparison, over
// numbers whose tags no longer matter: a whole number never reaches the
// product limit.
__attribute__((always_inline)) inline double ApplyNumbers(std::uint8_t op, double a, double b) {
  double result;
  switch (op) {
    case kOpMultiply:
      if (a > kProductLimit) a = kProductLimit;
      if (b > kProductLimit) b = kProductLimit;
      result = a * b;
      break;
    case kOpSubtract:
      result = a - b;
      break;
    case kOpAdd:
    case kOpAddOld:
    case kOpReversedAdd:  // from the second repetition on, a sum
      result = a + b;
      break;
    case kOpEqual: return a == b ? 1 : 0;
    case kOpNotEqual: return a != b ? 1 : 0;
    case kOpGreater: return a > b ? 1 : 0;
    case kOpLess: return a < b ? 1 : 0;
    case kOpGreaterEqual: return a >= b ? 1 : 0;
    default: return a <= b ? 1 : 0;
  }
  CheckRealResult(result, a, b);
  return result;
}
