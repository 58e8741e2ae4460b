// Statements started by events and reports of the change hub may delete parts
// while the part tree is walking them. Run under the address sanitizer these
// tests fail on any access to a freed part.

#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

struct TBoard {
  TBoard() {
    AddPage(parent);
    for (int i = 0; i < 5; ++i) {
      TObj* child = new TObj(parent, "c", kKindText, 0);
      PlaceOn(child, 1, 10 * (i + 1));
      AddPage(child);
      ListenToAll(child);
    }
    ListenToAll(parent);
  }
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* parent = new TObj(root.get(), "p", kKindControl, 0);
};

}  // namespace

TEST(ObjDeleteDuringEvents, HandlerDeletesSiblingsWhileThePageIsApplied) {
  TRecordingExec exec;
  TBoard board;
  exec.Action = [&board](TObj* part, int code) {
    // The first child to hear of its move deletes every sibling.
    if (code != CodeNumber(TChangeCode::X) || part->Parent != board.parent) return;
    auto children = board.parent->Children;
    for (TObj* child : children)
      if (child != part) delete child;
  };
  board.parent->SetPagePosition(1);
  EXPECT_EQ(board.parent->Children.size(), 1u);
  EXPECT_EQ(board.parent->CurPage, 1);
}

TEST(ObjDeleteDuringEvents, HandlerDeletesTheParentBeingApplied) {
  TRecordingExec exec;
  TBoard board;
  exec.Action = [&board](TObj* part, int code) {
    if (board.parent && code == CodeNumber(TChangeCode::X) && part->Parent == board.parent) {
      delete board.parent;
      board.parent = nullptr;
    }
  };
  board.parent->SetPagePosition(0.5);
  EXPECT_EQ(board.parent, nullptr);
  EXPECT_TRUE(board.root->Children.empty());
}

TEST(ObjDeleteDuringEvents, HandlerDeletesThePartItself) {
  TRecordingExec exec;
  TRecordingHub hub;
  TBoard board;
  for (TChangeCode code : {TChangeCode::X, TChangeCode::Alpha, TChangeCode::Text, TChangeCode::NameNumber}) {
    TObj* part = board.parent->Children.back();
    exec.Action = [code](TObj* fired, int cause) {
      if (cause == CodeNumber(code)) delete fired;
    };
    switch (code) {
      case TChangeCode::X: part->SetX(3); break;
      case TChangeCode::Alpha: part->Alpha = 7; part->NotifyAlphaChange(nullptr, 255); break;
      case TChangeCode::Text: part->SetText("t"); break;
      default: part->Rename("z", false); break;
    }
  }
  EXPECT_EQ(board.parent->Children.size(), 1u);
  EXPECT_TRUE(hub.Changes.empty());  // the deleted part's change was not reported
}

TEST(ObjDeleteDuringEvents, ChildTurnsItsOwnPagesAndIsDeletedThere) {
  TRecordingExec exec;
  TBoard board;
  // Each child moves to its page 1 with the parent, and the child's own page
  // event deletes it.
  for (TObj* child : board.parent->Children) child->GetPageState(1)->PagePos = 1;
  exec.Action = [&board](TObj* part, int code) {
    if (code == CodeNumber(TChangeCode::PageName) && part->Parent == board.parent) delete part;
  };
  board.parent->SetPagePosition(1);
  EXPECT_TRUE(board.parent->Children.empty());
  EXPECT_EQ(board.parent->StatesOf(1), nullptr);
}

TEST(ObjDeleteDuringEvents, HubDeletesThePartDuringStacking) {
  TRecordingHub hub;
  TBoard board;
  TObj* part = board.parent->Children.front();
  hub.Action = [part](TObj* reported, int code) {
    if (code == CodeNumber(TChangeCode::PosZToNet) && reported == part) delete part;
  };
  part->SetZOrder(0x8000, 3, nullptr);
  EXPECT_EQ(board.parent->Children.size(), 4u);
}
