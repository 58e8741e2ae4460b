#include "platform/FileFilter.h"

#include <gtest/gtest.h>

namespace {

struct TFilterCase {
  const char* name;
  const char* text;
  std::vector<TFileFilter> filters;
};

TEST(FileFilter, FilterTextGivesItsEntriesInOrder) {
  const TFilterCase cases[] = {
      {"empty", "", {}},
      {"one entry", "JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg", {{"JPEG部品ﾌｧｲﾙ (*.jpeg)", {"*.jpeg"}}}},
      // A trailing "|" leaves a description field without patterns: no entry.
      {"trailing bar",
       "記録ﾌｧｲﾙ (*.tmr)|*.tmr|JPEG部品ﾌｧｲﾙ (*.jpeg)|*.jpeg|",
       {{"記録ﾌｧｲﾙ (*.tmr)", {"*.tmr"}}, {"JPEG部品ﾌｧｲﾙ (*.jpeg)", {"*.jpeg"}}}},
      {"patterns split at semicolons, blanks and empty ones dropped",
       "画像|*.gif; *.bmp;;*.png |全て|*.*",
       {{"画像", {"*.gif", "*.bmp", "*.png"}}, {"全て", {"*"}}}},
      // An entry whose pattern field is empty keeps its place, so that the
      // indexes of the entries after it stay right.
      {"empty pattern field keeps its place", "a||b|*.b", {{"a", {}}, {"b", {"*.b"}}}},
      {"description only", "nothing", {}},
      {"pattern without dot kept as written", "CSV|*csv", {{"CSV", {"*csv"}}}},
  };
  for (const TFilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseFileFilter(c.text), c.filters);
  }
}

TEST(FileFilter, CaseFreePatternsMatchEitherCaseAndKeepBracketsPlain) {
  const std::pair<const char*, const char*> cases[] = {
      {"*.jpg", "*.[jJ][pP][gG]"},
      {"*.JPEG", "*.[jJ][pP][eE][gG]"},
      {"*", "*"},
      {"a[1].txt", "[aA][[]1[]].[tT][xX][tT]"},
      {"写真?.png", "写真?.[pP][nN][gG]"},
  };
  for (const auto& [pattern, free] : cases) EXPECT_EQ(CaseFreePattern(pattern), free) << pattern;
}

}  // namespace
