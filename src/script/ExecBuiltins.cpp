/*
 * Maths, random and text built-ins for the value stack, run by ExecBuiltin. ExecBuiltin pops a
 * built-in's operands (the right one first), computes the result with the free functions here and
 * leaves it in the leftmost operand's slot. Some maths functions report their failures under one
 * error code and give 0; the others throw a run fault instead. Every random draw advances one
 * shared 32-bit state. Texts are walked as UTF-8 by lead byte, so positions and lengths count
 * characters.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <cstdlib>

#include "core/NumberText.h"
#include "script/Builtins.h"
#include "script/ExecDM.h"
#include "script/Vocabulary.h"

namespace {

// The single error code of every maths report here.
constexpr int kMathErrorCode = 4;

enum class TMathKind { Domain = 1, Singularity, Overflow, Underflow };

const char* MathKindText(TMathKind kind) {
  switch (kind) {
    case TMathKind::Domain: return "定義域外エラー";
    case TMathKind::Singularity: return "異常値エラー";
    case TMathKind::Overflow: return "オーバーフロー";
    default: return "アンダーフロー";
  }
}

// Our stand-in for the maths library's error hook: the library's failures
// are recognised from the arguments and the result, reported with the
// library's name of the function, and the result becomes 0.
double Reported(TRunErrors& errors, const char* name, TMathKind kind) {
  // The report reads as the library's function name, a space and the kind's text.
  errors.Report(kMathErrorCode, std::string(name) + " " + MathKindText(kind));
  return 0;
}

// The failure, if any, of a library function that gave `result` for finite
// arguments: NaN is a domain error, an infinity a singularity at a pole and
// an overflow elsewhere.
bool Failed(double result, bool pole, TMathKind& kind) {
  if (std::isnan(result)) {
    kind = TMathKind::Domain;
    return true;
  }
  if (std::isinf(result)) {
    // The caller says what a pole is: log(0) is -inf at a pole and counts as a singularity, while
    // cosh(1000) is +inf elsewhere and counts as an overflow.
    kind = pole ? TMathKind::Singularity : TMathKind::Overflow;
    return true;
  }
  return false;
}

double Hooked(TRunErrors& errors, const char* name, double result, bool pole = false) {
  TMathKind kind;
  if (Failed(result, pole, kind)) return Reported(errors, name, kind);
  return result;
}

// A result that fell below the normal range although the exact value is not 0.
bool Underflowed(double result) { return std::fabs(result) < DBL_MIN; }

// The functions computed outside the library's reporting fault like the
// processor would: a pole is a division by zero.
double Unhooked(double result, bool pole = false) {
  // NaN throws an invalid operation; an infinity away from a pole throws an overflow.
  if (std::isnan(result)) throw TRunFault(kFaultInvalidOperation);
  if (std::isinf(result)) throw TRunFault(pole ? kFaultZeroDivision : kFaultOverflow);
  return result;
}

// log2(0) is the pole; a negative x gives NaN.
double Log2Unhooked(double x) { return Unhooked(std::log2(x), x == 0); }

}  // namespace

// A NaN can only come from a stored board; it passes through without a report,
// as it does through the operators.
double MathFunction(int opcode, double x, TRunErrors& errors) {
  if (std::isnan(x)) return x;
  switch (opcode) {
    case kOpAbs: return std::fabs(x);
    case kOpACos: return Hooked(errors, "acos", std::acos(x));
    // acosh, asinh, atanh and log2 fault rather than report: acosh(0.5) is NaN and throws.
    case kOpACosh: return Unhooked(std::acosh(x));
    case kOpASin: return Hooked(errors, "asin", std::asin(x));
    case kOpASinh: return Unhooked(std::asinh(x));
    case kOpATan: return std::atan(x);
    case kOpATanh: return Unhooked(std::atanh(x), std::fabs(x) == 1);
    case kOpCeil: return std::ceil(x);
    case kOpCos: return Hooked(errors, "cos", std::cos(x));
    case kOpCosh: return Hooked(errors, "cosh", std::cosh(x));
    case kOpCoTan: {
      // For cot(0), tan(0) is 0, so 1/0 faults as a zero division.
      const double t = Unhooked(std::tan(x));
      return Unhooked(1 / t, t == 0);
    }
    case kOpExp: {
      // exp(-inf) is exactly 0 and reports nothing; exp(+inf) reports an overflow and gives 0.
      if (std::isinf(x)) return x < 0 ? 0 : Reported(errors, "exp", TMathKind::Overflow);
      const double r = std::exp(x);
      // exp(-750) rounds to 0 and is reported as an underflow.
      if (Underflowed(r)) return Reported(errors, "exp", TMathKind::Underflow);
      return Hooked(errors, "exp", r);
    }
    case kOpFloor: return std::floor(x);
    // log(0) is a singularity and log(-1) a domain error; both give 0.
    case kOpLog: return Hooked(errors, "log", std::log(x), x == 0);
    case kOpLog2: return Log2Unhooked(x);
    case kOpLog10: return Hooked(errors, "log10", std::log10(x), x == 0);
    case kOpSin: return Hooked(errors, "sin", std::sin(x));
    case kOpSinh: return Hooked(errors, "sinh", std::sinh(x));
    case kOpSqrt: return Hooked(errors, "sqrt", std::sqrt(x));
    case kOpTan: return Hooked(errors, "tan", std::tan(x));
    case kOpTanh: return std::tanh(x);
    default: return 0;
  }
}

double MathFunction2(int opcode, double x, double y, TRunErrors& errors) {
  if (std::isnan(x)) return x;
  if (std::isnan(y)) return y;
  switch (opcode) {
    case kOpATan2:
      // Both zeros give 0, whatever their signs.
      if (x == 0 && y == 0) return 0;
      return std::atan2(x, y);
    case kOpHypot: return Hooked(errors, "hypot", std::hypot(x, y));
    case kOpLogN: {
      // The log of y to base x is log2(y)/log2(x): LogN(1, 8) divides 3 by 0 and faults.
      const double lx = Log2Unhooked(y);
      const double lb = Log2Unhooked(x);
      return Unhooked(lx / lb, lb == 0);
    }
    case kOpPow: {
      // An infinite operand goes straight to the library: pow(inf, 2) is reported as an overflow.
      if (!std::isfinite(x) || !std::isfinite(y)) return Hooked(errors, "pow", std::pow(x, y));
      const double r = std::pow(x, y);
      // pow(10, -400) underflows and is reported; 0 to a negative power is a pole and counts as a
      // singularity.
      if (x != 0 && Underflowed(r)) return Reported(errors, "pow", TMathKind::Underflow);
      return Hooked(errors, "pow", r, x == 0);
    }
    default: return 0;
  }
}

double Factorial(double x, TRunErrors& errors) {
  // The argument is truncated first: Fact(4.9) is 24, and any n below 2 gives 1.
  const double n = std::trunc(x);
  double product = 1;
  // The product overflows at 171, so the loop never runs long for a huge n.
  for (double i = 2; i <= n; ++i) {
    const double next = product * i;
    // The report is made once, and 170!, the last finite product, is returned.
    if (std::isinf(next)) {
      errors.Report(kMathErrorCode, "Fact関数 オーバーフロー");
      break;
    }
    product = next;
  }
  return product;
}

// The state every draw advances; it is 0 until SeedRandom runs.
std::uint32_t RandomState = 0;

void SeedRandom() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The low 32 bits of the monotonic clock's nanoseconds become the seed.
  const auto ticks = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  RandomState = static_cast<std::uint32_t>(ticks);
}

std::uint32_t RandomStep() {
  // Unsigned wrap-around makes the step modulo 2^32.
  RandomState = RandomState * 134775813u + 1u;
  return RandomState;
}

std::uint32_t RandomBelow(std::uint32_t n) {
  // The high word of draw * n lies in [0, n): n = 6 with a draw of 2^31 gives 3, and n = 0 gives
  // 0.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomStep()) * n) >> 32);
}

double RandomInteger(double n) {
  // The bound is |n| and the draw takes n's sign: Rand(-6) gives 0 down to -5.
  const std::int32_t m = TruncateToInt32(n);
  const auto bound = static_cast<std::uint32_t>(m < 0 ? -static_cast<std::int64_t>(m) : m);
  const double draw = RandomBelow(bound);
  return m < 0 ? -draw : draw;
}

double RandomUniform() {
  // Dividing a draw in [0, 2^31 - 1) by 2^31 - 1 gives values in [0, 1).
  const long double draw = RandomBelow(2147483647u);
  return static_cast<double>(draw * (1.0L / 2147483647.0L));
}

double RandomNormal(double mean, double deviation) {
  double u, w, s;
  // s is never 0: u and w are both 0 only for two consecutive states of
  // 2^31, and the step never maps 2^31 onto itself.
  do {
    // Each of u and w lies in [-1, 1); pairs outside the unit circle are drawn again.
    u = 2 * (RandomStep() / 4294967296.0) - 1;
    w = 2 * (RandomStep() / 4294967296.0) - 1;
    s = u * u + w * w;
  } while (s >= 1);
  // The factor turns u into a normally distributed value; CheckRealResult sees each step together
  // with its operands.
  const double scaled = std::sqrt(-2 * std::log(s) / s) * u * deviation;
  CheckRealResult(scaled, u, deviation);
  const double result = scaled + mean;
  CheckRealResult(result, scaled, mean);
  return result;
}

std::string NumberTextToWidth(const TValue& value, double width) {
  // 255 stays unless the value is text whose fraction is all digits: "3.140" keeps 3 decimals,
  // while "3.1e2" and "3" leave 255.
  int decimals = 255;
  if (value.Tag == kSlotText) {
    const std::size_t point = value.Text.find('.');
    if (point != std::string::npos) {
      const std::size_t digits = value.Text.size() - point - 1;
      const bool allDigits = digits > 0 && value.Text.find_first_not_of("0123456789", point + 1) == std::string::npos;
      if (allDigits) decimals = static_cast<int>(std::min<std::size_t>(digits, 255));
    }
  }
  return FormatNumberToWidth(RealOf(value), TruncateToInt32(width), decimals);
}

std::string NumberTextByMask(const std::string& mask, double value) {
  // A mask the formatter throws on gives empty text.
  try {
    return FormatNumberByMask(mask, value);
  } catch (const std::exception&) {
    return "";
  }
}

std::string HexText(double value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // The value is truncated to 32 bits and read unsigned, so -1 gives FFFFFFFF; the do loop makes 0
  // give "0".
  auto bits = static_cast<std::uint32_t>(TruncateToInt32(value));
  std::string text;
  do {
    text.insert(text.begin(), kDigits[bits & 15]);
    bits >>= 4;
  } while (bits != 0);
  return text;
}

std::string HexText(double value, double digits) {
  std::string text = HexText(value);
  // The sign of the width is dropped and the width is capped at 16: a width of 4 or -4 turns "FF"
  // into "00FF", and a width of 1 leaves it as it is.
  const std::int64_t k = std::llabs(static_cast<std::int64_t>(TruncateToInt32(digits)));
  if (k > 0 && static_cast<std::int64_t>(text.size()) < k) {
    const auto width = static_cast<std::size_t>(std::min<std::int64_t>(k, 16));
    if (text.size() < width) text.insert(0, width - text.size(), '0');
  }
  return text;
}

std::size_t Utf8CharBytes(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // Lead bytes of 0xF0 and up, and stray continuation bytes, count as four, cut at the text's end.
  std::size_t bytes = 4;
  if (lead < 0x80) {
    bytes = 1;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    bytes = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    bytes = 3;
  }
  return std::min(bytes, text.size() - pos);
}

std::size_t Utf8CharCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharBytes(text, pos)) ++count;
  return count;
}

namespace {

// The byte position after `chars` characters (the end when the text is shorter).
std::size_t SkipChars(std::string_view text, std::int64_t chars) {
  std::size_t pos = 0;
  // Skipping stops at the text's end: skipping 10 characters of "ab" gives 2.
  for (; chars > 0 && pos < text.size(); --chars) pos += Utf8CharBytes(text, pos);
  return pos;
}

}  // namespace

// Returns the character index of pattern at or after start, or -1: "abcabc" searched for "c" from
// start 3 gives 3 + 2 = 5.
std::int32_t TextPosition(std::string_view text, std::string_view pattern, std::int32_t start) {
  // A negative start skips the whole text.
  const std::size_t from = start < 0 ? text.size() : SkipChars(text, start);
  const std::string_view rest = text.substr(from);
  // An empty pattern gives start plus the characters left; a negative start leaves none and so
  // gives start itself.
  if (pattern.empty()) return static_cast<std::int32_t>(start + static_cast<std::int64_t>(Utf8CharCount(rest)));
  const std::size_t found = rest.find(pattern);
  if (found == std::string_view::npos) return -1;
  std::int64_t chars = 0;
  for (std::size_t pos = 0; pos < found; pos += Utf8CharBytes(rest, pos)) ++chars;
  return static_cast<std::int32_t>(start + chars);
}

std::string TextPart(std::string_view text, double start, double count) {
  std::int64_t first = TruncateToInt32(start);
  const std::int64_t n = TruncateToInt32(count);
  std::int64_t end = first + n;
  // A negative start takes count characters from the beginning: ("hello", -2, 3) gives "hel".
  if (first < 0) {
    end = n;
    first = 0;
  }
  // A negative count takes no characters.
  if (end < 1 || n < 0) return "";
  const std::size_t begin = SkipChars(text, first);
  // The end is clipped by SkipChars, so ("hi", 1, 10) gives "i".
  const std::size_t stop = begin + SkipChars(text.substr(begin), end - first);
  return std::string(text.substr(begin, stop - begin));
}

// Writes the value's bytes high to low, as many as it needs; a zero byte stops the text, so 0
// gives empty text and 0x4100 gives "A".
std::string CodeText(std::int32_t code) {
  const auto bits = static_cast<std::uint32_t>(code);
  int bytes = 4;
  if (bits < 0x100) {
    bytes = 1;
  } else if (bits <= 0xFFFF) {
    bytes = 2;
  } else if (bits <= 0xFFFFFF) {
    bytes = 3;
  }
  std::string text;
  for (int i = bytes - 1; i >= 0; --i) {
    const auto byte = static_cast<char>((bits >> (8 * i)) & 0xFF);
    if (byte == 0) break;
    text += byte;
  }
  return text;
}

// Reads the bytes of the first character by the lead-byte rule, high byte first, with any past the
// end taken as 0: "A" gives 65.
double CharCodeOf(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  int bytes = 4;
  if (lead < 0x80) {
    bytes = 1;
  } else if (lead >= 0xC0 && lead <= 0xDF) {
    bytes = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    bytes = 3;
  }
  std::uint32_t code = 0;
  for (int i = 0; i < bytes; ++i) {
    const std::uint32_t byte = static_cast<std::size_t>(i) < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    code = code << 8 | byte;
  }
  return code;
}

// ---- The built-in opcodes on the value stack ----

void TExecDM::ExecBuiltin(int opcode) {
  // Each case pops its operands right first and writes the result into the leftmost one's slot,
  // which the ++StackTop after the switch keeps on the stack.
  switch (opcode) {
    case kOpRand0:
      // Random draws lift a repeat count of 0 to 1, as reading the repetition does.
      if (RepeatCount == 0) RepeatCount = 1;
      PushReal(RandomUniform());
      // With no operand, this draw pushes its own result and skips the shared ++StackTop.
      return;
    case kOpRand1: {
      if (RepeatCount == 0) RepeatCount = 1;
      TSlot& n = PopValue();
      n.SetReal(RandomInteger(RealOf(n)));
      break;
    }
    case kOpRandG: {
      if (RepeatCount == 0) RepeatCount = 1;
      const double deviation = RealOf(PopValue());
      TSlot& mean = PopValue();
      mean.SetReal(RandomNormal(RealOf(mean), deviation));
      break;
    }
    case kOpFact: {
      TSlot& n = PopValue();
      // The executor is the reporter, so reports go to the current part.
      n.SetReal(Factorial(RealOf(n), *this));
      break;
    }
    case kOpATan2:
    case kOpHypot:
    case kOpLogN:
    case kOpPow: {
      const double y = RealOf(PopValue());
      TSlot& x = PopValue();
      x.SetReal(MathFunction2(opcode, RealOf(x), y, *this));
      break;
    }
    case kOpStr1: {
      TSlot& v = PopValue();
      ToText(v);
      break;
    }
    case kOpStr2: {
      const double width = RealOf(PopValue());
      TSlot& v = PopValue();
      v.SetText(NumberTextToWidth(v, width));
      break;
    }
    case kOpStrF: {
      const double value = RealOf(PopValue());
      TSlot& mask = PopValue();
      ToText(mask);
      // The mask slot becomes text and then takes the formatted value that was popped above it.
      mask.Text = NumberTextByMask(mask.Text, value);
      break;
    }
    case kOpStrH1: {
      TSlot& v = PopValue();
      v.SetText(HexText(RealOf(v)));
      break;
    }
    case kOpStrH2: {
      const double digits = RealOf(PopValue());
      TSlot& v = PopValue();
      v.SetText(HexText(RealOf(v), digits));
      break;
    }
    case kOpStrPos2:
    case kOpStrPos3: {
      // The two-operand form searches from 0.
      const std::int32_t start = opcode == kOpStrPos3 ? IntegerOf(PopValue()) : 0;
      TSlot& pattern = PopValue();
      ToText(pattern);
      const std::string p = std::move(pattern.Text);
      TSlot& text = PopValue();
      ToText(text);
      text.SetInteger(TextPosition(text.Text, p, start));
      break;
    }
    case kOpSubString: {
      const double count = RealOf(PopValue());
      const double start = RealOf(PopValue());
      TSlot& text = PopValue();
      ToText(text);
      text.Text = TextPart(text.Text, start, count);
      break;
    }
    case kOpDollar: {
      TSlot& code = PopValue();
      code.SetText(CodeText(IntegerOf(code)));
      break;
    }
    case kOpNum: {
      TSlot& text = PopValue();
      ToText(text);
      text.SetReal(ParseNumberText(text.Text));
      break;
    }
    case kOpCharCode: {
      TSlot& text = PopValue();
      ToText(text);
      text.SetReal(CharCodeOf(text.Text));
      break;
    }
    default: {
      TSlot& x = PopValue();
      // Every other opcode is a one-operand maths function; an unknown one gives 0.
      x.SetReal(MathFunction(opcode, RealOf(x), *this));
      break;
    }
  }
  ++StackTop;
}
