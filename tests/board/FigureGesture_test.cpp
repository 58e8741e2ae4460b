// The figure pen's gesture driven alone: samples in, the figure part on the
// board it is handed, drawn as the board shows it, with no engine and no
// pointer routing in between.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "board/GestureFaces.h"
#include "board/TestWindow.h"
#include "board/gestures/FigureGesture.h"
#include "board/gestures/PenSettings.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/DrawObjData.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"

namespace {

constexpr std::int32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

class FigureGestureTest : public ::testing::Test {
 protected:
  FigureGestureTest() {
    board->Width = 400;
    board->Height = 300;
    pen.Tool = ToolButtonCode::Pen0;
    pen.Kind = TPenKind::FigurePen;
    pen.Color = kBlue;
  }
  // The shape is the pen size halved: 0 a line, 1 a rectangle, 2 an
  // ellipse, 3 a polygon.
  void Size(int size) { pen.Size = size; }
  // A press at the first point, moves through the others, the release at
  // the last after holdMs; the press record holds what the routing would.
  TFigureRelease Drag(const std::vector<std::pair<double, double>>& points, int holdMs) {
    const auto [x0, y0] = points.front();
    press.Point = {x0, y0};
    press.Time = clock.Now();
    press.Held = 1;
    press.HasMoved = false;
    press.PressMode = TPointerMode::Pen0;
    figure.Press(TPenSample::Now(x0, y0, 1), pen, board.get(), press);
    for (const auto& [x, y] : points) {
      clock.Advance(5);
      figure.Move(TPenSample::Now(x, y, 1));
    }
    clock.Advance(holdMs);
    const TFigureRelease release = figure.Release(TPenSample::Now(points.back().first, points.back().second, 0));
    press.Held = 0;
    return release;
  }
  // The board as it shows: a window pixel at the same picture pixel.
  TImg Picture() const {
    TImg picture(TRect{-200, -150, 200, 150});
    picture.Fill(kWhite);
    board->DrawChildren(board.get(), picture, 1, 1);
    return picture;
  }
  static std::pair<double, double> Extent(const TDrawObjData& data) {
    auto [minX, maxX] = std::minmax_element(data.Points.begin(), data.Points.end(),
                                            [](const TFigurePoint& a, const TFigurePoint& b) { return a.X < b.X; });
    auto [minY, maxY] = std::minmax_element(data.Points.begin(), data.Points.end(),
                                            [](const TFigurePoint& a, const TFigurePoint& b) { return a.Y < b.Y; });
    return {maxX->X - minX->X, maxY->Y - minY->Y};
  }

  TFileM fileM{64};
  TTestWindow window;
  TTestEngineHost host{window};
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
  TFakeClock clock;
  TTestPress press;
  TPenSettings pen;
  TFigureGesture figure;
};

TEST_F(FigureGestureTest, ARectangleDragBecomesAFigurePartDrawnOnTheBoard) {
  Size(2);
  const TFigureRelease release = Drag({{20.4, 30.6}, {60, 50}, {100.2, 80.7}}, 100);

  EXPECT_TRUE(release.EndsRelease);
  EXPECT_FALSE(figure.InProgress());
  EXPECT_EQ(press.Mode(), TPointerMode::None) << "the press ends with the figure";
  ASSERT_EQ(board->Children.size(), 1u);
  TObj* part = board->Children.back();
  ASSERT_EQ(part->Kind, kKindFigure);
  auto* data = part->GetTypeData<TDrawObjData>();
  ASSERT_NE(data, nullptr);
  // Corners on whole board units: from the press (20, 31) to (100, 81).
  ASSERT_EQ(data->Points.size(), 5u);
  const auto [w, h] = Extent(*data);
  EXPECT_DOUBLE_EQ(w, 80);
  EXPECT_DOUBLE_EQ(h, 50);
  EXPECT_EQ(data->FindPen()->GetTypeData<TPenObjData>()->Color, 0xFF0000FFu);

  // Drawn: blue along the four sides, the inside and the outside left white.
  const TImg picture = Picture();
  const std::uint32_t blue = 0xFF0000FFu;
  EXPECT_EQ(GetImagePixel(picture, 60, 31), blue);
  EXPECT_EQ(GetImagePixel(picture, 60, 81), blue);
  EXPECT_EQ(GetImagePixel(picture, 20, 55), blue);
  EXPECT_EQ(GetImagePixel(picture, 100, 55), blue);
  EXPECT_EQ(GetImagePixel(picture, 60, 55), kWhite);
  EXPECT_EQ(GetImagePixel(picture, 60, 20), kWhite);
  EXPECT_EQ(GetImagePixel(picture, 120, 55), kWhite);
}

TEST_F(FigureGestureTest, AnEllipseIsCentredBetweenPressAndPointerAndItsPageKeepsThePlacement) {
  Size(4);
  Drag({{0, 0}, {50, 20}, {100, 40}}, 100);

  ASSERT_EQ(board->Children.size(), 1u);
  TObj* part = board->Children.back();
  ASSERT_EQ(part->Kind, kKindFigure);
  // Board units have y upwards: the window's y = 20 is -20.
  EXPECT_DOUBLE_EQ(part->X, 50);
  EXPECT_DOUBLE_EQ(part->Y, -20);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1);
  EXPECT_DOUBLE_EQ(part->ScaleY, 0.4);
  const TObjPageState* state = part->GetPageState(board->CurPage);
  ASSERT_NE(state, nullptr);
  EXPECT_DOUBLE_EQ(state->X, part->X);
  EXPECT_DOUBLE_EQ(state->Y, part->Y);
  EXPECT_DOUBLE_EQ(state->ScaleY, 0.4);
  // Drawn: inked at the ends of its long axis and of its short one, not in
  // its middle.
  const TImg picture = Picture();
  auto inked = [&](std::int32_t x, std::int32_t y) {
    const std::uint32_t p = GetImagePixel(picture, x, y);
    return (p & 0xFF) == 0xFF && ((p >> 16) & 0xFF) < 0xC0;
  };
  EXPECT_TRUE(inked(0, 20));
  EXPECT_TRUE(inked(100, 20));
  EXPECT_TRUE(inked(50, 0));
  EXPECT_TRUE(inked(50, 40));
  EXPECT_FALSE(inked(50, 20));
  EXPECT_FALSE(inked(50, 10));
}

