// A part leaving the shown page of its parent is hidden by the run engine,
// with the children it shows.

#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"

namespace {

class ObjDelete : public ::testing::Test {
 protected:
  ObjDelete() {
    for (int i = 0; i < 3; ++i) board.InsertPage(1, "", -1);
    q = new TObj(&board, "Q", kKindControl, 0);
    PlaceOn(q, 3, 0);
  }
  TSimMainF engine;
  TObj board{nullptr, "r", kKindControl, 0};  // four pages
  TObj* q = nullptr;  // on pages 0 and 3
};

}  // namespace

TEST_F(ObjDelete, LeavingTheShownPageHidesThePartAndItsShownChildren) {
  TObj* inner = new TObj(q, "In", kKindControl, 0);
  q->RunFlags = 0x30;
  inner->RunFlags = 0x10;
  q->DeleteFromPage(3, nullptr);  // not the shown page
  EXPECT_EQ(q->RunFlags, 0x30);
  PlaceOn(q, 3, 0);
  q->DeleteFromPage(0, nullptr);
  EXPECT_EQ(q->RunFlags, 0);
  EXPECT_EQ(inner->RunFlags, 0);
}
