// Replacing a part by a copy of another part in the same place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "storage/FileM.h"

namespace {

class TReplaceHub : public TRecordingHub {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Replaces.push_back((oldPart ? oldPart->Name + (oldPart->Parent ? "" : "(detached)") : "-") + " " +
                       (newPart ? newPart->Name : "-") + " " + std::to_string(page));
    if (oldPart) SnapshotKind = oldPart->Kind;
  }
  std::vector<std::string> Replaces;
  int SnapshotKind = -1;
};

class ObjReplace : public ::testing::Test {
 protected:
  ObjReplace() {
    board.InsertPage(1, "", -1);
    board.InsertPage(2, "", -1);
    old = new TObj(&board, "Box", kKindControl, 0);
    PlaceOn(old, 2, 30)->Alpha = 90;
    old->GetPageState(0)->Angle = 0.5;
    old->X = 7, old->Y = 8, old->Angle = 0.25, old->Alpha = 128;
    old->Local = 1, old->Clip = 1, old->MouseFlags = 0x13;
    other = new TObj(&board, "Circle", kKindText, 1);
    other->X = -50, other->Alpha = 255, other->Source = "double q; q = 2;";
  }
  TFileM fileM_{64};
  TRecordingCompiler compiler_;
  TReplaceHub hub;
  TObj board{nullptr, "r", kKindControl, 0};  // three pages
  TObj* old = nullptr;    // on pages 0 and 2
  TObj* other = nullptr;  // on page 1
};

}  // namespace

TEST_F(ObjReplace, NewPartTakesTheNamePagesAndPerPagePlacement) {
  TObjRef oldRef = old;
  TObj* made = old->ReplaceWith(other, false, nullptr);
  EXPECT_FALSE(oldRef);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name, "Box");
  EXPECT_EQ(made->Kind, kKindText);
  EXPECT_EQ(made->Source, "double q; q = 2;");
  EXPECT_FALSE(made->Code.empty());  // compiled
  ASSERT_NE(made->GetPageState(0), nullptr);
  EXPECT_EQ(made->GetPageState(0)->Angle, 0.5);
  EXPECT_EQ(made->GetPageState(1), nullptr);
  ASSERT_NE(made->GetPageState(2), nullptr);
  EXPECT_EQ(made->GetPageState(2)->X, 30);
  EXPECT_EQ(made->GetPageState(2)->Alpha, 90);
  // One state per page and part: the fresh state left with the old part.
  EXPECT_EQ(board.StatesOf(2)->size(), 1u);
  EXPECT_EQ(board.Children, (std::vector<TObj*>{made, other}));
  // One report, with a detached snapshot of the old part as the old version.
  EXPECT_EQ(hub.Replaces, (std::vector<std::string>{"Box(detached) Box -1"}));
  EXPECT_EQ(hub.SnapshotKind, kKindControl);
  // Without keep placement the new part keeps the other part's own.
  EXPECT_EQ(made->X, -50);
  EXPECT_EQ(made->Local, 0);
}

TEST_F(ObjReplace, KeepPlacementRestoresPositionAngleOpacityAndFlags) {
  TObj* made = old->ReplaceWith(other, true, nullptr);
  EXPECT_EQ(made->X, 7);
  EXPECT_EQ(made->Y, 8);
  EXPECT_EQ(made->Angle, 0.25);
  EXPECT_EQ(made->Alpha, 128);
  EXPECT_EQ(made->Local, 1);
  EXPECT_EQ(made->Clip, 1);
  EXPECT_EQ(made->Lock, 0);
  EXPECT_EQ(made->MouseFlags, 0x13);
  // Written back into the shown page's state.
  EXPECT_EQ(made->GetPageState(0)->X, 7);
  EXPECT_EQ(made->GetPageState(0)->Angle, 0.25);
}

TEST_F(ObjReplace, TakenNameMakesTheOldNameUniqueAgain) {
  TObj* made = old->ReplaceWith(other, false, nullptr);
  EXPECT_EQ(made->Name, "Box");
  // Replacing Box by Circle again: Circle's own name is taken by Circle, so
  // the copy gets Box back.
  TObj* again = made->ReplaceWith(other, false, nullptr);
  EXPECT_EQ(again->Name, "Box");
  EXPECT_EQ(board.Children.size(), 2u);
}

TEST_F(ObjReplace, NothingHappensWithoutParentOrWithItself) {
  EXPECT_EQ(old->ReplaceWith(old, true, nullptr), old);
  EXPECT_EQ(board.ReplaceWith(other, true, nullptr), &board);
  EXPECT_TRUE(hub.Replaces.empty());
  EXPECT_EQ(board.Children.size(), 2u);
}
