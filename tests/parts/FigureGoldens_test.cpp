// Figures drawn whole (fill, stroke, joins, caps, arcs, brushes) compared
// pixel for pixel with pictures looked at once: any change to how a figure
// is rasterised shows here first.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"
#include "support/GoldenPicture.h"

namespace {

// One outline point as a case lists it; the test copies each one, in order, into the figure's own
// point list.
struct TPoint {
  TPointFlag Flag;
  double X, Y;
};

// Size is turned into the pen part's scale as Size / 32, so a Size of 12 gives a scale of 0.375.
// When Size is 0 no pen part is made, so the outline is not stroked.
struct TPenSetting {
  double Size = 0;  // pixels; 0: no pen
  TPenShape Shape = TPenShape::Round;
  // The top byte is the one the test reads as alpha, so every default pen and fill colour here is
  // opaque.
  std::uint32_t Colour = 0xFF2040C0;
  int Alpha = 255;
  std::int16_t Softness = 0;
};

// When Present is false no paint part is made, so the figure is not filled.
struct TFillSetting {
  bool Present = false;
  TFillType Type = TFillType::Solid;
  std::uint32_t Colour = 0xFFFFC000, Second = 0xFF00A040;
  // The test sets TwoColors only when Type is not Solid and this flag is set, so a solid fill
  // never gets a second colour.
  bool TwoColours = true;  // gradients only
  int Alpha = 255;
};

// Width and Height size both the root part and the picture, which is centred on the origin. The
// scales and angle go on the figure part, not on the pen or the paint.
struct TCase {
  std::string Name;
  int Width, Height;
  std::vector<TPoint> Points;
  TPenSetting Pen;
  TFillSetting Fill;
  double ScaleX = 1, ScaleY = 1, Angle = 0;
};

// Failures name the case.
void PrintTo(const TCase& c, std::ostream* out) { *out << c.Name; }

// A wavy ring around the origin: every third point bends an arc.
std::vector<TPoint> Ring(int count, double inner, double outer, double bump) {
  // Even i takes the outer radius and odd i the inner one, and every i with i % 3 == 1 adds the
  // bump and is flagged as an arc. With Ring(24, 60, 75, 6), i = 0 is a line point at 75, i = 1 an
  // arc point at 66 and i = 4 an arc point at 81. Every y is squashed by 0.9.
  std::vector<TPoint> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * M_PI * i / count;
    const double r = (i % 2 ? inner : outer) + (i % 3 == 1 ? bump : 0);
    points.push_back({i % 3 == 1 ? TPointFlag::Arc : TPointFlag::Line, r * std::cos(a), r * std::sin(a) * 0.9});
  }
  // Repeats the first point so that the ring ends where it started.
  points.push_back({TPointFlag::Line, points.front().X, points.front().Y});
  return points;
}

std::vector<TCase> Cases() {
  constexpr auto L = TPointFlag::Line;
  constexpr auto A = TPointFlag::Arc;
  // Only four corners, so this outline does not end on its start. The closed copy below adds the
  // first corner again.
  const std::vector<TPoint> rectangle{{L, -30, -18}, {L, 30, -18}, {L, 30, 18}, {L, -30, 18}};
  std::vector<TPoint> closedRectangle = rectangle;
  closedRectangle.push_back(rectangle.front());
  // Only Present and Type are given, so the other fields keep their defaults: both colours, two
  // colours and full alpha.
  const TFillSetting radial{true, TFillType::RadialGradient};
  return {
      {"closed_rectangle", 80, 56, closedRectangle, {6}, {}},
      {"open_end_near_start", 80, 56, {{L, -30, -18}, {L, 30, -18}, {L, 30, 18}, {L, -30, 18}, {L, -31, -17}}, {8}, {}},
      {"full_circle", 72, 72, {{L, -25, 0}, {A, 25, 0}, {L, -25, 0}}, {5}, {true, TFillType::Solid, 0xFFFF0000}},
      {"two_arcs_in_a_row", 96, 64, {{L, -40, 10}, {A, -20, -20}, {A, 0, 10}, {L, 20, -20}, {L, 40, 10}}, {4}, {}},
      {"nearly_straight_arc", 96, 40, {{L, -40, 0}, {A, 0, 1}, {L, 40, 0}}, {6}, {}},
      {"four_point_rectangle_filled", 80, 56, rectangle, {3}, {true, TFillType::Solid, 0xFF30A030}},
      {"ring_round_radial", 200, 180, Ring(24, 60, 75, 6), {12}, radial},
      {"ring_square_mirrored", 200, 180, Ring(24, 60, 75, 6), {10, TPenShape::Square, 0xC0802020}, radial, -1, 1},
      // One colour whose weight follows the gradient, through a paint half
      // see-through.
      {"ring_one_colour_radial_half_paint", 200, 180, Ring(24, 60, 75, 6), {12},
       {true, TFillType::RadialGradient, 0xFF3060C0, 0xFF00A040, false, 128}},
      {"ring_turned_scaled", 240, 240, Ring(18, 50, 65, 8), {9, TPenShape::Round, 0xFF103010, 200}, radial, 1.4, 1.1,
       0.6},
      {"soft_round_brush", 200, 180, Ring(18, 55, 70, 8), {14, TPenShape::RoundBrush, 0xFF600060, 255, 40}, {}},
      {"square_brush_open", 140, 100, {{L, -55, 20}, {A, -30, -30}, {L, 0, 20}, {A, 30, -30}, {L, 55, 20}},
       {12, TPenShape::SquareBrush, 0xFF006060, 255, 30}, {}},
      // Arcs whose radius is below the stroke's thickness: the band covers
      // the circle's centre.
      {"tight_arcs_thick_pen", 120, 100,
       {{L, -40, 0}, {A, -30, -10}, {L, -20, 0}, {A, -10, 10}, {L, 0, 0}, {A, 20, -20}, {L, 40, 0}}, {16}, {}},
      {"open_arcs_round_caps", 160, 100, {{L, -60, 0}, {A, -30, -30}, {L, 0, 0}, {A, 30, 30}, {L, 60, 0}}, {10}, {}},
  };
}

