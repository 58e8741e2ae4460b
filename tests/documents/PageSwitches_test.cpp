/*
 * Tests ScanPageSwitches, which picks "/" and a letter out of a command line and keeps the text
 * after the letter up to a blank, passing over quoted text and words the callback takes as paths.
 * It also tests ParsePageList, which turns single pages and ranges into page numbers within the
 * board's count.
 */
#include "documents/PageSwitches.h"

#include <gtest/gtest.h>

namespace {

// Takes no word for a path.
bool NoPath(const std::string&) { return false; }

TEST(PageSwitches, TheArgumentFollowsTheLetterUpToABlank) {
  // "def" is cut off at the blank, /h fills Shuffle, and the absent /S leaves Speed empty.
  const TPageSwitches found = ScanPageSwitches("board.jpeg /Pabc def /l3-1,5 /h0 /r2 /w1", NoPath);
  ASSERT_TRUE(found.Param);
  EXPECT_EQ(*found.Param, "abc");
  ASSERT_TRUE(found.PageList);
  EXPECT_EQ(*found.PageList, "3-1,5");
  ASSERT_TRUE(found.Shuffle);
  EXPECT_EQ(*found.Shuffle, 0);
  EXPECT_EQ(found.Repeat.value_or(-9), 2);
  EXPECT_EQ(found.Window.value_or(-9), 1);
  EXPECT_FALSE(found.Speed);
}

TEST(PageSwitches, SpeedAndVolumeStayInTheirRanges) {
  struct TCase {
    const char* line;
    int speed, volume;
  };
  // Speed is held in 0 to 500 and volume in 0 to 100; text that is not a number gives 0, a number
  // too large gives the top of the range, and "7abc" gives its leading 7.
  const TCase cases[] = {{"/S900 /V-5", 500, 0}, {"/S-1 /V101", 0, 100}, {"/S250 /V50", 250, 50},
                         {"/Sx /Vy", 0, 0}, {"/S99999999999999 /V7abc", 500, 7}};
  for (const TCase& c : cases) {
    const TPageSwitches found = ScanPageSwitches(c.line, NoPath);
    EXPECT_EQ(found.Speed.value_or(-9), c.speed) << c.line;
    EXPECT_EQ(found.Volume.value_or(-9), c.volume) << c.line;
  }
}

TEST(PageSwitches, PathsAndQuotedTextsAreNoSwitches) {
  const auto isPath = [](const std::string& word) { return word == "/home/t/Pages"; };
  EXPECT_FALSE(ScanPageSwitches("/home/t/Pages", isPath).Param);
  EXPECT_FALSE(ScanPageSwitches("\"/tmp/a /Pq\" x", NoPath).Param);
  // A "/" inside a word starts nothing.
  EXPECT_FALSE(ScanPageSwitches("a/Pq", NoPath).Param);
  // Once the quote closes, a switch after it counts again.
  EXPECT_EQ(ScanPageSwitches("\"/tmp/a b\" /Pq", NoPath).Param.value_or(""), "q");
}

TEST(PageSwitches, PageListsKeepOrderAndSkipPagesTheBoardHasNot) {
  struct TCase {
    const char* list;
    int pages;
    std::vector<int> expected;
  };
  // A range may run backward, is cut to the pages there are, and an empty end means page 0; pages
  // past the board are dropped, repeats kept, and empty items skipped.
  const TCase cases[] = {
      {"3-1,5", 6, {3, 2, 1, 5}}, {"9,12", 6, {}},      {"-2", 6, {0, 1, 2}},   {"0,0", 2, {0, 0}},
      {"4-9", 6, {4, 5}},         {"9-4", 6, {5, 4}},   {"", 6, {}},            {",,1,", 3, {1}},
      {"2", 0, {}},               {"-", 3, {0}},        {"1-", 3, {1, 0}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParsePageList(c.list, c.pages), c.expected) << c.list;
  // A range up to the largest int stops at the last page.
  EXPECT_EQ(ParsePageList("0-2147483647", 3), (std::vector<int>{0, 1, 2}));
  // The third argument caps how many pages come back.
  EXPECT_EQ(ParsePageList("0-99", 100, 5).size(), 5u);
}

}  // namespace
