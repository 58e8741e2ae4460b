#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ParseNumberText, ReadsWhatUsersType) {
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"  -1,234.5e-2", -12.345},
      {"\t\n 42", 42},            // every control character before the number is skipped
      {"+7", 7},
      {"1,2,3", 123},             // separators anywhere before the point
      {".5", 0.5},
      {"0.3", 0.3},               // the same double as the literal
      {"1.5E2", 150},
      {"12abc", 12},
      {"abc", 0},
      {"12円", 12},
      {"１２", 0},                // full-width digits are not digits
      {"- 5", 0},
      {"-", 0},
      {"1.5,5", 1.5},             // a ',' ends the fraction and the number
      {"1.2.3", 1.2},
      {"e5", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumberText(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseNumberText, HexadecimalOnlyWithoutSign) {
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"0x1F", 31},
      {"0X1f", 31},
      {"  0xff", 255},
      {"0x10.5", 16},  // hexadecimal stops at the first other character
      {"0x", 0},
      {"0xg", 0},
      {"-0x1F", 0},    // a sign makes it decimal, which stops at the 'x'
      {"+0x1F", 0},
      {"0x7FFFFFFFFFFFFFFF", 9223372036854775807.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumberText(c.text), c.expected) << '"' << c.text << '"';
  }
  EXPECT_FALSE(std::signbit(ParseNumberText("-0x1F")));
}