// Each test gets a fresh TFileM built with 64 before any part is made.
class FigureGoldens : public ::testing::TestWithParam<TCase> {
 protected:
  TFileM fileM{64};
};

TEST_P(FigureGoldens, DrawsAsLookedAt) {
  const TCase& c = GetParam();
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  root->Width = c.Width, root->Height = c.Height;
  // The figure, and the pen and paint below, are made with their parent passed in and are not
  // deleted by the test.
  TObj* figure = new TObj(root.get(), "fig", kKindFigure, 0);
  figure->ScaleX = c.ScaleX, figure->ScaleY = c.ScaleY, figure->Angle = c.Angle;
  auto* data = figure->GetTypeData<TDrawObjData>();
  for (const TPoint& p : c.Points) data->Points.push_back({p.Flag, p.X, p.Y});
  if (c.Pen.Size > 0) {
    TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
    pen->ScaleX = pen->ScaleY = c.Pen.Size / 32;
    pen->Alpha = c.Pen.Alpha;
    auto* penData = pen->GetTypeData<TPenObjData>();
    penData->Style = static_cast<std::uint8_t>(c.Pen.Shape);
    penData->Color = c.Pen.Colour;
    penData->Softness = c.Pen.Softness;
    // The brush is laid on a background of the pen's own colour.
    if (penData->IsBrush()) {
      penData->BrushOnBackground = 1;
      penData->BackColor = c.Pen.Colour;
    }
  }
  if (c.Fill.Present) {
    TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
    auto* paintData = paint->GetTypeData<TPaintObjData>();
    paintData->FillType = static_cast<std::uint8_t>(c.Fill.Type);
    paint->Alpha = c.Fill.Alpha;
    paintData->TwoColors = c.Fill.Type != TFillType::Solid && c.Fill.TwoColours;
    paintData->Color = c.Fill.Colour;
    paintData->SecondColor = c.Fill.Second;
  }
  // RefreshTools and UpdateSize run only after the pen and paint children exist. CalcBounds then
  // fills in the transform that DrawFigure uses.
  data->RefreshTools();
  data->UpdateSize();
  TPartTransform transform;
  figure->CalcBounds(root.get(), 1, 1, &transform);
  // The picture's rectangle is centred on the origin, with any odd pixel on the right or bottom: a
  // width of 75 runs from -37 to 38.
  TImg image(TRect{-c.Width / 2, -c.Height / 2, c.Width - c.Width / 2, c.Height - c.Height / 2});
  data->DrawFigure(image, transform, 1, 1, root.get());

  // Counts the pixels with a nonzero top byte. A drawing that is nearly empty would otherwise pass
  // if its golden picture were just as empty.
  std::int64_t inked = 0;
  for (std::int64_t i = 0; i < std::int64_t{image.Width} * image.Height; ++i) inked += (image.Pixels[i] >> 24) != 0;
  EXPECT_GT(inked, 50) << "the figure drew almost nothing";
  TDecodedImage golden;
  // When ReadGolden returns false the pixel comparison is skipped, and only the ink check above
  // counts.
  if (!ReadGolden(GoldenPath("figure", c.Name), image.Pixels, image.Width, image.Height, golden)) return;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * image.Width + x;
      // ASSERT stops at the first differing pixel. x and y count from the picture's top-left
      // corner, not from the figure's origin.
      ASSERT_EQ(image.Pixels[i], golden.Pixels[i]) << c.Name << " differs first at " << x << "," << y;
    }
}

// gtest builds each test's name from the case's Name, so the names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Figures, FigureGoldens, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& info) { return info.param.Name; });

}  // namespace
