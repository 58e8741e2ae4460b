// The pointer the record parts record: where the main window's pointer is
// over the board, in board units, and what the setting says.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/RecordTakeHost.h"

namespace {

class RecordedPointer : public InputTest {
 protected:
  TRecordTakeHost takes{main};
};

TEST_F(RecordedPointer, PositionInBoardUnitsFromTheCentreWithYUp) {
  struct TCase {
    const char* Name;
    std::int32_t ScreenX, ScreenY;
    std::int32_t X, Y;
  };
  // The client area begins at the window's corner (100, 100); the board of
  // 400 x 300 fills it one pixel a unit.
  const TCase cases[] = {
      {"centre", 300, 250, 0, 0},
      {"top left", 100, 100, -200, 150},
      {"bottom right", 500, 400, 200, -150},
      {"left of the window", 99, 250, 9999, 9999},
      {"below the window", 300, 401, 9999, 9999},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    desktop.cursorPos = {c.ScreenX, c.ScreenY};
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(takes.PointerOnBoard(x, y));
    EXPECT_EQ(x, c.X);
    EXPECT_EQ(y, c.Y);
  }
}

TEST_F(RecordedPointer, ZoomedViewScalesTheUnits) {
  main.Viewport().BoardScaleX = main.Viewport().BoardScaleY = 2;
  main.Viewport().BoardOriginX = -100;
  main.Viewport().BoardOriginY = -100;
  desktop.cursorPos = {300, 250};
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(takes.PointerOnBoard(x, y));
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, -25);
}

TEST_F(RecordedPointer, SettingAndBoardImage) {
  dm.RecordPointer = 0;
  EXPECT_FALSE(takes.RecordPointer());
  dm.RecordPointer = 1;
  EXPECT_TRUE(takes.RecordPointer());
  dm.FrontImage.reset();
  std::int32_t x = 0, y = 0;
  EXPECT_FALSE(takes.PointerOnBoard(x, y));
}

}  // namespace
