#include <gtest/gtest.h>

#include <string>

#include "platform/Iconv.h"

namespace {

TEST(Iconv, TextGoesIntoTheSystemCodePageAndBack) {
  struct TCase {
    const char* name;
    std::string text;
    std::string cp932;
  } cases[] = {
      {"ascii", "abc 123", "abc 123"},
      {"kanji", "合言葉", "\x8d\x87\x8c\xbe\x97\x74"},
      {"half-width kana", "ﾊﾟｽ", "\xca\xdf\xbd"},
      // No code for it: one "?" for the whole character.
      {"emoji", "a\xf0\x9f\x98\x80z", "a?z"},
      // Bytes that start no character: one "?" for the broken sequence.
      {"broken", "a\x80\x80z", "a?z"},
      // A character cut off at the end is dropped.
      {"cut", "a\xe5\x90", "a"},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf8ToCp932(c.text), c.cp932) << c.name;
    if (c.cp932.find('?') == std::string::npos && std::string(c.name) != "cut") {
      EXPECT_EQ(ConvertToUtf8(TTextEncoding::ShiftJis, c.cp932.data(), c.cp932.size()), c.text) << c.name;
    }
  }
}

TEST(Iconv, LosslessSaysWhetherTheTextCameThroughWhole) {
  const struct {
    std::string utf8;
    std::string stored;
    bool lossless;
  } cases[] = {
      {"abc", "abc", true},
      {"表ｸﾞﾗﾌ", "\x95\x5C\xB8\xDE\xD7\xCC", true},
      {"é", "?", false},
      {"a😀b", "a?b", false},
      {std::string("x\xE3\x81") + "y", "x?y", false},  // a broken character
  };
  for (const auto& c : cases) {
    bool lossless = true;
    EXPECT_EQ(Utf8ToCp932(c.utf8, &lossless), c.stored) << c.utf8;
    EXPECT_EQ(lossless, c.lossless) << c.utf8;
    if (c.lossless) {
      EXPECT_EQ(ConvertToUtf8(TTextEncoding::ShiftJis, c.stored.data(), c.stored.size()), c.utf8);
    }
  }
}

}  // namespace
