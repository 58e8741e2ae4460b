// The pen and eraser stroke driven alone: samples in, pixels of the page
// drawing and the stroke's record of points out, with no main window and no
// pointer routing in between.

#include <cmath>
#include <vector>

#include "board/EngineFixture.h"
#include "support/FakeClock.h"

namespace {

constexpr std::int32_t kRed = 0xFF0000;

class StrokeGestureTest : public EngineTest {
 protected:
  StrokeGestureTest() {
    Attached(400, 300);
    const std::size_t slot = PenSlotIndex(ToolButtonCode::Pen0);
    dm.PenKind[slot] = 1;  // a plain pen
    dm.PenSize[slot] = 2;
    dm.PenColor[slot] = kRed;
    dm.PenOptions[slot] = 1;  // its width follows the pressure
  }
  // The stroke the engine's mode selects, driven along a row of samples.
  void Drive(ToolButtonCode tool, TPointerMode mode, double y, std::int32_t pressure) {
    dm.CurrentTool = tool;
    dm.PointerMode = mode;
    dm.Stroke.PressureSign = 1;
    const auto at = [&](double x, std::int32_t buttons) {
      TPenSample s = TPenSample::Now(x, y, buttons);
      s.Pressure = pressure;
      s.Device = TPenDevice::Pen;
      return s;
    };
    dm.Stroke.Press(at(100.5, 1));
    for (double x = 104.5; x <= 300.5; x += 4) {
      clock.Advance(5);
      dm.Stroke.Move(at(x, 1));
    }
    clock.Advance(100);
    dm.Stroke.Release(at(300.5, 0));
  }
  // Inked pixels of a column of the drawing.
  int InkedRows(std::int32_t x) const {
    int n = 0;
    for (std::int32_t y = 0; y < dm.DrawHeight; ++y) n += dm.DrawBuffer[std::int64_t{y} * dm.DrawWidth + x] >= 64;
    return n;
  }

  TFakeClock clock;
};

TEST_F(StrokeGestureTest, APenStrokeOfSamplesInksItsPathAndRecordsItsPoints) {
  Drive(ToolButtonCode::Pen0, TPointerMode::Pen0, 150.5, 4096);
  EXPECT_GT(InkedRows(200), 0);
  EXPECT_EQ(InkedRows(200), InkedRows(250)) << "one width along the stroke";
  EXPECT_EQ(InkedRows(50), 0);
  EXPECT_EQ(InkedRows(350), 0);
  const std::uint8_t ink = TTmExeDM::LayerCode(kRed);
  EXPECT_EQ(dm.DrawBuffer[std::int64_t{150} * dm.DrawWidth + 200], ink);
  // One point a move, in tenths of plane pixels, with the fractions kept.
  const std::vector<std::int32_t>& points = dm.Stroke.StrokePoints;
  ASSERT_EQ(points.size(), 2u * 50);
  EXPECT_EQ(points[0], 1045);
  EXPECT_EQ(points[1], 1505);
  EXPECT_EQ(points[points.size() - 2], 3005);
}

TEST_F(StrokeGestureTest, ThePressureOfTheSamplesSetsThePensWidth) {
  Drive(ToolButtonCode::Pen0, TPointerMode::Pen0, 100.5, 1024);
  const int light = InkedRows(200);
  Drive(ToolButtonCode::Pen0, TPointerMode::Pen0, 200.5, 4096);
  const int firm = InkedRows(200) - light;
  EXPECT_GT(light, 0);
  EXPECT_GT(firm, 2 * light);
}

TEST_F(StrokeGestureTest, TheEraserTakesTheInkOffAndRecordsNoPoints) {
  Drive(ToolButtonCode::Pen0, TPointerMode::Pen0, 150.5, 4096);
  ASSERT_GT(InkedRows(200), 0);
  Drive(ToolButtonCode::Eraser, TPointerMode::Eraser, 150.5, -1);
  EXPECT_EQ(InkedRows(200), 0);
  EXPECT_EQ(dm.Stroke.StrokePoints.size(), 2u * 50) << "the eraser adds no points of its own";
}

}  // namespace
