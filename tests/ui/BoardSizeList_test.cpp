// The board-size list: the monitors, presets and custom entry, which entry
// the current size selects, and reading an entry back.

#include "ui/panels/BoardSizeList.h"

#include <gtest/gtest.h>

namespace {

const std::vector<TBoardSize> kTwoMonitors{{1920, 1080}, {1280, 720}};

TEST(BoardSizeList, TwoMonitorsGiveNineteenEntriesWithTheCustomOneLast) {
  const std::vector<std::string> items = BoardSizeItems(kTwoMonitors, {777, 555});
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items[0], "1920x1080 (全画面)");
  EXPECT_EQ(items[1], "1280x720 (全画面2)");
  EXPECT_EQ(items[2], "320x240");
  EXPECT_EQ(items[17], "1260x1782 (縦用紙)");
  EXPECT_EQ(items[18], "777x555 (ｶｽﾀﾑ設定)");
}

TEST(BoardSizeList, TheFirstEntryOfTheCurrentSizeIsSelected) {
  struct TCase {
    TBoardSize current;
    int selected;
  };
  for (const TCase& c : {TCase{{1280, 720}, 1},     // monitor 2 before the equal preset
                         TCase{{1920, 1080}, 0},    // monitor 1
                         TCase{{640, 480}, 3},      // a preset
                         TCase{{640, 48}, 18},      // no entry only begins with it
                         TCase{{64, 480}, 18},
                         TCase{{777, 555}, 18}}) {  // nothing matches: the custom entry
    SCOPED_TRACE(std::to_string(c.current.Width) + "x" + std::to_string(c.current.Height));
    EXPECT_EQ(SelectedBoardSizeItem(BoardSizeItems(kTwoMonitors, c.current), c.current), c.selected);
  }
}

TEST(BoardSizeList, AnEntryIsReadAsTheNumbersBeforeAndAfterItsFirstX) {
  EXPECT_EQ(ParseBoardSize("1280x720 (ワイド)"), (TBoardSize{1280, 720}));
  EXPECT_EQ(ParseBoardSize("777x555 (ｶｽﾀﾑ設定)"), (TBoardSize{777, 555}));
  EXPECT_EQ(ParseBoardSize("x720"), std::nullopt);
  EXPECT_EQ(ParseBoardSize("1280"), std::nullopt);
  EXPECT_EQ(ParseBoardSize("1280xy"), std::nullopt);
  EXPECT_EQ(ParseBoardSize("99999999999x5"), std::nullopt);
}

}  // namespace