// The pen's width and the tools' opacity stand in their states on the
// figure's page too: a turn of the figure away and back takes them from there.
TEST_F(FigureGestureTest, ATurnOfTheFigureAwayAndBackKeepsItsToolsWidthAndOpacity) {
  struct Case {
    const char* what;
    TPenKind kind;
    int size;
    double width;
    int alpha;
    bool paint;
  };
  const Case cases[] = {
      {"figure pen", TPenKind::FigurePen, 2, 0.09375, 255, false},
      {"translucent bucket", TPenKind::Bucket, 3, 0.21875, 170, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pen.Kind = c.kind;
    Size(c.size);
    const std::size_t before = board->Children.size();
    Drag({{0, 0}, {40, 20}, {80, 50}}, 100);
    ASSERT_EQ(board->Children.size(), before + 1);
    TObj* part = board->Children.back();
    auto* data = part->GetTypeData<TDrawObjData>();
    ASSERT_TRUE(data && data->FindPen());
    part->InsertPage(1, "", -1);
    part->SetPagePosition(1);
    part->SetPagePosition(0);
    TObj* tool = data->FindPen();
    EXPECT_DOUBLE_EQ(tool->ScaleX, c.width);
    EXPECT_DOUBLE_EQ(tool->ScaleY, c.width);
    EXPECT_EQ(tool->Alpha, c.alpha);
    TObj* paint = data->FindPaint();
    ASSERT_EQ(paint != nullptr, c.paint);
    if (paint) {
      EXPECT_EQ(paint->Alpha, c.alpha);
    }
  }
}

TEST_F(FigureGestureTest, AQuickClickLeavesNoFigure) {
  Size(2);
  const TFigureRelease release = Drag({{100, 100}}, 100);
  EXPECT_FALSE(release.EndsRelease);
  EXPECT_FALSE(figure.InProgress());
  EXPECT_TRUE(board->Children.empty());
  const TImg picture = Picture();
  EXPECT_TRUE(std::all_of(picture.Pixels, picture.Pixels + std::int64_t{picture.Width} * picture.Height,
                          [](std::uint32_t p) { return p == kWhite; }));
}

// A short drag already shapes a figure: the press counts as moved sooner
// than a stroke's.
TEST_F(FigureGestureTest, AFourPixelDragCountsThePressAsMoved) {
  Size(0);
  figure.Press(TPenSample::Now(10, 10, 1), pen, board.get(), press);
  press.Point = {10, 10};
  press.Held = 1;
  figure.Move(TPenSample::Now(13, 12, 1));
  EXPECT_FALSE(press.Moved());
  figure.Move(TPenSample::Now(14, 10, 1));
  EXPECT_TRUE(press.Moved());
}

TEST_F(FigureGestureTest, APolygonSnapsToTheGridAndWaitsForItsNextPoint) {
  Size(6);
  pen.GridSpacing = 20;
  const TFigureRelease release = Drag({{107, 93}}, 100);
  EXPECT_FALSE(release.EndsRelease);
  EXPECT_FALSE(release.OffersPartButtons);
  ASSERT_TRUE(figure.InProgress());
  TObj* part = figure.InProgress();
  EXPECT_DOUBLE_EQ(part->X, 100);
  EXPECT_DOUBLE_EQ(part->Y, -100);
  EXPECT_EQ(figure.PointIndex(), 1);

  // The next click places the next point where it lands, on the grid.
  Drag({{162, 118}}, 100);
  auto* data = part->GetTypeData<TDrawObjData>();
  ASSERT_EQ(data->Points.size(), 2u);
  EXPECT_DOUBLE_EQ(data->Points[1].X, 60);
  EXPECT_DOUBLE_EQ(data->Points[1].Y, 20);
  EXPECT_EQ(figure.PointIndex(), 2);

  // A secondary press takes the last point back, then the figure itself.
  EXPECT_FALSE(figure.TakeBackPoint());
  EXPECT_EQ(data->Points.size(), 1u);
  EXPECT_EQ(figure.PointIndex(), 1);
  const std::size_t before = board->Children.size();
  EXPECT_TRUE(figure.TakeBackPoint());
  EXPECT_FALSE(figure.InProgress());
  EXPECT_EQ(board->Children.size(), before - 1);
}

}  // namespace
