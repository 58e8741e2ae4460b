/*
 * Tests UTF-8 validation and decoding, where malformed bytes become U+FFFD, and the conversions
 * between Unicode and Windows code pages declared in Iconv.h.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Iconv.h"

namespace {

TEST(Utf8, WellFormedTextOnly) {
  const struct {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"ascii and Japanese", "abc日本", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"overlong", "\xC0\x80", false},
      {"overlong three bytes", "\xE0\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut off", "\xE6\x97", false},
      {"lone continuation", "\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.what;
}

TEST(Utf8, MalformedBytesBecomeReplacementsAndCodePointsRoundTrip) {
  // The literal is split so that b is not read as a further hex digit of \x97; each of the two
  // bytes of the cut sequence becomes its own U+FFFD.
  EXPECT_EQ(Utf8ToCodePoints("a\xE6\x97" "b"), (std::u32string{'a', 0xFFFD, 0xFFFD, 'b'}));
  const std::u32string codes = {'A', 0x65E5, 0x1F600};
  EXPECT_EQ(Utf8ToCodePoints(CodePointsToUtf8(codes)), codes);
  std::string out;
  AppendUtf8(out, 0xD800);
  AppendUtf8(out, 0x110000);
  // Surrogates and values past U+10FFFF are written as U+FFFD, whose UTF-8 is EF BF BD.
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Iconv, CharactersOfTheSystemCodePage) {
  std::string bytes;
  EXPECT_TRUE(CodePointToCp932(U'日', bytes));
  EXPECT_EQ(bytes, "\x93\xFA");
  // Halfwidth katakana take one byte in CP932, while the kanji above takes two.
  EXPECT_TRUE(CodePointToCp932(U'ｱ', bytes));
  EXPECT_EQ(bytes, "\xB1");
  EXPECT_TRUE(CodePointToCp932('A', bytes));
  EXPECT_EQ(bytes, "A");
  EXPECT_FALSE(CodePointToCp932(U'é', bytes));
  // The yen sign would be written as the code page's backslash.
  EXPECT_FALSE(CodePointToCp932(U'¥', bytes));
  EXPECT_FALSE(CodePointToCp932(0xD800, bytes));
}

TEST(Iconv, CodePagesByNumber) {
  // Each call names the code page by number and passes the byte count.
  EXPECT_EQ(ConvertCodePageToUtf8(1252, "\xE9", 1), "é");
  EXPECT_EQ(ConvertCodePageToUtf8(932, "\x82\xA0", 2), "あ");
  EXPECT_EQ(ConvertCodePageToUtf8(1251, "\xC0", 1), "А");
  // A code page the system cannot read is taken as 1252.
  EXPECT_EQ(ConvertCodePageToUtf8(99999, "\xE9", 1), "é");
  // Bytes that start no character become replacements; a cut one goes.
  EXPECT_EQ(ConvertToUtf8(TTextEncoding::ShiftJis, "a\xFF" "b\x82", 4), "a\xEF\xBF\xBD" "b");
}

}  // namespace
