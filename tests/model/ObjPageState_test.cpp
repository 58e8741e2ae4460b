/*
 * Checks how a child's attributes follow its parent's page position: values blend between
 * neighbouring pages by the fractional position, edits are solved back into page states, positions
 * are clamped by animation mode, and turns raise events and recorder reports in a fixed order.
 * Also covers blend factors under transitions, absolute scale, setter limits, page times, random
 * waits, stacking order and navigation. TThreePages gives most tests a parent with three pages and
 * a child at x 0, 100 and 200.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

// A parent with three pages and a child with x 0, 100 and 200 on them.
struct TThreePages {
  TThreePages() {
    AddPage(&parent);
    AddPage(&parent);
    child = new TObj(&parent, "c", kKindText, 0);
    PlaceOn(child, 1, 100);
    PlaceOn(child, 2, 200);
  }
  TObj root{nullptr, "r", kKindControl, 0};
  // The parent is created on the heap under root; root and parent are declared, and so built,
  // before the constructor body adds pages to the parent.
  TObj& parent = *new TObj(&root, "p", kKindControl, 0);
  TObj* child = nullptr;
};

}  // namespace

TEST(ObjPageState, BlendAndWriteBackBetweenPages) {
  TThreePages t;
  t.parent.SetPagePosition(1.25);
  // Position 1.25 is page 1 with fraction 0.25: 0.75 * 100 + 0.25 * 200 = 125.
  EXPECT_DOUBLE_EQ(t.child->X, 125);

  t.child->SetX(150);
  // Below the midpoint page 1 is solved: (150 - 0.25 * 200) / 0.75 ≈ 133.33, and page 2 keeps 200.
  EXPECT_NEAR(t.child->GetPageState(1)->X, (150 - 0.25 * 200) / 0.75, 1e-9);
  EXPECT_EQ(t.child->GetPageState(2)->X, 200);

  t.parent.SetPagePosition(1.75);
  // Page 2 becomes (190 - 0.25 * 133.33) / 0.75 ≈ 208.89, and page 1 stays untouched.
  t.child->SetX(190);  // nearer to page 2: page 2 is solved
  EXPECT_NEAR(0.25 * t.child->GetPageState(1)->X + 0.75 * t.child->GetPageState(2)->X, 190, 1e-9);
  EXPECT_NEAR(t.child->GetPageState(1)->X, (150 - 0.25 * 200) / 0.75, 1e-9);

  t.parent.SetPagePosition(0);
  t.child->SetX(-3);  // on a whole page: copied
  EXPECT_EQ(t.child->GetPageState(0)->X, -3);
}

TEST(ObjPageState, OpacityBlendsWithRounding) {
  TThreePages t;
  t.child->GetPageState(0)->Alpha = 255;
  t.child->GetPageState(1)->Alpha = 0;
  t.parent.SetPagePosition(0.5);
  // 0.5 * 255 + 0.5 * 0 = 127.5, which rounds to 128.
  EXPECT_EQ(t.child->Alpha, 128);

  // At the middle the next page is solved, with the same rounding and
  // limited to 0..255.
  t.child->SetAlpha(200);
  EXPECT_EQ(t.child->GetPageState(0)->Alpha, 255);
  // Page 1 becomes (200 - 0.5 * 255) / 0.5 = 145. For 10 it would be (10 - 127.5) / 0.5 = -235,
  // which is clamped to 0.
  EXPECT_EQ(t.child->GetPageState(1)->Alpha, 145);
  t.child->SetAlpha(10);
  EXPECT_EQ(t.child->GetPageState(1)->Alpha, 0);
}

TEST(ObjPageState, ChildMissingOnTheNextPage) {
  TObj root(nullptr, "r", kKindControl, 0);
  AddPage(&root);
  TObj* child = new TObj(&root, "c", kKindText, 0);
  child->GetPageState(0)->X = child->X = 40;
  child->GetPageState(0)->Alpha = 200;
  child->Alpha = 200;
  root.SetPagePosition(0.5);
  EXPECT_EQ(child->X, 40);  // skipped by the blend: keeps page 0
  EXPECT_EQ(child->Alpha, 200);
  child->LoadPageState(nullptr);
  // With no next state, the opacity of 200 scaled by 1 - 0.5 gives 100.
  EXPECT_EQ(child->Alpha, 100);  // fades toward the page where it is absent
}

TEST(ObjPageState, PagePositionIsClamped) {
  struct Case {
    int animMode;
    bool step;
    double position, stored;
  } cases[] = {
      {1, false, 5, 3 - 1e-10}, {2, false, 5, 2}, {3, false, 5, 2}, {1, false, -1, 0},
      {1, true, 1.7, 1},        {1, false, std::nan(""), 0},      {2, false, INFINITY, 2},
  };
  for (const Case& c : cases) {
    TThreePages t;
    t.parent.AnimMode = c.animMode;
    t.parent.StepAnim = c.step;
    t.parent.SetPagePosition(c.position);
    EXPECT_EQ(t.parent.PagePos, c.stored) << c.animMode << " " << c.position;
  }
}

TEST(ObjPageState, RepeatModeBlendsTheLastPageBackToTheFirst) {
  TThreePages t;
  // Position 5 is stored just under 3, so the current page is 2 with a fraction near 1 toward page
  // 0.
  t.parent.SetPagePosition(5);
  EXPECT_EQ(t.parent.CurPage, 2);
  EXPECT_NEAR(t.child->X, 0, 1e-6);  // page 2 (x 200) blended almost fully to page 0
}

TEST(ObjPageState, UnchangedPositionFiresAndReportsNothing) {
  TRecordingExec exec;
  TRecordingHub hub;
  TThreePages t;
  ListenToAll(&t.parent);
  t.parent.SetPagePosition(1);
  exec.Runs.clear();
  t.parent.SetPagePosition(1);
  // The same position with a target given is also a no-op.
  t.parent.SetPagePositionFrom(nullptr, 2, 1);
  EXPECT_TRUE(exec.Runs.empty());
  EXPECT_TRUE(hub.Changes.empty());
  EXPECT_EQ(t.parent.TargetPage, -1);  // the unchanged position did not store the target

  t.parent.SetPagePositionFrom(nullptr, 2, 1.5);
  EXPECT_EQ(t.parent.TargetPage, 2);
  ASSERT_EQ(hub.Changes, std::vector<std::string>{"p:131"});
  // The old value reported is the previous position 1 and the previous target -1.
  EXPECT_EQ((std::get<std::array<double, 2>>(hub.LastOld)), (std::array<double, 2>{1, -1}));
}

TEST(ObjPageState, EventsOfAWholePageTurnInOrder) {
  TRecordingExec exec;
  TThreePages t;
  // The child has pages of its own and stands at position 1 on page 1.
  AddPage(t.child);
  AddPage(t.child);
  // The child's state on page 1 carries its own position 1, so applying page 1 also moves the
  // child to its own page 1.
  t.child->GetPageState(1)->PagePos = 1;
  t.child->GetPageState(1)->Alpha = 100;
  ListenToAll(&t.parent);
  ListenToAll(t.child);

  t.parent.SetPagePosition(1);
  EXPECT_EQ(exec.Runs, (std::vector<std::string>{
                           "c:2", "c:4",  // attributes first, in their order
                           "c:1",         // the page position the copy pass changed
                           "c:1", "c:15", // the child's own application
                           "p:1", "p:15", // the part's own events last
                       }));
}

TEST(ObjPageState, TurnBlendReportsToRecordersInOrderWhileRecording) {
  TRecordingHub hub;
  TRecordingBoardHost window;
  TThreePages t;
  window.Shown = &t.parent;
  hub.TakeRecording = true;
  t.child->GetPageState(1)->Y = 5;
  t.child->GetPageState(1)->ScaleX = 2;
  t.parent.SetPagePosition(0.5);
  // X, Y and x scale differ between pages 0 and 1, and their three reports arrive in this order
  // while recording is on.
  EXPECT_EQ(hub.Recorded, (std::vector<std::string>{"c:2", "c:3", "c:6"}));
}

TEST(ObjPageState, AnimationModeOneWithOnePage) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* child = new TObj(&root, "c", kKindText, 0);
  root.SetPagePosition(0.5);
  EXPECT_EQ(root.PagePos, 0.5);  // below 1 - 1e-10: kept
  child->SetX(30);  // the only page is its own next page
  EXPECT_EQ(child->GetPageState(0)->X, 30);
  EXPECT_EQ(child->X, 30);
}

TEST(ObjPageState, BlendFactor) {
  TObj part(nullptr, "p", kKindControl, 0);
  AddPage(&part);
  part.DefaultPageEffect = 4;  // a second of transition
  struct Case {
    int pageTime;
    double f, expected;
  } cases[] = {{2000, 0.25, 0}, {2000, 0.75, 0.5}, {2000, 1, 1}, {500, 0.3, 0.3}, {0, 0.3, 0}};
  for (const Case& c : cases) {
    part.DefaultPageTime = c.pageTime;
    part.PagePos = c.f;
    EXPECT_DOUBLE_EQ(part.GetBlendFactor(), c.expected) << c.pageTime << " " << c.f;
  }
  part.DefaultPageEffect = 0;
  // Without an effect f is returned unchanged.
  EXPECT_DOUBLE_EQ(part.GetBlendFactor(), 0.3);
}

TEST(ObjPageState, AbsoluteScale) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* parent = new TObj(&root, "p", kKindControl, 0);
  TObj* child = new TObj(parent, "c", kKindText, 0);
  parent->ScaleX = parent->ScaleY = 2;
  child->Lock = 1;
  // The child is locked under a parent of scale 2, so a local scale of 0.5 keeps it at absolute
  // scale 1.
  EXPECT_DOUBLE_EQ(child->GetLocalScaleX(), 0.5);
  child->SetAbsoluteScale(false);
  EXPECT_DOUBLE_EQ(child->ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(child->GetPageState(0)->ScaleX, 0.5);
  child->SetAbsoluteScale(true);
  EXPECT_DOUBLE_EQ(child->ScaleX, 1);

  parent->ScaleX = parent->ScaleY = 0;  // no division by zero
  child->SetAbsoluteScale(false);
  EXPECT_TRUE(std::isfinite(child->ScaleX));
  // A parent scale of 0 would divide by zero; the result is capped at 10000.
  EXPECT_EQ(child->ScaleX, 10000);
}

TEST(ObjPageState, SettersClampOrRefuse) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "a", kKindText, 0);
  part->ScaleX = 20000;
  part->ApplyScaleX(false, nullptr);
  EXPECT_EQ(part->ScaleX, 10000);
  part->ScaleX = -20000;
  part->ApplyScaleX(false, nullptr);
  EXPECT_EQ(part->ScaleX, -10000);
  EXPECT_EQ(part->GetPageState(0)->ScaleX, -10000);

  part->SetAlpha(INT_MIN);
  // INT_MIN gives 255 and -40 gives 40.
  EXPECT_EQ(part->Alpha, 255);
  part->SetAlpha(-40);
  EXPECT_EQ(part->Alpha, 40);

  part->SetX(std::nan(""));
  part->SetY(INFINITY);
  part->SetAngle(-INFINITY);
  part->SetScaleY(std::nan(""));
  EXPECT_EQ(part->X, 0);
  EXPECT_EQ(part->Y, 0);
  EXPECT_EQ(part->Angle, 0);
  // Non-finite positions and angles fall back to 0, and a NaN scale falls back to 1, while an
  // infinite scale is capped at 10000.
  EXPECT_EQ(part->ScaleY, 1);
  part->SetScaleY(INFINITY);
  EXPECT_EQ(part->ScaleY, 10000);

  part->SetRepeatCount(1000);
  EXPECT_EQ(part->AnimCount, 255);
  part->AnimRunning = 1;
  part->SetRepeatCount(-5);
  // The repeat count stays within 0 to 255; a negative count on a running animation also zeroes
  // the remaining count.
  EXPECT_EQ(part->AnimCount, 0);
  EXPECT_EQ(part->AnimCountLeft, 0);
}

TEST(ObjPageState, SourceParentStopsTheWriteBack) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "a", kKindText, 0);
  part->X = 9;
  // When the source is the parent or the part itself, the value is not written back into the page
  // state; with null it is.
  part->ApplyX(false, &root);
  EXPECT_EQ(part->GetPageState(0)->X, 0);
  part->ApplyX(false, part);
  EXPECT_EQ(part->GetPageState(0)->X, 0);
  part->ApplyX(false, nullptr);
  EXPECT_EQ(part->GetPageState(0)->X, 9);
}

TEST(ObjPageState, PageTimesAndRandomWait) {
  TObj part(nullptr, "p", kKindControl, 0);
  for (int i = 0; i < 4; ++i) AddPage(&part);
  part.PageTimes = std::vector<std::int32_t>{500, 700};
  // Missing entries are filled with the default page time, which the expectations here take to be
  // 1000, so the list grows to 5 entries for 5 pages.
  EXPECT_EQ(part.GetPageTime(3), 1000);
  EXPECT_EQ(part.PageTimes->size(), 5u);
  EXPECT_EQ(part.GetPageTime(1), 700);
  EXPECT_EQ(part.GetPageTime(9), part.DefaultPageTime);

  part.AnimMinWait = 500;
  part.AnimMaxWait = 500;
  EXPECT_EQ(part.GetRandomWait(), 500);
  part.AnimMinWait = 600;
  // A minimum above the maximum yields the minimum.
  EXPECT_EQ(part.GetRandomWait(), 600);
  part.AnimMaxWait = 700;
  for (int i = 0; i < 20; ++i) {
    const int wait = part.GetRandomWait();
    EXPECT_GE(wait, 600);
    EXPECT_LE(wait, 700);
  }
}

TEST(ObjPageState, StackingOrder) {
  TRecordingHub hub;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* parts[4];
  for (int i = 0; i < 4; ++i) parts[i] = new TObj(&root, "a", kKindText, 0);
  // 99 is beyond the last of four places, so the part goes on top at index 3; -5 later puts it at
  // the bottom, and the recorded change keeps the requested -5.
  parts[0]->SetZOrder(0, 99, nullptr);
  EXPECT_EQ(parts[0]->GetZOrder(0), 3);
  EXPECT_TRUE(parts[0]->IsTopmost());
  parts[0]->SetZOrder(-1, -5, nullptr);
  EXPECT_EQ(parts[0]->GetZOrder(0x8000), 0);
  EXPECT_EQ(hub.Changes.back(), "a:53:-5@0");
}

TEST(ObjPageState, NextPageAndGoToPageOf) {
  TThreePages t;
  EXPECT_EQ(t.parent.GetNextPage(), 1);
  t.parent.TargetPage = 0;
  t.parent.PagePos = 0.5;
  // With a target page of 0 and a fraction of 0.5, the next page is the target instead of page 1.
  EXPECT_EQ(t.parent.GetNextPage(), 0);
  TObj* other = new TObj(&t.parent, "o", kKindText, 0);
  t.parent.PagePos = 0;
  t.parent.TargetPage = -1;
  // The last state on page 0 belongs to other, the newest child; removing it leaves other only on
  // page 2.
  t.parent.Pages[0].States->pop_back();  // take it off page 0
  PlaceOn(other, 2, 0);
  t.parent.GoToPageOf(other);
  EXPECT_EQ(t.parent.CurPage, 2);
  EXPECT_TRUE(t.parent.ShowsAtPage(other, 2));
  EXPECT_FALSE(t.parent.ShowsAtPage(other, 0));
  EXPECT_TRUE(t.root.ContainsOnCurrentPage(other));
}
