// A board whose page states disagree with its parts' own placement opens
// showing its parts where a turn away and back shows them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/Obj.h"
#include "model/ObjServicesFixture.h"
#include "support/TempDir.h"

namespace {

struct TPlacement {
  double X, Y, ScaleX, ScaleY, Angle;
  int Alpha;
};

TPlacement PlacementOf(const TObj& part) {
  return {part.X, part.Y, part.ScaleX, part.ScaleY, part.Angle, part.Alpha};
}

void ExpectSame(const TPlacement& a, const TPlacement& b, const std::string& what) {
  EXPECT_EQ(a.X, b.X) << what;
  EXPECT_EQ(a.Y, b.Y) << what;
  EXPECT_EQ(a.ScaleX, b.ScaleX) << what;
  EXPECT_EQ(a.ScaleY, b.ScaleY) << what;
  EXPECT_EQ(a.Angle, b.Angle) << what;
  EXPECT_EQ(a.Alpha, b.Alpha) << what;
}

// The part's fields left as they are and its state on its parent's first
// page set to another placement, as a file from elsewhere may hold them.
void Disagree(TObj& part, const TPlacement& state) {
  TObjPageState& s = *part.GetPageState(0);
  s.X = state.X, s.Y = state.Y, s.ScaleX = state.ScaleX, s.ScaleY = state.ScaleY, s.Angle = state.Angle;
  s.Alpha = static_cast<std::int16_t>(state.Alpha);
}

}  // namespace

TEST_F(ObjServices, OpenedBoardShowsItsPartsAsATurnAwayAndBackDoes) {
  TTempDir folder;
  const std::string path = folder.Path + "/states.brd";
  // A part on the board and a part inside it, its holder with two pages to
  // turn.
  const TPlacement onBoard{30, -20, 2, 0.5, 0.3, 128}, inside{-7, 9, 0.25, 3, -1.2, 40};
  {
    TObj saved(nullptr, "r", kKindControl, 0);
    saved.InsertPage(1, "1", -1);
    TObj* holder = new TObj(&saved, "holder", kKindControl, 0);
    holder->InsertPage(1, "1", -1);
    TObj* nested = new TObj(holder, "nested", kKindControl, 0);
    holder->X = 100, nested->X = 5;
    Disagree(*holder, onBoard);
    Disagree(*nested, inside);
    ASSERT_EQ(saved.SaveBoard(path, false, -1), 0);
  }

  std::unique_ptr<TObj> opened = TObj::OpenBoard(path);
  ASSERT_EQ(opened->Kind, kKindControl);
  ASSERT_EQ(opened->Children.size(), 1u);
  TObj* holder = opened->Children[0];
  ASSERT_EQ(holder->Children.size(), 1u);
  TObj* nested = holder->Children[0];
  const TPlacement atOpen[] = {PlacementOf(*holder), PlacementOf(*nested)};
  ExpectSame(atOpen[0], onBoard, "holder at open");
  ExpectSame(atOpen[1], inside, "nested at open");

  opened->SetPagePosition(1);
  opened->SetPagePosition(0);
  holder->SetPagePosition(1);
  holder->SetPagePosition(0);
  ExpectSame(PlacementOf(*holder), atOpen[0], "holder after a turn and back");
  ExpectSame(PlacementOf(*nested), atOpen[1], "nested after a turn and back");
}
