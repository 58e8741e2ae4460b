// The figure pen's gesture driven alone: samples in, the figure part with
// its points and its placement on the page out, with no main window and no
// pointer routing in between.

#include <algorithm>
#include <vector>

#include "board/EngineFixture.h"
#include "parts/DrawObjData.h"
#include "parts/PenObjData.h"
#include "support/FakeClock.h"

namespace {

constexpr std::int32_t kBlue = 0x0000FF;

class FigureGestureTest : public EngineTest {
 protected:
  FigureGestureTest() {
    board = Attached(400, 300);
    dm.CurrentTool = ToolButtonCode::Pen0;
    dm.PenKind[PenSlotIndex(ToolButtonCode::Pen0)] = 6;  // the figure pen
    dm.PenColor[PenSlotIndex(ToolButtonCode::Pen0)] = kBlue;
    dm.PointerMode = TPointerMode::Pen0;
  }
  // The shape is the pen size halved: 0 a line, 1 a rectangle, 2 an
  // ellipse, 3 a polygon.
  void Size(int size) { dm.PenSize[PenSlotIndex(ToolButtonCode::Pen0)] = size; }
  // A press at the first point, moves through the others, the release at
  // the last after holdMs; the press state is the engine's, as the pointer
  // routing keeps it.
  void Drag(const std::vector<std::pair<double, double>>& points, int holdMs) {
    const auto [x0, y0] = points.front();
    dm.PressPoint = {x0, y0};
    dm.PressTime = static_cast<int>(clock.Now());
    dm.PressState = 1;
    dm.Moved = false;
    dm.Figure.Press(TPenSample::Now(x0, y0, 1));
    for (const auto& [x, y] : points) {
      clock.Advance(5);
      dm.Figure.Move(TPenSample::Now(x, y, 1));
    }
    clock.Advance(holdMs);
    dm.Figure.Release(TPenSample::Now(points.back().first, points.back().second, 0));
    dm.PressState = 0;
  }
  static std::pair<double, double> Extent(const TDrawObjData& data) {
    auto [minX, maxX] = std::minmax_element(data.Points.begin(), data.Points.end(),
                                            [](const TFigurePoint& a, const TFigurePoint& b) { return a.X < b.X; });
    auto [minY, maxY] = std::minmax_element(data.Points.begin(), data.Points.end(),
                                            [](const TFigurePoint& a, const TFigurePoint& b) { return a.Y < b.Y; });
    return {maxX->X - minX->X, maxY->Y - minY->Y};
  }

