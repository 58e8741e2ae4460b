#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/NumberText.h"

// The value of the expression language: a real, a signed 32-bit integer or a
// UTF-8 text. A slot of the stack machine is one TValue; while a slot holds a
// variable reference or a range the machine resolves it before any of the
// operations below see it.
enum : std::uint8_t {
  kSlotReal = 0,
  kSlotInteger = 1,
  kSlotText = 2,
  kSlotReference = 3,
  kSlotRange = 4,
};

struct TValue {
  std::uint8_t Tag = kSlotReal;
  // Number of subscript slots below a reference.
  std::uint8_t Count = 0;
  // The integer; for a reference the variable-list index, for a range non-zero
  // when its end is open.
  std::int32_t Integer = 0;
  // The real; for a range its start.
  double Real = 0;
  double RangeEnd = 0;
  double RangeStep = 0;
  std::string Text;

  void SetReal(double value) {
    Tag = kSlotReal;
    Real = value;
  }
  void SetInteger(std::int32_t value) {
    Tag = kSlotInteger;
    Integer = value;
  }
  void SetText(std::string value) {
    Tag = kSlotText;
    Text = std::move(value);
  }
};

// A fault that ends the running statement: the machine reports
// "ランタイムエラー " + what() with code 4 and clears the statement's marks.
// Statements never rely on the processor trapping, so every operation that
// would have trapped (integer overflow, a real overflowing or becoming NaN)
// throws this instead.
class TRunFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fault texts of the machine's error report.
inline constexpr const char* kFaultZeroDivision = "ゼロ除算エラー";
inline constexpr const char* kFaultInvalidOperation = "浮動小数点数値演算";
inline constexpr const char* kFaultOverflow = "浮動小数点オーバーフロー";
inline constexpr const char* kFaultIntegerOverflow = "整数オーバーフロー";
inline constexpr const char* kFaultTextTooLong = "文字列が長すぎます";

// The longest text an operation makes (bytes).
inline constexpr std::size_t kMaxTextBytes = 64u << 20;

// Run-time errors after which the statement goes on (a division by zero, a
// maths function outside its domain): the machine forwards them to the
// compiler's run-time error report for the running part.
class TRunErrors {
 public:
  virtual void Report(int code, const std::string& message) = 0;
  // The board setting that shows division-by-zero and arithmetic errors.
  virtual bool ShowsArithmeticErrors() const = 0;

 protected:
  ~TRunErrors() = default;
};

// Conversions of a value in place; tags 0 to 2 only. The numeric ones are
// inline: every operator of a running statement goes through them.
inline double RealOf(const TValue& v) {
  if (v.Tag == kSlotInteger) return v.Integer;
  if (v.Tag == kSlotText) return ParseNumberText(v.Text);
  return v.Real;
}
inline std::int32_t IntegerOf(const TValue& v) {
  if (v.Tag == kSlotInteger) return v.Integer;
  return TruncateToInt32(RealOf(v));
}
std::string TextOf(const TValue& v);
void ToReal(TValue& v);
void ToInteger(TValue& v);
void ToText(TValue& v);

// A real is true when >= 1, an integer when > 0, a text when its number is >= 1.
bool IsTrue(const TValue& v);

// Blanks and control characters off both ends.
std::string_view TrimText(std::string_view text);

// Ends the statement when an arithmetic result of finite (or non-NaN)
// operands overflowed to infinity or became NaN.
void CheckNonFiniteResult(double result, double a, double b);
inline void CheckRealResult(double result, double a, double b) {
  if (!std::isfinite(result)) CheckNonFiniteResult(result, a, b);
}
