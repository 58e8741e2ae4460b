/*
 * Applies the language's operators to tagged values: conversions, division and remainder with zero
 * handling, concatenation with a size cap, logical and bitwise operations, shifts, and comparisons
 * that choose between text and numeric order. ExecOperator pops the operands off the value stack,
 * applies one of these functions, and leaves the result in the left operand's slot. The reversed
 * arithmetic opcodes go through Reduce, which on the first repetition takes the right operand
 * alone and from then on combines it with the left.
 */
#include <cstdint>
#include <limits>
#include <utility>

#include "script/ExecDM.h"
#include "script/Operators.h"
#include "script/Vocabulary.h"

namespace {

// A zero divisor is reported and replaced by this tiny value: 1 / 0 gives 1e100, and 0 / 0 gives
// 0.
constexpr double kZeroDivisor = 1e-100;
constexpr const char* kZeroDivisionMessage = "ゼロ除算エラー";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty, or a digit first, or ".5", "+5", "-5", or "+.5", "-.5".
bool LooksNumeric(std::string_view t) {
  if (t.empty()) return true;
  if (IsDigit(t[0])) return true;
  if (t.size() >= 2 && (t[0] == '.' || t[0] == '+' || t[0] == '-') && IsDigit(t[1])) return true;
  return t.size() >= 3 && (t[0] == '+' || t[0] == '-') && t[1] == '.' && IsDigit(t[2]);
}

// A text compared with a number takes that number's value exactly when the
// text is the number's own number text, so "0.3" equals the sum 0.1 + 0.2
// that prints as 0.3.
void ToComparisonReal(TValue& v, const TValue& other) {
  if (v.Tag == kSlotText && other.Tag != kSlotText && v.Text == TextOf(other)) {
    v.SetReal(RealOf(other));
    return;
  }
  ToReal(v);
}

}  // namespace

void UnaryPlus(TValue& v) { ToReal(v); }

// The result is always a real, even for a whole operand.
void Negate(TValue& v) { v.SetReal(-RealOf(v)); }

// The result is 1.0 or 0.0 as a real, by IsTrue.
void LogicalNot(TValue& v) { v.SetReal(IsTrue(v) ? 0.0 : 1.0); }

void Complement(TValue& v) { v.SetInteger(~IntegerOf(v)); }

void Divide(TValue& left, const TValue& right, TRunErrors& errors) {
  double divisor = RealOf(right);
  if (divisor == 0) {
    divisor = kZeroDivisor;
    errors.Report(1, kZeroDivisionMessage);
  }
  // The quotient is always a real and goes through CheckRealResult.
  const double dividend = RealOf(left);
  const double result = dividend / divisor;
  CheckRealResult(result, dividend, divisor);
  left.SetReal(result);
}

void Remainder(TValue& left, const TValue& right, TRunErrors& errors) {
  const std::int32_t a = IntegerOf(left);
  const std::int32_t b = IntegerOf(right);
  // Unlike Divide, a zero divisor gives 0 and reports only when arithmetic errors are shown.
  if (b == 0) {
    left.SetReal(0);
    if (errors.ShowsArithmeticErrors()) errors.Report(1, kZeroDivisionMessage);
    return;
  }
  // This pair overflows 32 bits, so it faults instead of being computed.
  if (a == std::numeric_limits<std::int32_t>::min() && b == -1) throw TRunFault(kFaultIntegerOverflow);
  // The sign follows the dividend: -7 % 3 gives -1, stored as a real.
  left.SetReal(a % b);
}

void Concatenate(TValue& left, const TValue& right) {
  ToText(left);
  // Only a non-text right operand is converted; a text one is appended directly.
  const std::string tail = right.Tag == kSlotText ? std::string() : TextOf(right);
  const std::string& add = right.Tag == kSlotText ? right.Text : tail;
  // A statement that doubles a text at every repetition would otherwise ask
  // for gigabytes within a few dozen repetitions.
  if (left.Text.size() + add.size() > kMaxTextBytes) throw TRunFault(kFaultTextTooLong);
  left.Text += add;
}

void LogicalAnd(TValue& left, const TValue& right) {
  // Each side must be at least 1, so 0.5 counts as false; the result is a whole 0 or 1.
  left.SetInteger(RealOf(left) >= 1 && RealOf(right) >= 1 ? 1 : 0);
}

void LogicalOr(TValue& left, const TValue& right) {
  left.SetInteger(RealOf(left) >= 1 || RealOf(right) >= 1 ? 1 : 0);
}

void BitAnd(TValue& left, const TValue& right) { left.SetInteger(IntegerOf(left) & IntegerOf(right)); }

void BitXor(TValue& left, const TValue& right) { left.SetInteger(IntegerOf(left) ^ IntegerOf(right)); }

void BitOr(TValue& left, const TValue& right) { left.SetInteger(IntegerOf(left) | IntegerOf(right)); }

namespace {

// Counts beyond 31 either way shift everything out (also the sign: the result
// is 0, not -1).
std::int32_t Shift(std::int32_t v, std::int32_t leftCount) {
  if (leftCount >= 0) {
    if (leftCount > 31) return 0;
    // The shift runs on the unsigned value so that bits leave at the top without signed overflow:
    // Shift(1, 31) gives the most negative value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << leftCount);
  }
  if (leftCount < -31) return 0;
  // A negative count shifts right with the sign kept: Shift(-8, -2) gives -2.
  return v >> -leftCount;
}

}  // namespace

