#pragma once

#include <cstdint>

// The kinds of the fused form's steps (ExecFused.cpp), which the numeric
// form (ExecNumeric.cpp) is built from.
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
