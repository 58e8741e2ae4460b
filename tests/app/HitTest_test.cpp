/*
 * Tests how the pointer finds parts: by box, by painted pixels, by the selection's handle zones,
 * and through the editor's click, tap, drag and right-click handling. The fixture swaps in
 * PaintBox as the part painter, so what each part paints is set by the global HalfParts map that
 * Part() fills; the previous painter is restored afterwards. Hit() drains pending work before
 * calling HitTestParts and leaves the hit zone in zone. Points given to Part() and Hit() are board
 * points with y running downward.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "app/InputFixture.h"
#include "app/PartHitTests.h"
#include "app/PointerRouting.h"
#include "board/EngineFigureHost.h"
#include "model/PartPainter.h"
#include "parts/table/TableObjData.h"

namespace {

// Parts paint their box opaque, or only its left half.
std::map<const TObj*, bool> HalfParts;

// A part absent from HalfParts paints nothing. Otherwise each pixel of rect, clipped to the
// target's bounds, is mapped at its centre through the inverse transform into part-local
// coordinates centred on the part. Pixels within half the width and height are filled; for a half
// part, only those with local x at or below 0 are filled.
void PaintBox(TObj& part, TImg& target, const TRect& rect, const TPartTransform& m, int) {
  const auto found = HalfParts.find(&part);
  if (found == HalfParts.end()) return;
  for (int y = std::max(rect.top, target.Bounds.top); y < std::min(rect.bottom, target.Bounds.bottom); ++y)
    for (int x = std::max(rect.left, target.Bounds.left); x < std::min(rect.right, target.Bounds.right); ++x) {
      const double lx = m.ia * (x + 0.5) + m.ib * (y + 0.5) + m.ic;
      const double ly = m.id * (x + 0.5) + m.ie * (y + 0.5) + m.if_;
      if (std::abs(lx) > part.Width / 2.0 || std::abs(ly) > part.Height / 2.0) continue;
      if (found->second && lx > 0) continue;
      // The row offset is widened to 64 bits before it is multiplied by the width.
      target.Pixels[std::int64_t{y - target.Bounds.top} * target.Width + (x - target.Bounds.left)] = 0xFF00FF00u;
    }
}

class HitTest : public InputTest {
 protected:
  // The painter is global, so the previous one is kept for the destructor. HalfParts is cleared
  // there because it is a global keyed by part pointers.
  HitTest() { previous = SetPartPainter(PaintBox); }
  ~HitTest() override {
    SetPartPainter(previous);
    HalfParts.clear();
  }
  // A part of w x h centred on the board point (x, y), y downward.
  TObj* Part(double x, double y, int w, int h, bool half = false, int mouseModes = 1) {
    // The name takes the map's size, so parts made one after another get distinct names.
    TObj* part = new TObj(main.ShownBoard(), "part" + std::to_string(HalfParts.size()), kKindExe, 0);
    part->X = x;
    // The helper's y runs downward while the part's Y runs upward.
    part->Y = -y;
    part->Width = w;
    part->Height = h;
    part->MouseModes = static_cast<std::uint8_t>(mouseModes);
    HalfParts[part] = half;
    return part;
  }
  TObj* Hit(double x, double y) {
    // Pending work is processed first so newly made or changed parts are seen by the hit test.
    main.ProcessPending();
    return main.HitTests().HitTestParts(x, y, zone);
  }

  // A part at the board's centre (client 200, 150) with a second page,
  // taking no mouse until a test says so.
  TObj* TwoPagePart() {
    TObj* part = Part(0, 0, 60, 40, false, 0);
    // A second page lets a click action show up as a change of PagePos.
    part->InsertPage(1, "", -1);
    return part;
  }
  // The pointer comes to rest at a client point with no button down.
  void Hover(std::int32_t x, std::int32_t y) {
    main.ProcessPending();
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, x, y);
  }

  // HitTestParts writes the zone of the last hit here, None when nothing is hit.
  THitZone zone = THitZone::None;
  TPartPainter previous = nullptr;
};

TEST_F(HitTest, TheTopmostPartUnderThePointIsHitInsideIt) {
  TObj* below = Part(0, 0, 100, 100);
  TObj* above = Part(30, 0, 100, 100);
  // At x 40 both boxes hold the point (below spans -50..50, above -20..80), and the later, topmost
  // part wins. At -45 only below holds it.
  EXPECT_EQ(Hit(40, 0), above);
  EXPECT_EQ(zone, THitZone::Body);
  EXPECT_EQ(Hit(-45, 0), below);
  EXPECT_EQ(Hit(150, 0), nullptr);
  EXPECT_EQ(zone, THitZone::None);
}

// A figure drawn on the board finds the part under each of its ends through
// the board engine: window pixels, to which the board's origin is added.
TEST_F(HitTest, AFigureEndFindsThePartUnderItThroughTheEngine) {
  // Window x kWidth / 2 + 40 lands at board x 40, inside the part's span of -20..80; + 150 lies
  // past it.
  TObj* part = Part(30, 0, 100, 100);
  main.ProcessPending();
  TEngineFigureHost figures;
  EXPECT_EQ(figures.BoardWidth(), dm.BoardWidth);
  EXPECT_EQ(figures.BoardHeight(), dm.BoardHeight);
  EXPECT_EQ(figures.ZoomRect(), dm.ViewRect);
  EXPECT_EQ(figures.PartAt(kWidth / 2 + 40, kHeight / 2), part);
  EXPECT_EQ(figures.PartAt(kWidth / 2 + 150, kHeight / 2), nullptr);
}

TEST_F(HitTest, ATransparentPixelOfAClickablePartLetsAnOpaquePartBelowWin) {
  TObj* below = Part(0, 0, 100, 100);
  TObj* half = Part(0, 0, 100, 100, true);
  // The half part is opaque at local -30 only. At 30 its pixels are clear, so the opaque part
  // below takes the point.
  EXPECT_EQ(Hit(-30, 0), half);
  EXPECT_EQ(Hit(30, 0), below) << "the upper part is transparent there";
  // Nothing opaque under the point: the topmost box that holds it.
  HalfParts[below] = true;
  EXPECT_EQ(Hit(30, 0), half);
}

TEST_F(HitTest, AnOpaquePixelEightPixelsAwayStillHits) {
  TObj* below = Part(0, 0, 200, 200);
  TObj* half = Part(0, 0, 100, 100, true);
  // The opaque half ends at local x 0; pixel centres at -0.5 and less.
  EXPECT_EQ(Hit(7, 0), half);
  EXPECT_EQ(Hit(9, 0), below);
}

TEST_F(HitTest, PartsThatTakeNoPointerAreHitByTheirBoxOnly) {
  TObj* below = Part(0, 0, 100, 100);
  // This part takes no pointer and has no mouse flags.
  TObj* still = Part(0, 0, 100, 100, true, 0);
  still->MouseFlags = 0;
  EXPECT_EQ(Hit(30, 0), below) << "the clickable part below is opaque there";
  // Once removed from the map, below paints nothing, and still is hit by its box although its
  // right half is clear.
  HalfParts.erase(below);
  EXPECT_EQ(Hit(30, 0), still);
}

TEST_F(HitTest, TheSelectedPartIsHitWithin24PixelsWithItsHandleZones) {
  TObj* part = Part(0, 0, 100, 60);
  sim.SelectPart(part);
  using Zone = THitZone;
  struct Case {
    double x, y;
    Zone zone;
  };
  // The part spans x -50..50 and y -30..30. Points 20 and 15 pixels past these edges give the side
  // and corner zones.
  const Case cases[] = {{0, 0, Zone::Body},          {-70, 0, Zone::Left},        {70, 0, Zone::Right},
                        {0, -45, Zone::Top},         {0, 45, Zone::Bottom},       {-70, -45, Zone::TopLeft},
                        {70, -45, Zone::TopRight},   {-70, 45, Zone::BottomLeft}, {70, 45, Zone::BottomRight}};
  for (const Case& c : cases) {
    EXPECT_EQ(Hit(c.x, c.y), part) << c.x << "," << c.y;
    EXPECT_EQ(zone, c.zone) << c.x << "," << c.y;
  }
  // x 76 is 26 pixels past the right edge at 50, beyond the 24-pixel reach.
  EXPECT_EQ(Hit(76, 0), nullptr) << "beyond 24 pixels";
}

TEST_F(HitTest, PartsOtherThanTheSelectionHaveZone1WhileTheBoardRuns) {
  Part(0, 0, 100, 60);
  // x -48 is 2 pixels inside the left edge.
  EXPECT_NE(Hit(-48, 0), nullptr);
  EXPECT_EQ(zone, THitZone::Body);
}

TEST_F(HitTest, AZoomedViewHitsNothingOutsideTheClientArea) {
  // The part covers every point tried, so any miss comes from the client-area bound alone.
  Part(0, 0, 1000, 1000);
  EXPECT_NE(Hit(199, 0), nullptr);
  dm.ViewRect = {100, 75, 300, 225};
  EXPECT_NE(Hit(199, 0), nullptr);
  EXPECT_EQ(Hit(200, 0), nullptr);
  EXPECT_EQ(Hit(0, -150), nullptr);
}

TEST_F(HitTest, TheOtherHitTests) {
  TObj* base = Part(0, 0, 200, 200);
  TObj* child = new TObj(base, "child", kKindText, 0);
  child->Width = child->Height = 40;
  HalfParts[child] = false;
  TObj* top = Part(50, 0, 40, 40);
  // This part has no opacity, so HitTestVisibleParts passes over it to base.
  top->Alpha = 0;
  main.ProcessPending();
  EXPECT_EQ(main.HitTests().HitTestVisibleParts(50, 0, false), base) << "a part with no opacity is passed";
  EXPECT_EQ(main.HitTests().HitTestVisibleParts(0, 0, true), child);
  EXPECT_EQ(main.HitTests().HitTestVisibleParts(80, 80, true), nullptr);

  sim.SelectPart(base);
  main.ProcessPending();
  EXPECT_EQ(main.HitTests().HitTestBelowPart(0, 0), child);
  // Client x 310 is 10 pixels past base's right edge at client 200 + 100 and counts as on it; 330,
  // 30 pixels past, does not.
  EXPECT_TRUE(main.HitTests().IsPointOnSelectedPart(200 + 110, 150));
  EXPECT_FALSE(main.HitTests().IsPointOnSelectedPart(200 + 130, 150));

  TObj* drop = Part(-60, 0, 40, 40);
  // With this mode, drop is found at (-60, 0), while at (60, 0) no target is found.
  drop->MouseModes = 0x70;
  main.ProcessPending();
  EXPECT_EQ(main.HitTests().FindDropTargetPart(top, -60, 0), drop);
  EXPECT_EQ(main.HitTests().FindDropTargetPart(top, 60, 0), nullptr);
}

TEST_F(HitTest, ATableTakingInputCatchesThePointerOnItsInputItemsOnly) {
  TObj* table = new TObj(main.ShownBoard(), "table", kKindTable, 0);
  table->Width = 200, table->Height = 100;
  HalfParts[table] = false;
  TTableObjData& data = *table->GetTypeData<TTableObjData>();
  data.DispItems.resize(2);
  data.DispItems[0].inputenablemode = 0;
  data.DispItems[1].xdispepos = 50;  // the left half takes input
  // The point lies in item 1, so the table catches it as a cell and records item 1. At x 50,
  // outside every input item, nothing is hit, not even the table's box.
  EXPECT_EQ(Hit(-50, 0), table);
  EXPECT_EQ(zone, THitZone::TableCell);
  EXPECT_EQ(data.InputItem, 1);
  EXPECT_EQ(Hit(50, 0), nullptr);
  // Its top half only: the board's y runs down, as the table's does.
  data.DispItems[1].ydispepos = 50;
  EXPECT_EQ(Hit(-50, -25), table);
  EXPECT_EQ(zone, THitZone::TableCell);
  EXPECT_EQ(Hit(-50, 25), nullptr);
  // Without input the table is hit as any part.
  data.DispItems[1].inputenablemode = 0;
  EXPECT_EQ(Hit(50, 0), table);
  EXPECT_EQ(zone, THitZone::Body);
}

TEST_F(HitTest, PointsThatAreNotNumbersHitNothing) {
  Part(0, 0, 100, 100);
  // NaN, infinite and far-out values hit no part.
  EXPECT_EQ(Hit(std::nan(""), 0), nullptr);
  EXPECT_EQ(Hit(0, INFINITY), nullptr);
  EXPECT_EQ(Hit(1e300, -1e300), nullptr);
}

TEST_F(HitTest, AQuickClickOnAPartInTheEditorRunsItsClickAction) {
  struct TCase {
    ToolButtonCode tool;
    int heldMs;
    double page;
  };
  // A press held 751 ms is no click, so the page stays; the pens and the eraser still pass a quick
  // click to the part.
  const TCase cases[] = {{ToolButtonCode::Arrow, 100, 1},
                         {ToolButtonCode::Arrow, 751, 0},
                         {ToolButtonCode::Pen0, 100, 1},
                         {ToolButtonCode::Eraser, 100, 1}};
  TObj* part = TwoPagePart();
  part->MouseModes = 1;  // a click turns to the next page
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.tool) << ", " << c.heldMs << " ms");
    Choose(c.tool);
    // The page is put back before each case.
    part->SetPagePositionFrom(nullptr, -1, 0);
    // The pointer first rests on the part, one pixel from the press point.
    Hover(201, 150);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
    clock.Advance(c.heldMs);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
    EXPECT_EQ(part->PagePos, c.page);
    EXPECT_EQ(Inked(), 0) << "the press was the part's, not a stroke";
    EXPECT_EQ(sim.SelectedPart, nullptr);
  }
}

TEST_F(HitTest, AnArrowTapSelectsThePartUnderItWhenNothingIsSelected) {
  struct TCase {
    ToolButtonCode tool;
    int heldMs;
    bool selects;
  };
  // 750 ms still counts as a tap and 751 ms does not; a pen tap selects nothing.
  const TCase cases[] = {{ToolButtonCode::Arrow, 100, true},
                         {ToolButtonCode::Arrow, 750, true},
                         {ToolButtonCode::Arrow, 751, false},
                         {ToolButtonCode::Pen0, 100, false}};
  TObj* part = TwoPagePart();
  part->MouseFlags = 4;  // movable, as the parts the board makes
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.tool) << ", " << c.heldMs << " ms");
    sim.SelectPart(nullptr);
    // Each case starts with no selection and no quick buttons.
    dm.HideQuickButtons();
    Choose(c.tool);
    Hover(201, 150);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
    clock.Advance(c.heldMs);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 200, 150);
    EXPECT_EQ(sim.SelectedPart, c.selects ? part : nullptr);
    EXPECT_DOUBLE_EQ(part->X, 0) << "a tap moves nothing";
    if (c.selects) {
      EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Part) << "the part's own quick buttons open";
    }
  }
  // A tap beside the part drops the selection again.
  dm.HideQuickButtons();
  sim.SelectPart(part);
  Choose(ToolButtonCode::Arrow);
  // Client (380, 280) lies off the part, which spans client 170..230 by 130..170.
  Hover(380, 280);
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 380, 280);
  clock.Advance(100);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 380, 280);
  EXPECT_EQ(sim.SelectedPart, nullptr);
}

TEST_F(HitTest, TheArrowDragsADraggablePartInTheEditor) {
  TObj* part = TwoPagePart();
  part->MouseFlags = 1;  // moves
  Choose(ToolButtonCode::Arrow);
  Hover(201, 150);
  // An 80-pixel drag to the right moves X by about 80.
  MouseDrag(Line(200, 150, 280, 150));
  EXPECT_NEAR(part->X, 80, 1);
  EXPECT_EQ(part->PagePos, 0) << "a drag is no click";
}

TEST_F(HitTest, ARightClickOnAPartSelectsThePartWithEveryTool) {
  TObj* part = TwoPagePart();
  part->MouseModes = 1;
  // Both the arrow and a pen select the part on a right click.
  for (const ToolButtonCode tool : {ToolButtonCode::Arrow, ToolButtonCode::Pen0}) {
    SCOPED_TRACE(static_cast<int>(tool));
    sim.SelectPart(nullptr);
    Choose(tool);
    Hover(201, 150);
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Right, 0, 200, 150);
    clock.Advance(100);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Right, 0, 200, 150);
    EXPECT_EQ(sim.SelectedPart, part);
    EXPECT_EQ(part->PagePos, 0) << "a right click runs no click action";
  }
}

}  // namespace