void ShiftLeft(TValue& left, const TValue& right) {
  left.SetInteger(Shift(IntegerOf(left), IntegerOf(right)));
}

void ShiftRight(TValue& left, const TValue& right) {
  const std::int32_t n = IntegerOf(right);
  // -n of the most negative count is still below -31.
  left.SetInteger(Shift(IntegerOf(left), n == std::numeric_limits<std::int32_t>::min() ? 32 : -n));
}

bool PrepareComparison(TValue& left, TValue& right) {
  // Both sides compare as numbers unless a text side, trimmed, does not look numeric. The result
  // is true for a text comparison: "abc" against 5 compares "abc" with "5", while " 12" against 3
  // compares 12 with 3.
  const bool numeric = (left.Tag != kSlotText || LooksNumeric(TrimText(left.Text))) &&
                       (right.Tag != kSlotText || LooksNumeric(TrimText(right.Text)));
  if (!numeric) {
    ToText(left);
    ToText(right);
    return true;
  }
  ToComparisonReal(left, right);
  ToComparisonReal(right, left);
  return false;
}

void CompareTexts(TComparison kind, TValue& left, TValue& right) {
  bool result;
  if (PrepareComparison(left, right)) {
    // The order is byte by byte, as std::string::compare gives it.
    const int order = left.Text.compare(right.Text);
    switch (kind) {
      case TComparison::Equal: result = order == 0; break;
      case TComparison::NotEqual: result = order != 0; break;
      case TComparison::Greater: result = order > 0; break;
      case TComparison::Less: result = order < 0; break;
      case TComparison::GreaterEqual: result = !(order < 0); break;
      default: result = !(order > 0); break;
    }
  } else {
    result = CompareReals(kind, left.Real, right.Real);
  }
  // Every comparison leaves a whole 0 or 1 in the left operand.
  left.SetInteger(result ? 1 : 0);
}

void Reduce(TReduction kind, TValue& left, TValue& right, bool firstRepetition, TRunErrors& errors) {
  // On the first repetition the right operand alone becomes the result.
  if (firstRepetition) {
    left = std::move(right);
    return;
  }
  switch (kind) {
    case TReduction::Add: Add(left, right); break;
    case TReduction::Subtract: Subtract(left, right); break;
    case TReduction::Multiply: Multiply(left, right); break;
    case TReduction::Divide: Divide(left, right, errors); break;
    case TReduction::Remainder: Remainder(left, right, errors); break;
    case TReduction::BitAnd: BitAnd(left, right); break;
    case TReduction::BitOr: BitOr(left, right); break;
    case TReduction::BitXor: BitXor(left, right); break;
  }
}

// ---- The operator opcodes on the value stack ----

namespace {

TReduction ReductionOf(int opcode) {
  switch (opcode) {
    case kOpReversedAdd: return TReduction::Add;
    case kOpReversedSubtract: return TReduction::Subtract;
    case kOpReversedMultiply: return TReduction::Multiply;
    case kOpReversedDivide: return TReduction::Divide;
    case kOpReversedRemainder: return TReduction::Remainder;
    case kOpReversedBitAnd: return TReduction::BitAnd;
    case kOpReversedBitOr: return TReduction::BitOr;
    default: return TReduction::BitXor;
  }
}

}  // namespace

void TExecDM::ExecOperator(int opcode) {
  if (opcode >= kOpUnaryPlus && opcode <= kOpBitNot) {
    // PopValue leaves the slot at StackTop, so the increment pushes the changed value back.
    TSlot& v = PopValue();
    switch (opcode) {
      case kOpUnaryPlus: UnaryPlus(v); break;
      case kOpNegate: Negate(v); break;
      case kOpNot: LogicalNot(v); break;
      default: Complement(v); break;
    }
    ++StackTop;
    return;
  }
  if (opcode == kOpComma) {
    // The right operand passes with all its parts: a range stays a range.
    if (StackTop <= RunBase) throw TRunFault("value stack underflow");
    TSlot* right;
    // Only a range is taken off without being resolved; the left operand is resolved.
    if (Slots[static_cast<std::size_t>(StackTop - 1)].Tag == kSlotRange) {
      right = &Slots[static_cast<std::size_t>(--StackTop)];
    } else {
      right = &PopValue();
    }
    TSlot& left = PopValue();
    // The right operand moves into the left's slot, so "a, b" yields b.
    std::swap(left, *right);
    ++StackTop;
    return;
  }
  // The top is the right operand and is popped first; the result is left in the left operand's
  // slot.
  TSlot& b = PopValue();
  TSlot& a = PopValue();
  switch (opcode) {
    case kOpDivide: Divide(a, b, *this); break;
    case kOpRemainder: Remainder(a, b, *this); break;
    case kOpConcat: Concatenate(a, b); break;
    case kOpLogicalAnd: LogicalAnd(a, b); break;
    case kOpLogicalOr: LogicalOr(a, b); break;
    case kOpBitAnd: BitAnd(a, b); break;
    case kOpBitXor: BitXor(a, b); break;
    case kOpBitOr: BitOr(a, b); break;
    case kOpShiftLeft: ShiftLeft(a, b); break;
    case kOpShiftRight: ShiftRight(a, b); break;
    // Every remaining opcode is a reduction, and the first repetition is the one with
    // RepetitionIndex 0.
    default: Reduce(ReductionOf(opcode), a, b, RepetitionIndex == 0, *this); break;
  }
  ++StackTop;
}
