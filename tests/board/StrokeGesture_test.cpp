// The pen and eraser stroke driven alone: samples in, the pixels of the
// layer it is handed, the areas it reports and its points out, with no
// engine and no pointer routing in between.

#include <gtest/gtest.h>

#include <vector>

#include "board/GestureFaces.h"
#include "board/LayerPixel.h"
#include "board/gestures/PenSettings.h"
#include "board/gestures/StrokeGesture.h"
#include "support/FakeClock.h"

namespace {

constexpr std::int32_t kRed = 0xFF0000;

TPenSettings Pen(TPenKind kind, double width, std::int32_t options = 0, std::int32_t size = 2) {
  TPenSettings pen;
  pen.Tool = ToolButtonCode::Pen0;
  pen.Kind = kind;
  pen.Size = size;
  pen.Color = kRed;
  pen.Options = options;
  pen.Width = width;
  pen.EraserWidth = 8;
  return pen;
}

TPenSettings Eraser(double width) {
  TPenSettings eraser;
  eraser.Width = eraser.EraserWidth = width;
  return eraser;
}

class StrokeGestureTest : public ::testing::Test {
 protected:
  TPenSample At(double x, double y, std::int32_t buttons, std::int32_t pressure = -1) const {
    TPenSample s = TPenSample::Now(x, y, buttons);
    s.Pressure = pressure;
    s.Device = pressure < 0 ? TPenDevice::Mouse : TPenDevice::Pen;
    return s;
  }
  // A press, moves through the points 5 ms apart, and the release.
  TStrokeResult Drive(const TPenSettings& pen, bool erase, const std::vector<TPointD>& points,
                      std::int32_t pressure = -1) {
    stroke.Press(At(points.front().x, points.front().y, 1, pressure), pen, erase, layer, sink);
    for (const TPointD& p : points) {
      clock.Advance(5);
      restarts += stroke.Move(At(p.x, p.y, 1, pressure)) ? 1 : 0;
    }
    return stroke.Release();
  }
  // A row of points 4 pixels apart.
  static std::vector<TPointD> Row(double from, double to, double y) {
    std::vector<TPointD> points;
    for (double x = from; x <= to; x += 4) points.push_back({x, y});
    return points;
  }

