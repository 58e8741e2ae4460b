// A part's place on the screen: its bounds at the board's scale, less the
// board origin, moved by where the window's client area lies.
#include <gtest/gtest.h>

#include "board/EngineFixture.h"
#include "parts/TextObjData.h"

namespace {

class PartScreenRectTest : public EngineTest {
 protected:
  PartScreenRectTest() {
    board = Shown(800, 600);
    main.Viewport.BoardScaleX = main.Viewport.BoardScaleY = 2;
    main.Viewport.BoardOriginX = -400;
    main.Viewport.BoardOriginY = -300;
    main.ScreenOrigin = {50, 70};
  }
  // An 80 x 40 part whose centre is 100 right of and 100 above the board's.
  TObj* Part(int kind) {
    TObj* part = new TObj(board, "P", kind, 0);
    part->SetSize(80, 40, nullptr);
    part->SetX(100);
    part->SetY(100);
    return part;
  }
  TObj* board = nullptr;
};

TEST_F(PartScreenRectTest, BoundsOrASquareAroundTheirCentre) {
  // Scaled bounds x 120..280, y -240..-160; client pixels 520..680, 60..140.
  const TRect whole{570, 130, 730, 210};
  const TRect square{634, 154, 666, 186};
  TObj* text = Part(kKindText);
  EXPECT_EQ(dm.PartScreenRect(text, false), whole);
  // A horizontal text keeps its bounds even when centred.
  EXPECT_EQ(dm.PartScreenRect(text, true), whole);
  text->GetTypeData<TTextObjData>()->Vertical = 1;
  EXPECT_EQ(dm.PartScreenRect(text, true), square);
  TObj* image = Part(kKindImage);
  EXPECT_EQ(dm.PartScreenRect(image, false), whole);
  EXPECT_EQ(dm.PartScreenRect(image, true), square);
}

}  // namespace
