/*
 * Checks the script's built-in functions group by group. Factorial and the MathFunction pair
 * either report a library-style error as the pair (4, message) and give 0, or throw TRunFault for
 * functions outside the library hook. The random draws all step the shared RandomState, so each
 * test sets it before drawing. The text functions count UTF-8 characters, not bytes, and the dates
 * convert between yyyymmdd and day numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "RecordingRunErrors.h"
#include "script/Builtins.h"
#include "script/Vocabulary.h"

namespace {

TValue T(std::string v) {
  TValue x;
  x.SetText(std::move(v));
  return x;
}

}  // namespace

TEST(Builtins, FactorialTruncatesAndStopsAtTheRealRange) {
  TRecordingRunErrors errors;
  EXPECT_EQ(Factorial(0, errors), 1);
  EXPECT_EQ(Factorial(1, errors), 1);
  // Arguments are cut to whole numbers, 5.9 to 5 giving 120, and anything below 2 gives 1.
  EXPECT_EQ(Factorial(-3, errors), 1);
  EXPECT_EQ(Factorial(5.9, errors), 120);
  EXPECT_TRUE(errors.Reports.empty());

  // 170! is the largest factorial a double holds; from 171 on the result stays at 170! with an
  // overflow report, and 1e18 must return at once.
  const double f170 = Factorial(170, errors);
  EXPECT_TRUE(std::isfinite(f170));
  EXPECT_NEAR(f170, 7.257415615307994e306, 1e293);
  EXPECT_EQ(Factorial(171, errors), f170);
  EXPECT_EQ(Factorial(1e18, errors), f170);  // never loops for long
  ASSERT_EQ(errors.Reports.size(), 2u);
  EXPECT_EQ(errors.Reports[0], std::make_pair(4, std::string("Fact関数 オーバーフロー")));
}

TEST(Builtins, MathFunctionsReportTheLibraryNameAndGiveZero) {
  const struct {
    int opcode;
    double x;
    const char* message;
  } cases[] = {
      {kOpSqrt, -1, "sqrt 定義域外エラー"},
      {kOpACos, 2, "acos 定義域外エラー"},
      {kOpASin, -1.5, "asin 定義域外エラー"},
      {kOpLog, -1, "log 定義域外エラー"},
      {kOpLog, 0, "log 異常値エラー"},
      {kOpLog10, 0, "log10 異常値エラー"},
      {kOpExp, 1000, "exp オーバーフロー"},
      {kOpExp, -1000, "exp アンダーフロー"},
      {kOpCosh, 1000, "cosh オーバーフロー"},
      {kOpSinh, -1000, "sinh オーバーフロー"},
      {kOpSin, INFINITY, "sin 定義域外エラー"},
      {kOpTan, -INFINITY, "tan 定義域外エラー"},
  };
  for (const auto& c : cases) {
    TRecordingRunErrors errors;
    EXPECT_EQ(MathFunction(c.opcode, c.x, errors), 0) << c.message;
    ASSERT_EQ(errors.Reports.size(), 1u) << c.message;
    EXPECT_EQ(errors.Reports[0], std::make_pair(4, std::string(c.message)));
  }

  TRecordingRunErrors errors;
  // Reports pile up in call order: a fractional power of a negative, a negative power of zero,
  // then two results past the double range.
  EXPECT_EQ(MathFunction2(kOpPow, -8, 0.5, errors), 0);
  EXPECT_EQ(MathFunction2(kOpPow, 0, -1, errors), 0);
  EXPECT_EQ(MathFunction2(kOpPow, 10, 400, errors), 0);
  EXPECT_EQ(MathFunction2(kOpHypot, 1.5e308, 1.5e308, errors), 0);
  ASSERT_EQ(errors.Reports.size(), 4u);
  EXPECT_EQ(errors.Reports[0].second, "pow 定義域外エラー");
  EXPECT_EQ(errors.Reports[1].second, "pow 異常値エラー");
  EXPECT_EQ(errors.Reports[2].second, "pow オーバーフロー");
  EXPECT_EQ(errors.Reports[3].second, "hypot オーバーフロー");
}

TEST(Builtins, MathFunctionsOnGoodArguments) {
  TRecordingRunErrors errors;
  // atan2(0, 0) gives 0 and reports nothing.
  EXPECT_EQ(MathFunction2(kOpATan2, 0, 0, errors), 0);
  EXPECT_DOUBLE_EQ(MathFunction2(kOpATan2, 1, 0, errors), M_PI / 2);  // y first
  // LogN takes the base first: log base 2 of 8 is 3.
  EXPECT_DOUBLE_EQ(MathFunction2(kOpLogN, 2, 8, errors), 3);
  EXPECT_DOUBLE_EQ(MathFunction2(kOpPow, -2, 3, errors), -8);
  EXPECT_DOUBLE_EQ(MathFunction2(kOpHypot, 3, 4, errors), 5);
  EXPECT_DOUBLE_EQ(MathFunction(kOpSqrt, 16, errors), 4);
  EXPECT_DOUBLE_EQ(MathFunction(kOpLog2, 1024, errors), 10);
  EXPECT_DOUBLE_EQ(MathFunction(kOpCoTan, M_PI / 4, errors), 1);
  EXPECT_EQ(MathFunction(kOpCeil, -1.5, errors), -1);
  EXPECT_EQ(MathFunction(kOpFloor, -1.5, errors), -2);
  EXPECT_EQ(MathFunction(kOpAbs, -3, errors), 3);
  // Unlike exp(-1000), which reports an underflow, minus infinity gives 0 silently.
  EXPECT_EQ(MathFunction(kOpExp, -INFINITY, errors), 0);
  EXPECT_TRUE(errors.Reports.empty());
}

TEST(Builtins, FunctionsOutsideTheLibraryHookFaultTheStatement) {
  TRecordingRunErrors errors;
  const struct {
    int opcode;
    double x, y;
    const char* fault;
  } cases[] = {
      {kOpLog2, 0, 0, "ゼロ除算エラー"},     {kOpLog2, -1, 0, "浮動小数点数値演算"},
      {kOpACosh, 0.5, 0, "浮動小数点数値演算"}, {kOpATanh, 1, 0, "ゼロ除算エラー"},
      {kOpATanh, 2, 0, "浮動小数点数値演算"},  {kOpCoTan, 0, 0, "ゼロ除算エラー"},
      {kOpLogN, 1, 8, "ゼロ除算エラー"},       {kOpLogN, 1, 1, "浮動小数点数値演算"},
  };
  for (const auto& c : cases) {
    // These throw TRunFault with the fault's text instead of reporting, so the error list stays
    // empty; a call that returns fails the test.
    try {
      if (c.opcode == kOpLogN) {
        MathFunction2(c.opcode, c.x, c.y, errors);
      } else {
        MathFunction(c.opcode, c.x, errors);
      }
      ADD_FAILURE() << c.opcode << " " << c.x;
    } catch (const TRunFault& fault) {
      EXPECT_STREQ(fault.what(), c.fault) << c.opcode << " " << c.x;
    }
  }
  EXPECT_TRUE(errors.Reports.empty());
}

TEST(Builtins, RandomGeneratorSequence) {
  // Each step sets RandomState to state × 134775813 + 1 modulo 2^32 and returns it: 0 goes to 1,
  // then 1 to 134775814.
  RandomState = 0;
  EXPECT_EQ(RandomStep(), 1u);
  EXPECT_EQ(RandomStep(), 134775814u);
  EXPECT_EQ(RandomStep(), static_cast<std::uint32_t>(134775814ull * 134775813ull + 1));

  // Draws are the high half of state × n, taken after the step.
  RandomState = 12345;
  const std::uint32_t next = 12345u * 134775813u + 1u;
  // RandomBelow(1000) takes the high 32 bits of next × 1000, a value from 0 to 999; a negative
  // argument to RandomInteger negates such a draw.
  EXPECT_EQ(RandomBelow(1000), static_cast<std::uint32_t>((std::uint64_t{next} * 1000) >> 32));
  RandomState = 12345;
  EXPECT_EQ(RandomInteger(-1000), -static_cast<double>((std::uint64_t{next} * 1000) >> 32));
  RandomState = 12345;
  // RandomUniform divides a draw below 2147483647 by that number, so it stays under 1.
  EXPECT_EQ(RandomUniform(),
            static_cast<double>(static_cast<long double>((std::uint64_t{next} * 2147483647u) >> 32) / 2147483647.0L));

  RandomState = 7;
  EXPECT_EQ(RandomInteger(0), 0);
  EXPECT_EQ(RandomState, 7u * 134775813u + 1u);  // still one step

  std::set<double> seen;
  RandomState = 99;
  // Over 600 draws RandomInteger(-6) must hit every whole value from -5 to 0.
  for (int i = 0; i < 600; ++i) {
    const double r = RandomInteger(-6);
    EXPECT_TRUE(r <= 0 && r >= -5 && r == std::floor(r)) << r;
    seen.insert(r);
    const double u = RandomUniform();
    EXPECT_TRUE(u >= 0 && u < 1) << u;
  }
  EXPECT_EQ(seen.size(), 6u);

  RandomState = 2024;
  const double first = RandomNormal(10, 2);
  const double second = RandomNormal(10, 2);
  RandomState = 2024;
  EXPECT_EQ(RandomNormal(10, 2), first);
  EXPECT_EQ(RandomNormal(10, 2), second);
}

TEST(Builtins, NormalDrawFollowsThePolarMethod) {
  RandomState = 5;
  double u, w, s;
  // Pairs of steps map to u and w in [-1, 1), drawn again until inside the unit circle; only u
  // enters the result, scaled by 3 and moved by 1.
  do {
    u = 2 * (RandomStep() / 4294967296.0) - 1;
    w = 2 * (RandomStep() / 4294967296.0) - 1;
    s = u * u + w * w;
  } while (s >= 1);
  const double expected = std::sqrt(-2 * std::log(s) / s) * u * 3 + 1;
  RandomState = 5;
  EXPECT_EQ(RandomNormal(1, 3), expected);
}

TEST(Builtins, NumberTextsByWidthMaskAndHex) {
  // A text asks for the decimals it was written with.
  EXPECT_EQ(NumberTextToWidth(T("2.50"), 6), "2.50");
  EXPECT_EQ(NumberTextToWidth(T("2.5a"), 6), "2.5");
  EXPECT_EQ(NumberTextToWidth(T("2."), 6), "2");

  EXPECT_EQ(NumberTextByMask("0.00", 3.14159), "3.14");

  EXPECT_EQ(HexText(255), "FF");
  // The second argument is a minimum digit count: its sign is ignored, it is capped at 16, and
  // 65536 with 2 is not cut.
  EXPECT_EQ(HexText(255, 4), "00FF");
  EXPECT_EQ(HexText(255, -4), "00FF");
  EXPECT_EQ(HexText(255, 20), "00000000000000FF");
  EXPECT_EQ(HexText(255, -2147483648.0), "00000000000000FF");
  EXPECT_EQ(HexText(65536, 2), "10000");
  // Negative values show as their 32-bit two's complement.
  EXPECT_EQ(HexText(-1), "FFFFFFFF");
  EXPECT_EQ(HexText(0), "0");
}

TEST(Builtins, CharacterCountingTextFunctions) {
  // Positions count characters from 0, so う is at 2 though it starts at byte 6; a start past the
  // end or below 0 finds nothing.
  EXPECT_EQ(TextPosition("あいう", "う", 0), 2);
  EXPECT_EQ(TextPosition("abcabc", "c", 3), 5);
  EXPECT_EQ(TextPosition("abc", "", 0), 3);
  EXPECT_EQ(TextPosition("abc", "x", 0), -1);
  EXPECT_EQ(TextPosition("abc", "a", 10), -1);
  EXPECT_EQ(TextPosition("abc", "a", -1), -1);
  EXPECT_EQ(TextPosition("abc", "", -2), -2);

  // A negative start counts as 0 without shortening the count, so -1 with 2 still gives two
  // characters.
  EXPECT_EQ(TextPart("あいうえお", 1, 2), "いう");
  EXPECT_EQ(TextPart("abc", 1, 10), "bc");
  EXPECT_EQ(TextPart("abc", 0, 10), "abc");
  EXPECT_EQ(TextPart("abc", 5, 1), "");
  EXPECT_EQ(TextPart("abc", 0, 0), "");
  EXPECT_EQ(TextPart("abc", -1, 2), "ab");
  EXPECT_EQ(TextPart("abc", 2, -1), "");
  EXPECT_EQ(TextPart("abc", 2147483647.0, 2147483647.0), "");

  EXPECT_EQ(CharCodeOf("A"), 65);
  // A character's code is its UTF-8 bytes read as one big-endian number: E3 81 82 for あ.
  EXPECT_EQ(CharCodeOf("あ"), 0xE38182);
  EXPECT_EQ(CharCodeOf(""), 0);
  EXPECT_EQ(CodeText(65), "A");
  EXPECT_EQ(CodeText(0xE38182), "あ");
  EXPECT_EQ(CodeText(0), "");
  // CodeText leaves out zero bytes, so 0x4100 gives just A, and -1 gives four 0xFF bytes.
  EXPECT_EQ(CodeText(0x4100), "A");
  EXPECT_EQ(CodeText(-1), "\xFF\xFF\xFF\xFF");
}

// Texts may hold any bytes (from files, from "$"): a lead byte announcing more
// bytes than are left never takes the counting past the end.
TEST(Builtins, TruncatedCharactersStopAtTheEnd) {
  const std::string cut = "a\xF0\x9F";  // a four-byte lead with two bytes left
  // The cut lead counts as one character with the two bytes after it.
  EXPECT_EQ(Utf8CharCount(cut), 2u);
  EXPECT_EQ(Utf8CharCount("\xE3"), 1u);
  EXPECT_EQ(TextPart(cut, 1, 5), "\xF0\x9F");
  EXPECT_EQ(TextPosition(cut, "", 0), 2);
  EXPECT_EQ(TextPosition(cut, "\x9F", 0), 2);  // inside the second character
  // Missing bytes of a cut character count as zero; a lone continuation byte lands in the top byte
  // of the code.
  EXPECT_EQ(CharCodeOf("\xE3\x81"), 0xE38100);
  EXPECT_EQ(CharCodeOf("\x80"), static_cast<double>(0x80000000u));
}

TEST(Builtins, DayNumbersAndDates) {
  const struct {
    double date;
    std::int32_t days;
  } cases[] = {
      {19000101, 1},       {20000229, 36584},   {20010229, 0},        {20241315, 45640},
      {18991231, 0},       {18991230, -1},      {10101, -693594},     {99991231, 2958464},
      {100000101, 0},      {-20000101, 0},      {20240000, 45291},    {20240231.9, 0},
  };
  // Day 1 is 1900-01-01, so 1899-12-30 is -1; impossible dates such as 2001-02-29, or years past
  // 9999, give 0, while 20240000 gives 2024-01-01 and month 13 counts as 12: 20241315 is
  // 2024-12-15, day 45640.
  for (const auto& c : cases) EXPECT_EQ(DayNumberOfDate(c.date), c.days) << c.date;

  EXPECT_EQ(DateOfDayNumber(1), 19000101);
  // Fractions of a day number are dropped; days outside 0001-01-01 to 9999-12-31 give 0.
  EXPECT_EQ(DateOfDayNumber(36584.7), 20000229);
  EXPECT_EQ(DateOfDayNumber(-693594), 10101);
  EXPECT_EQ(DateOfDayNumber(-693595), 0);
  EXPECT_EQ(DateOfDayNumber(2958465), 0);
  EXPECT_EQ(DateOfDayNumber(1e12), 0);
  for (double date : {19000101.0, 20000229.0, 20241215.0, 17760704.0})
    EXPECT_EQ(DateOfDayNumber(DayNumberOfDate(date)), date);
}
