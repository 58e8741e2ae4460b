/*
 * Conversions and tests on a stack value chosen by its tag. Any tag other than integer or text is
 * treated as a real.
 */
#include "script/Values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/NumberText.h"

std::string TextOf(const TValue& v) {
  switch (v.Tag) {
    case kSlotInteger:
      return std::to_string(v.Integer);
    case kSlotText:
      return v.Text;
    default:
      return NumberText(v.Real);
  }
}

void ToReal(TValue& v) {
  if (v.Tag != kSlotReal) v.SetReal(RealOf(v));
}

void ToInteger(TValue& v) {
  if (v.Tag != kSlotInteger) v.SetInteger(IntegerOf(v));
}

void ToText(TValue& v) {
  if (v.Tag != kSlotText) v.SetText(TextOf(v));
}

// Truth needs at least 1: real 0.5 is false and integer 1 is true. A text goes by the number it
// parses to.
bool IsTrue(const TValue& v) {
  switch (v.Tag) {
    case kSlotInteger:
      return v.Integer > 0;
    case kSlotText:
      return ParseNumberText(v.Text) >= 1;
    default:
      return v.Real >= 1;
  }
}

std::string_view TrimText(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

// NaN from two non-NaN operands, such as infinity minus infinity, is an invalid operation.
// Infinity from two finite operands is an overflow. NaN or infinity already in an operand passes.
void CheckNonFiniteResult(double result, double a, double b) {
  if (std::isnan(result)) {
    if (!std::isnan(a) && !std::isnan(b)) throw TRunFault(kFaultInvalidOperation);
  } else if (std::isinf(result) && std::isfinite(a) && std::isfinite(b)) {
    throw TRunFault(kFaultOverflow);
  }
}