  TFakeClock clock;
  TObj* board = nullptr;
};

TEST_F(FigureGestureTest, ARectangleDragBecomesAFigurePartOnThePage) {
  Size(2);
  const std::size_t before = board->Children.size();
  Drag({{100.4, 100.6}, {140, 120}, {180.2, 150.7}}, 100);

  EXPECT_TRUE(dm.Figure.EndsRelease);
  EXPECT_FALSE(dm.Figure.FigureInProgress);
  EXPECT_EQ(dm.PointerMode, TPointerMode::None);
  ASSERT_EQ(board->Children.size(), before + 1);
  TObj* figure = board->Children.back();
  ASSERT_EQ(figure->Kind, kKindFigure);
  auto* data = figure->GetTypeData<TDrawObjData>();
  ASSERT_NE(data, nullptr);
  // Corners on whole board units: from the press (100, 101) to (180, 151).
  ASSERT_EQ(data->Points.size(), 5u);
  const auto [w, h] = Extent(*data);
  EXPECT_DOUBLE_EQ(w, 80);
  EXPECT_DOUBLE_EQ(h, 50);
  EXPECT_EQ(data->FindPen()->GetTypeData<TPenObjData>()->Color, 0xFF0000FFu);
  EXPECT_FALSE(Stream(board, figure->GetPath() + "!0").empty()) << "the finished figure is saved";
}

TEST_F(FigureGestureTest, AnEllipseIsCentredBetweenPressAndPointerAndItsPageKeepsThePlacement) {
  Size(4);
  Drag({{100, 100}, {150, 120}, {200, 140}}, 100);

  ASSERT_FALSE(board->Children.empty());
  TObj* figure = board->Children.back();
  ASSERT_EQ(figure->Kind, kKindFigure);
  // Board units have y upwards: the window's y = 120 is -120.
  EXPECT_DOUBLE_EQ(figure->X, 150);
  EXPECT_DOUBLE_EQ(figure->Y, -120);
  EXPECT_DOUBLE_EQ(figure->ScaleX, 1);
  EXPECT_DOUBLE_EQ(figure->ScaleY, 0.4);
  const TObjPageState* state = figure->GetPageState(board->CurPage);
  ASSERT_NE(state, nullptr);
  EXPECT_DOUBLE_EQ(state->X, figure->X);
  EXPECT_DOUBLE_EQ(state->Y, figure->Y);
  EXPECT_DOUBLE_EQ(state->ScaleY, 0.4);
}

// The pen's width and the tools' opacity stand in their states on the
// figure's page too: a turn of the figure away and back takes them from there.
TEST_F(FigureGestureTest, ATurnOfTheFigureAwayAndBackKeepsItsToolsWidthAndOpacity) {
  struct Case {
    const char* what;
    int penKind, size;
    double width;
    int alpha;
    bool paint;
  };
  const Case cases[] = {
      {"figure pen", 6, 2, 0.09375, 255, false},
      {"translucent bucket", 7, 3, 0.21875, 170, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dm.PenKind[PenSlotIndex(ToolButtonCode::Pen0)] = static_cast<std::uint8_t>(c.penKind);
    dm.PointerMode = TPointerMode::Pen0;
    Size(c.size);
    const std::size_t before = board->Children.size();
    Drag({{100, 100}, {140, 120}, {180, 150}}, 100);
    ASSERT_EQ(board->Children.size(), before + 1);
    TObj* figure = board->Children.back();
    auto* data = figure->GetTypeData<TDrawObjData>();
    ASSERT_TRUE(data && data->FindPen());
    figure->InsertPage(1, "", -1);
    figure->SetPagePosition(1);
    figure->SetPagePosition(0);
    TObj* pen = data->FindPen();
    EXPECT_DOUBLE_EQ(pen->ScaleX, c.width);
    EXPECT_DOUBLE_EQ(pen->ScaleY, c.width);
    EXPECT_EQ(pen->Alpha, c.alpha);
    TObj* paint = data->FindPaint();
    ASSERT_EQ(paint != nullptr, c.paint);
    if (paint) {
      EXPECT_EQ(paint->Alpha, c.alpha);
    }
  }
}

TEST_F(FigureGestureTest, AQuickClickLeavesNoFigure) {
  Size(2);
  const std::size_t before = board->Children.size();
  Drag({{100, 100}}, 100);
  EXPECT_FALSE(dm.Figure.EndsRelease);
  EXPECT_FALSE(dm.Figure.FigureInProgress);
  EXPECT_EQ(board->Children.size(), before);
}

TEST_F(FigureGestureTest, APolygonSnapsToTheGridAndWaitsForItsNextPoint) {
  Size(6);
  dm.GridStyles[0].Spacing = 20;
  Drag({{107, 93}}, 100);
  EXPECT_FALSE(dm.Figure.EndsRelease);
  ASSERT_TRUE(dm.Figure.FigureInProgress);
  TObj* figure = dm.Figure.FigureInProgress.Get();
  EXPECT_DOUBLE_EQ(figure->X, 100);
  EXPECT_DOUBLE_EQ(figure->Y, -100);
  EXPECT_EQ(dm.Figure.FigurePointIndex, 1);

  // A secondary press takes the last point back, then the figure itself.
  figure->GetTypeData<TDrawObjData>()->SetPoint(1, TPointFlag::Line, 20, 0);
  dm.Figure.TakeBackPoint();
  EXPECT_EQ(figure->GetTypeData<TDrawObjData>()->Points.size(), 1u);
  EXPECT_EQ(dm.Figure.FigurePointIndex, 0);
  const std::size_t before = board->Children.size();
  dm.Figure.TakeBackPoint();
  EXPECT_FALSE(dm.Figure.FigureInProgress);
  EXPECT_EQ(board->Children.size(), before - 1);
}

}  // namespace
