/*
 * Checks four text helpers: trimming a trailing number off a name, escaping text, ordering list
 * entries by length then text, and printf-style formatting into a string.
 */
#include "core/TextRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(StripTrailingDigits, RemovesTheNumberOfAName) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {" Part12 ", "Part"},
      {"\tName7\n", "Name"},
      {"42", "_"},
      {"", "_"},
      {"   ", "_"},
      {"Part 12", "Part "},       // only the ends are trimmed, before the digits go
      {"a1b2", "a1b"},
      {"部品１２3", "部品１２"},  // full-width digits are part of the name
      {"名前", "名前"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTrailingDigits(c.name), c.expected) << '"' << c.name << '"';
  }
}

TEST(EscapeText, EscapesQuotesBackslashesAndControls) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"\t\"\\\x01", "\\t\\\"\\\\\\x01"},
      {"a\nb\rc", "a\\nb\\rc"},
      {std::string("\0\x1f", 2), "\\x00\\x1f"},
      {"\x7f", "\x7f"},
      {"日本語 text", "日本語 text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeText(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(CompareByLengthThenText, ShorterFirstThenCaseInsensitive) {
  const std::vector<std::string> list = {"abc", "ABD", "ab", "日本", "abcd", "Abc", "日本語", "b"};
  struct Case {
    size_t a, b;
    int sign;
  } cases[] = {
      {0, 2, 1},   // longer sorts after
      {7, 2, -1},
      {0, 1, -1},  // same length: text order ignoring ASCII case
      {1, 0, 1},
      {0, 5, 0},
      {3, 0, -1},  // lengths count characters, not bytes: 2 < 3
      {3, 2, 1},   // same length: bytes of the texts decide
      {6, 4, -1},
  };
  // Only the sign of the comparison is checked.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    EXPECT_EQ(sign(CompareByLengthThenText(list, c.a, c.b)), c.sign) << list[c.a] << " vs " << list[c.b];
  }
  // An index past the list's end throws.
  EXPECT_THROW(CompareByLengthThenText(list, 0, list.size()), std::out_of_range);
}

TEST(FormatAnsiText, FormatsLikePrintf) {
  std::string out = "previous content";
  // The old content is replaced, not appended to.
  FormatAnsiText(out, "%d-%s-%.2f", 7, "abc", 1.5);
  EXPECT_EQ(out, "7-abc-1.50");
  FormatAnsiText(out, "部品%05x", 255);
  EXPECT_EQ(out, "部品000ff");
  const std::string longText(5000, 'x');
  // A 5002-character result comes back whole.
  FormatAnsiText(out, "<%s>", longText.c_str());
  EXPECT_EQ(out, "<" + longText + ">");
}

}  // namespace
