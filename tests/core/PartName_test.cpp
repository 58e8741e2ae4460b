/*
 * Checks that SanitizePartName drops the characters a part name may not hold, prefixes '_' to a
 * name starting with a digit and turns a name with nothing left into "_0". A recording desktop
 * captures any box, which shows that the warning appears only when the second argument is true and
 * something was actually removed.
 */
#include "core/PartName.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RecordingDesktop.h"

namespace {

TEST(SanitizePartName, RemovesCharactersNamesMayNotHold) {
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"a.b c", "abc"},
      {"123", "_123"},
      {"9@", "_9"},
      {"()[]{}", "_0"},
      {"", "_0"},
      {".?\\;:+-*%/,!=<>&|^~@()[]{}\" ok", "ok"},
      {"x_y1", "x_y1"},
      {"部品Ａ", "部品Ａ"},
      {"名前/1", "名前1"},
      {"ｶﾒﾗ 1", "ｶﾒﾗ1"},
      {"#$'`", "#$'`"},  // not operators of the language
  };
  // Any box would be recorded here, so the empty check at the end proves that false never warns.
  TRecordingDesktop desktop;
  for (const Case& c : cases) {
    EXPECT_EQ(SanitizePartName(c.name, false), c.expected) << '"' << c.name << '"';
  }
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST(SanitizePartName, WarnsOnlyWhenSomethingWasRemoved) {
  TRecordingDesktop desktop;
  EXPECT_EQ(SanitizePartName("名前", true), "名前");
  EXPECT_EQ(SanitizePartName("123", true), "_123");  // the '_' is no removal
  EXPECT_TRUE(desktop.boxes().empty());

  EXPECT_EQ(SanitizePartName("a.b c", true), "abc");
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Warning);
  // The warning lists the forbidden characters, then uses "\r" breaks before the sentences that
  // explain the removal.
  EXPECT_EQ(desktop.boxes()[0].text,
            ".? \\ ; : + - * / % ,  ! = < > & | ^ @ ~ (  )[  ]{  } \" \r"
            "の半角文字は、部品名に使用できません。\r"
            "\r"
            "名前から使用できない文字を削除しました。");
}

}  // namespace
