/*
 * Tests save name helpers. The default name joins a root name with the month, day and time. The
 * default extension is read from a numbered entry of a filter string, and the extension helpers
 * change only the file name part of a path.
 */
#include "documents/SaveNames.h"

#include <gtest/gtest.h>

#include "support/CalendarDate.h"

namespace {

TEST(SaveNames, TheDefaultNameIsTheRootNameAndTheTime) {
  // The year given is not used: the name holds month and day, then hours, minutes and seconds.
  EXPECT_EQ(DefaultSaveName("Tm", Date(1900, 3, 5, 0, 14, 7, 9)), "Tm 0305_140709");
  EXPECT_EQ(DefaultSaveName("授業", Date(1900, 12, 31, 0, 0, 0, 0)), "授業 1231_000000");
}

TEST(SaveNames, TheDefaultExtensionFollowsTheFilterEntry) {
  const std::string root =
      "JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|記録ﾌｧｲﾙ (*.tmr)|*.tmr|古いバージョン用(12.10)用JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|";
  const std::string image =
      "画像ﾌｧｲﾙ (*.gif,*.bmp,*.jpg,*.ico,*.png)|*.gif;*.bmp;*.jpg;*.ico;*.png|GIF画像ﾌｧｲﾙ (*.gif)|*.gif|"
      "BMP画像ﾌｧｲﾙ (*.bmp)|*.bmp|JPEG画像ﾌｧｲﾙ (*.jpg)|*.jpg|256色ｱｲｺﾝﾌｧｲﾙ (*.ico)|*.ico|PNG画像ﾌｧｲﾙ (*.png)|*.png";
  struct TCase {
    const std::string* filter;
    int index;
    const char* expected;
  };
  // Entries are description and pattern pairs counted from 1; a pattern list gives its first
  // extension, and an index past the last entry gives none.
  const TCase cases[] = {
      {&root, 1, ".jpeg"}, {&root, 2, ".tmr"}, {&root, 3, ".jpeg"}, {&root, 4, ""},
      {&image, 1, ".gif"}, {&image, 4, ".jpg"}, {&image, 6, ".png"}, {&image, 7, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(FilterDefaultExtension(*c.filter, c.index), c.expected) << c.index;
  EXPECT_EQ(FilterDefaultExtension("すべて|*", 1), "");
  EXPECT_EQ(FilterDefaultExtension("", 1), "");
  // The blank before ";" is not kept in the extension.
  EXPECT_EQ(FilterDefaultExtension("a|*.x ;*.y", 1), ".x");
}

TEST(SaveNames, ExtensionsAreChangedInTheFileNameOnly) {
  EXPECT_EQ(ChangeExtension("/a/lesson.jpg", ".jpeg"), "/a/lesson.jpeg");
  // The dot in the folder name is not taken for an extension.
  EXPECT_EQ(ChangeExtension("/a.b/lesson", ".jpeg"), "/a.b/lesson.jpeg");
  EXPECT_EQ(ChangeExtension("/a/x.tar.gz", ""), "/a/x.tar");
  EXPECT_EQ(LowerExtensionOf("/a/PHOTO.JPG"), ".jpg");
  EXPECT_EQ(LowerExtensionOf("/a.b/c"), "");
  // The extension, whatever it is, gives way to "_update.jpeg".
  EXPECT_EQ(UpdateBoardPath("/m/Lesson.exe"), "/m/Lesson_update.jpeg");
  EXPECT_EQ(UpdateBoardPath("/m/lesson"), "/m/lesson_update.jpeg");
}

}  // namespace
