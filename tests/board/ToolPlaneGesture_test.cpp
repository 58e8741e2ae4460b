// The magnifier's, the scissors' and the thin bucket's strokes driven alone:
// samples in, the pixels of the tool plane they draw into and the geometry
// their release finds out, with no engine and no pointer routing in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "board/GestureFaces.h"
#include "board/gestures/PenSettings.h"
#include "board/gestures/StrokeGesture.h"
#include "board/gestures/ToolPlaneGesture.h"
#include "support/FakeClock.h"

namespace {

TPenSettings Tool(ToolButtonCode code) {
  TPenSettings tool;
  tool.Tool = code;
  return tool;
}

class ToolPlaneGestureTest : public ::testing::Test {
 protected:
  // A press at the first point and moves through the others; the press
  // record keeps what the pointer touched, as the routing does.
  void Drag(const TPenSettings& tool, const std::vector<TPointD>& points) { Drag(tool, points, layer); }
  void Drag(const TPenSettings& tool, const std::vector<TPointD>& points, TTestLayer& into) {
    const TPointD first = points.front();
    press.Point = first;
    press.Held = 1;
    press.Touched = {static_cast<std::int32_t>(first.x), static_cast<std::int32_t>(first.y),
                     static_cast<std::int32_t>(first.x), static_cast<std::int32_t>(first.y)};
    gesture.Press(TPenSample::Now(first.x, first.y, 1), tool, false, into, sink, press, brush);
    for (const TPointD& p : points) {
      clock.Advance(5);
      pans.push_back(gesture.Move(TPenSample::Now(p.x, p.y, 1)));
      const auto x = static_cast<std::int32_t>(p.x), y = static_cast<std::int32_t>(p.y);
      press.Touched = {std::min(press.Touched.left, x), std::min(press.Touched.top, y),
                       std::max(press.Touched.right, x), std::max(press.Touched.bottom, y)};
    }
  }
  TToolPlaneStroke Release(const TPointD& at) {
    press.Held = 0;
    return gesture.Release(TPenSample::Now(at.x, at.y, 0));
  }
  // A circle of radius r around (cx, cy), from its rightmost point round
  // and back to it.
  static std::vector<TPointD> Loop(double cx, double cy, double r) {
    std::vector<TPointD> points;
    for (int step = 0; step <= 72; ++step) {
      const double a = step * std::numbers::pi / 36;
      points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
  }
  static std::vector<TPointD> Line(TPointD from, TPointD to) {
    std::vector<TPointD> points;
    for (int s = 0; s <= 50; ++s) points.push_back({from.x + (to.x - from.x) * s / 50, from.y + (to.y - from.y) * s / 50});
    return points;
  }

  TFakeClock clock;
  TTestLayer layer{400, 300};
  TTestSink sink;
  TTestPress press;
  TStrokeGesture brush;
  TToolPlaneGesture gesture;
  std::vector<std::optional<TRect>> pans;
};

TEST_F(ToolPlaneGestureTest, AScissorsLoopIsDrawnIntoTheToolPlaneAndFoundClosed) {
  Drag(Tool(ToolButtonCode::Scissors), Loop(200, 150, 60));
  // The stroke lies in the tool plane, round the circle; the page's drawing
  // stays as it was.
  EXPECT_GE(layer.ToolAt(260, 150), 192);
  EXPECT_GE(layer.ToolAt(200, 90), 192);
  EXPECT_GE(layer.ToolAt(140, 150), 192);
  EXPECT_EQ(layer.ToolAt(200, 150), 0);
  EXPECT_EQ(layer.InkedRows(200), 0);
  const TToolPlaneStroke stroke = Release({260, 150});
  EXPECT_TRUE(stroke.Closed);
  EXPECT_FALSE(stroke.Straight);
}

TEST_F(ToolPlaneGestureTest, TheReleaseTellsLinesFromCurvesAndLoops) {
  struct Case {
    const char* what;
    std::vector<TPointD> points;
    bool closed, straight;
  };
  std::vector<TPointD> bent = Line({100, 100}, {200, 100});
  const std::vector<TPointD> down = Line({200, 100}, {200, 250});
  bent.insert(bent.end(), down.begin(), down.end());
  const Case cases[] = {
      {"a straight line", Line({100, 100}, {300, 120}), false, true},
      {"a line bent at a right angle", bent, false, false},
      {"a loop", Loop(200, 150, 60), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestLayer fresh(400, 300);
    Drag(Tool(ToolButtonCode::Scissors), c.points, fresh);
    const TToolPlaneStroke stroke = Release(c.points.back());
    EXPECT_EQ(stroke.Closed, c.closed);
    EXPECT_EQ(stroke.Straight, c.straight);
  }
}

// While zoomed the magnifier draws no box: a drag pans the view, by the
// board pixels the pointer went, never past the board's edge.
TEST_F(ToolPlaneGestureTest, AZoomedMagnifierPansTheViewInsteadOfDrawing) {
  layer.View = {100, 100, 300, 250};
  Drag(Tool(ToolButtonCode::Magnifier), Line({200, 150}, {160, 130}));
  EXPECT_EQ(layer.ToolAt(180, 140), 0);
  ASSERT_TRUE(pans.back());
  // 40 window pixels left and 20 up are 20 and 10 board pixels.
  EXPECT_EQ(*pans.back(), (TRect{120, 110, 320, 260}));
  EXPECT_FALSE(pans.front()) << "no pan before the pointer moves";
  Drag(Tool(ToolButtonCode::Magnifier), Line({200, 150}, {-400, -300}));
  EXPECT_EQ(*pans.back(), (TRect{200, 150, 400, 300}));
}

}  // namespace