  TFakeClock clock;
  TTestLayer layer{400, 300};
  TTestSink sink;
  TStrokeGesture stroke;
  int restarts = 0;
};

TEST_F(StrokeGestureTest, APenStrokeInksItsPathReportsItAndKeepsItsPoints) {
  const TStrokeResult result = Drive(Pen(TPenKind::Pen, 3), false, Row(100.5, 300.5, 150.5));
  EXPECT_EQ(layer.At(200, 150), LayerInk(kRed));
  EXPECT_GT(layer.InkedRows(200), 0);
  EXPECT_EQ(layer.InkedRows(200), layer.InkedRows(250)) << "one width along the stroke";
  EXPECT_EQ(layer.InkedRows(50), 0);
  EXPECT_EQ(layer.InkedRows(350), 0);
  EXPECT_TRUE(layer.ChangedAt(200, 150));
  EXPECT_FALSE(layer.ChangedAt(200, 100));
  // What it wrote is what it reports: to the snapshot, the window and the
  // change hub alike.
  for (const TRect& area : {sink.Written, sink.Repainted, sink.Changed}) {
    EXPECT_LE(area.left, 100);
    EXPECT_GE(area.right, 301);
    EXPECT_LE(area.top, 146);
    EXPECT_GE(area.bottom, 155);
    EXPECT_GT(area.top, 130);
  }
  // One point a sample, in tenths of plane pixels, with the fractions kept.
  ASSERT_EQ(result.Points.size(), 2u * 51);
  EXPECT_EQ(result.Points[0], 1005);
  EXPECT_EQ(result.Points[1], 1505);
  EXPECT_EQ(result.Points[result.Points.size() - 2], 3005);
  EXPECT_EQ(restarts, 0);
}

TEST_F(StrokeGestureTest, ThePressureOfTheSamplesSetsThePensWidthWhenThePenTakesIt) {
  Drive(Pen(TPenKind::Pen, 3, 1), false, Row(100.5, 300.5, 60.5), 1024);
  const int light = layer.InkedRows(200);
  ASSERT_GT(light, 0);
  Drive(Pen(TPenKind::Pen, 3, 1), false, Row(100.5, 300.5, 150.5), 4096);
  EXPECT_GT(layer.InkedRows(200) - light, 2 * light);
  // Without the option the pen keeps its width whatever the pressure.
  TTestLayer firm(400, 300), soft(400, 300);
  for (auto [target, pressure] : {std::pair{&firm, 4096}, std::pair{&soft, 512}}) {
    stroke.Press(At(100.5, 150.5, 1, pressure), Pen(TPenKind::Pen, 3), false, *target, sink);
    for (const TPointD& p : Row(100.5, 300.5, 150.5)) stroke.Move(At(p.x, p.y, 1, pressure));
  }
  EXPECT_GT(firm.InkedRows(200), 0);
  EXPECT_EQ(firm.InkedRows(200), soft.InkedRows(200));
}

TEST_F(StrokeGestureTest, TheEraserTakesTheInkOffAndKeepsNoPoints) {
  Drive(Pen(TPenKind::Pen, 3), false, Row(100.5, 300.5, 150.5));
  ASSERT_GT(layer.InkedRows(200), 0);
  const TStrokeResult result = Drive(Eraser(8), true, Row(100.5, 300.5, 150.5));
  EXPECT_EQ(layer.InkedRows(200), 0);
  EXPECT_TRUE(result.Points.empty());
}

// A marker darkens every pixel once a stroke, however often it passes.
TEST_F(StrokeGestureTest, AMarkerBlendsEachPixelOnceAndHandsOverWhatItBlended) {
  std::vector<TPointD> there = Row(100.5, 300.5, 150.5), back = Row(100.5, 300.5, 150.5);
  there.insert(there.end(), back.rbegin(), back.rend());
  const TStrokeResult result = Drive(Pen(TPenKind::Marker, 3), false, there);
  const std::uint8_t once = static_cast<std::uint8_t>((LayerInk(kRed) & 0x3F) | 0x40);
  EXPECT_EQ(layer.At(200, 150), once);
  EXPECT_EQ(result.Colour, once);
  ASSERT_FALSE(result.Blended.empty());
  EXPECT_EQ(result.Blended[150 * 400 + 200], 1);
  EXPECT_EQ(result.Blended[100 * 400 + 200], 0);
}

// A straight pen stamps a bar across the way it goes; when the way turns,
// what it stamped goes back to the snapshot and the stroke starts again
// from its press with the bar turned.
TEST_F(StrokeGestureTest, AStraightPenThatTurnsStartsAgainFromItsPress) {
  layer.TakeSnapshot();
  std::vector<TPointD> points = Row(100.5, 140.5, 100.5);
  for (double y = 104.5; y <= 200.5; y += 4) points.push_back({100.5, y});
  const TStrokeResult result = Drive(Pen(TPenKind::StraightLine, 5, 0, 3), false, points);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(layer.Reverts, 1);
  EXPECT_TRUE(result.ChiselHorizontal);
  // The horizontal bars went; the vertical ones run down from the press.
  EXPECT_EQ(layer.At(130, 100), 0);
  EXPECT_NE(layer.At(100, 150), 0);
  EXPECT_NE(layer.At(103, 150), 0);
  EXPECT_EQ(layer.At(100, 50), 0);
}

// The tool plane's strokes draw into the tool plane alone, and tell the
// change hub nothing: the page's drawing did not change.
TEST_F(StrokeGestureTest, AToolPlaneStrokeDrawsIntoTheToolPlaneOnly) {
  layer.StartToolPlane();
  TPenSettings scissors;
  scissors.Tool = ToolButtonCode::Scissors;
  stroke.PressToolPlane(At(100.5, 150.5, 1), scissors, false, layer, sink);
  for (const TPointD& p : Row(100.5, 300.5, 150.5)) stroke.Move(At(p.x, p.y, 1));
  EXPECT_GE(layer.ToolAt(200, 150), 192);
  EXPECT_EQ(layer.ToolAt(200, 160), 0);
  EXPECT_EQ(layer.InkedRows(200), 0);
  EXPECT_FALSE(sink.Repainted.IsEmpty());
  EXPECT_TRUE(sink.Changed.IsEmpty());
  EXPECT_TRUE(stroke.Release().Points.empty());
}

// While zoomed the window shows a part of the board: the stroke draws where
// the board lies under the pointer and repaints the window's pixels.
TEST_F(StrokeGestureTest, AZoomedStrokeDrawsOnTheBoardUnderThePointer) {
  layer.View = {100, 100, 300, 250};  // twice the size
  Drive(Pen(TPenKind::Pen, 2), false, Row(100.5, 300.5, 100.5));
  EXPECT_NE(layer.At(200, 150), 0);
  EXPECT_EQ(layer.At(200, 100), 0);
  EXPECT_EQ(layer.InkedRows(260), 0);
  EXPECT_LE(sink.Repainted.left, 100);
  EXPECT_GE(sink.Repainted.right, 300);
  EXPECT_LE(sink.Repainted.top, 96);
  EXPECT_GE(sink.Repainted.bottom, 104);
}

}  // namespace