TEST(ParseNumberText, ExponentIsReadLenientlyAndCapped) {
  struct Case {
    std::string text;
    double expected;
  } cases[] = {
      {"1e", 1},             // the letter needs something after it
      {"1E3", 1000},
      {"2e+3", 2000},        // a character other than '-' or a digit is skipped
      {"2ex3", 2000},        // any other character after the letter is skipped
      {"2exy3", 2},          // ... but only one: no digits follow, exponent 0
      {"2e-", 2},
      {"1e-5x", 1e-5},
      {"1.5e1.5", 15},       // the exponent ends at the point
      {"1e999", 1e200},
      {"1e-999", 1e-200},
      {"-1e999", -1e200},
      {"1e99999999999999999999999999", 1e200},  // no overflow while accumulating
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumberText(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ParseNumberText, LongDigitStringsSaturateInsteadOfFailing) {
  const std::string nines(400, '9');
  EXPECT_EQ(ParseNumberText(nines), kInf);
  EXPECT_EQ(ParseNumberText("-" + nines), -kInf);
  EXPECT_EQ(ParseNumberText("1" + std::string(250, '0') + "e200"), kInf);
  EXPECT_EQ(ParseNumberText("0." + std::string(400, '0') + "1"), 0.0);
  EXPECT_EQ(ParseNumberText("0." + std::string(400, '0') + "1e200"), 1e-201);
  EXPECT_EQ(ParseNumberText(std::string(400, '0') + "12"), 12);
  EXPECT_EQ(ParseNumberText("0x" + std::string(300, 'F')), kInf);
}

TEST(FormatFloat, TrimAndFixed) {
  struct Case {
    double value;
    int decimals;
    const char* trim;
    const char* fixed;
  } cases[] = {
      {2.6, 0, "3", "3"},
      {1.50, 3, "1.5", "1.500"},
      {1.5, 3, "1.5", "1.500"},
      {2.5, 0, "3", "3"},            // ties away from zero
      {-2.5, 0, "-3", "-3"},
      {2.675, 2, "2.68", "2.68"},    // rounded as written, not as the binary value below it
      {9.995, 2, "10", "10.00"},
      {0.5, 0, "1", "1"},
      {0.4, 0, "0", "0"},
      {0.25, 1, "0.3", "0.3"},
      {-0.0001, 2, "0", "0.00"},     // no "-0"
      {-0.0, 1, "0", "0.0"},
      {0, 3, "0", "0.000"},
      {-1.25, 1, "-1.3", "-1.3"},
      {1234567.891, 2, "1234567.89", "1234567.89"},
      {12.7, -3, "13", "13"},
      {1e20, 0, "100000000000000000000", "100000000000000000000"},
      {5e-324, 2, "0", "0.00"},
      {0.1, 40, "0.1", "0.100000000000000000000000000000"},  // cut to 30 decimals
      {kNaN, 2, "NAN", "NAN"},
      {kInf, 2, "INF", "INF"},
      {-kInf, 2, "-INF", "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFloatTrim(c.value, c.decimals), c.trim) << c.value << " " << c.decimals;
    EXPECT_EQ(FormatFloatFixed(c.value, c.decimals), c.fixed) << c.value << " " << c.decimals;
  }
}

TEST(FormatFloat, ExtremeMagnitudesGiveEveryDigit) {
  const std::string huge = FormatFloatFixed(1e300, 255);
  EXPECT_EQ(huge, "1" + std::string(300, '0') + "." + std::string(30, '0'));
  EXPECT_EQ(FormatFloatTrim(-1.7976931348623157e308, 0).size(), 310u);
  EXPECT_EQ(FormatFloatFixed(1.0 / 3, 40), "0.333333333333333300000000000000");
}

TEST(FormatNumberByMask, Masks) {
  struct Case {
    const char* mask;
    double value;
    const char* expected;
  } cases[] = {
      {"#.##", 3.14159, "3.14"},
      {"#.##", 0.5, "0.5"},            // the integer digit is always shown
      {"#.##", 2, "2"},
      {"0.00", 2, "2.00"},
      {"0000", 42, "0042"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", -1234, "-1,234"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1,000"},
      {"#", 0, "0"},
      {"##", 7.5, "8"},
      {"#", -2.5, "-2"},               // halves round toward plus infinity
      {"0.0", -0.04, "0.0"},
      {"0.0", -0.06, "-0.1"},
      {"0.## kg", 2.5, "2.5 kg"},
      {"0.## kg", 2, "2 kg"},
      {"abc", 5, "5abc"},              // a digit is put in front when the mask has none
      {"$.00", 5.25, "5$.25"},
      {"0", 1e20, "100000000000000000000"},
      {"0", 4503599627370497.0, "4503599627370497"},  // 2^52 + 1: adding a half would round up
      {"0.00", kNaN, "NAN"},
      {"#,##0", -kInf, "-INF"},
      // The exponent form.
      {"0.00E00", 12345, "1.23E04"},
      {"0.00E00", -0.000123456, "-1.23E-04"},
      {"0.00E00", 0, "0.00E00"},
      {"0.00E00", 999900, "1.00E06"},  // the mantissa carried to 10
      {"0.0e0", 1500, "1.5e3"},
      {"#.##E0", 7, "7E0"},
      {"0E0", 5e-324, "5E-324"},       // subnormal: no division by a zero power of ten
      {"0.00E00", 1.7976931348623157e308, "1.80E308"},
      {"0.00E00", kInf, "INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumberByMask(c.mask, c.value), c.expected) << c.mask << " " << c.value;
  }
}

TEST(FormatNumberByMask, EmptyMaskIsWidthEight) {
  for (const double value : {3.14159, -2.5, 123456789.0, 1e-9, 0.0, kNaN}) {
    EXPECT_EQ(FormatNumberByMask("", value), FormatNumberToWidth(value, 8, 255)) << value;
  }
  EXPECT_EQ(FormatNumberByMask("", 3.14159), "3.14159");
}

TEST(FormatNumberByMask, HugeDecimalCountsStayDefined) {
  const std::string zeros(400, '0');
  EXPECT_EQ(FormatNumberByMask("0." + zeros, 1.5), "1.5" + std::string(399, '0'));
  EXPECT_EQ(FormatNumberByMask("0." + zeros, 0), "0." + zeros);
  EXPECT_EQ(FormatNumberByMask("0." + zeros + "E0", 2.5e10), "2.5" + std::string(399, '0') + "E10");
}

struct TWidthCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

void ExpectFormatsToWidth(const std::vector<TWidthCase>& cases) {
  for (const TWidthCase& c : cases) {
    EXPECT_EQ(FormatNumberToWidth(c.value, c.width, c.decimals), c.expected)
        << c.value << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatNumberToWidth, FitsTheWidth) {
  ExpectFormatsToWidth({
      {3.14159, 5, 255, "3.142"},
      {-3.14159, 5, 255, "-3.14"},
      {123456, 4, 255, "1E5"},
      {9996, 3, 255, "1E4"},
      {2.5, 1, 255, "3"},
      {1.234e-4, 3, 255, "0"},
      {1234.5, -8, 255, "  1234.5"},
      {7, 0, 255, "?"},
      {7, 0, 2, "?"},
      {99.6, 2, 255, "?"},
      {0, 8, 255, "0"},
      {-0.0, 4, 255, "0"},
      {999999, 6, 255, "999999"},
      {9999999, 6, 255, "1E7"},
      {-123456, 4, 255, "-1E5"},
      {1e300, 8, 255, "1E300"},
      {1.5e-7, 6, 255, "1.5E-7"},
      {0.5, 3, 255, "0.5"},
      {0.05, 3, 255, "0.1"},        // no room for "E-2": rounded in the fixed form
      {1e-301, 5, 255, "0"},
      {3.14159, 8, 2, "3.14"},      // decimals asked for
      {2, 6, 3, "2.000"},
      {1234.5, 5, 0, "1235"},
      {1234.5, -6, 1, "1234.5"},
      {1.0 / 3, 100, 255, "0.3333333333333333"},  // width clamped to 32
  });
  const std::string largest = FormatNumberToWidth(1.7976931348623157e308, 32, 255);
  EXPECT_EQ(largest.substr(0, 15), "1.7976931348623") << largest;
  EXPECT_EQ(largest.substr(largest.size() - 4), "E308") << largest;
}

TEST(FormatNumberToWidth, NeverLongerThanTheWidth) {
  ExpectFormatsToWidth({
      {-5, 1, 255, "?"},           // no room for the sign
      {-5, -1, 255, "?"},          // not "5"
      {-0.3, 1, 255, "0"},
      {9.99e9, 5, 255, "1E10"},
      {9.99e9, 5, 1, "?"},         // "1.0E10" does not fit
      {9.99e9, -5, 1, "    ?"},
      {kNaN, 8, 255, "NAN"},
      {kInf, 8, 255, "INF"},
      {-kInf, 8, 255, "-INF"},
      {-kInf, 3, 255, "?"},
      {kInf, -5, 255, "  INF"},
  });
}

TEST(FormatNumberToWidth, ExtremeArgumentsStayWithinThirtyTwo) {
  const double values[] = {0, 1, -1, 0.1, -1e-200, 1e-300, 5e-324, 123456789012345678.0,
                           -1.7976931348623157e308, 1.7976931348623157e308, 0.999999999, 99.99999};
  const int widths[] = {INT_MIN, -32, -5, -2, -1, 1, 2, 3, 7, 31, 32, INT_MAX};
  const int decimals[] = {INT_MIN, -1, 0, 1, 5, 30, 31, 254, 255, INT_MAX};
  for (const double v : values) {
    for (const int w : widths) {
      for (const int d : decimals) {
        const std::string text = FormatNumberToWidth(v, w, d);
        const size_t limit = static_cast<size_t>(std::min(std::abs(static_cast<long>(w)), 32L));
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), limit) << v << " " << w << " " << d << " -> " << text;
        if (w < 0) {
          EXPECT_EQ(text.size(), limit) << v << " " << w << " " << d;
        }
      }
    }
  }
}

TEST(FormatNumberToWidth, ShownTextReadsBackCloseToTheValue) {
  const double values[] = {3.14159, -2.71828, 123.456, -98765.4321, 0.000123, 6.02e23, -1.6e-19};
  for (const double v : values) {
    for (int width = 6; width <= 32; ++width) {
      const std::string text = FormatNumberToWidth(v, width, 255);
      const double back = ParseNumberText(text);
      // Even the shortest mantissa keeps the sign, exponent and leading digit.
      EXPECT_NEAR(back, v, std::fabs(v) * 0.3) << v << " width " << width << " -> " << text;
    }
  }
}

}  // namespace
