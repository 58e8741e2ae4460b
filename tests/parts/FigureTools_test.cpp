// Pens, paints, shapes, tool parts and the arrows between parts.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/ShapeObjData.h"
#include "parts/ShapeText.h"
#include "parts/ToolObjData.h"
#include "storage/FileM.h"

namespace {

class FigureTools : public ::testing::Test {
 protected:
  // A new root for each test, so parts added in one test never reach another.
  void SetUp() override { root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0); }

  TFileM fileM{64};
  std::unique_ptr<TObj> root;
};

// The top byte of a pixel, the one the tests treat as alpha.
std::uint32_t Alpha(std::uint32_t pixel) { return pixel >> 24; }

// ---- Pens ----

TEST_F(FigureTools, ShortPenAndPaintRecordsReadAsZeros) {
  TObj* pen = new TObj(root.get(), "Pen", kKindPen, 0);
  auto* penData = pen->GetTypeData<TPenObjData>();
  // A record of four bytes sets Style and Mode, and Color is read low byte first (0x11, 0x22 give
  // 0x2211). Every field past the given bytes reads as zero, and Record() always returns
  // kRecordSize bytes.
  penData->SetRecord({3, 1, 0x11, 0x22});
  EXPECT_EQ(penData->Style, 3);
  EXPECT_EQ(penData->Mode, 1);
  EXPECT_EQ(penData->Color, 0x2211u);
  EXPECT_EQ(penData->Softness, 0);
  EXPECT_EQ(penData->BrushOnBackground, 0);
  EXPECT_EQ(penData->Record().size(), TPenObjData::kRecordSize);

  TObj* paint = new TObj(root.get(), "Paint", kKindPaint, 0);
  auto* paintData = paint->GetTypeData<TPaintObjData>();
  paintData->SetRecord({2});
  EXPECT_EQ(paintData->FillType, 2);
  EXPECT_EQ(paintData->Color, 0u);
  EXPECT_EQ(paintData->TwoColors, 0);
  // An empty record zeroes FillType too, not only the fields after it.
  paintData->SetRecord({});
  EXPECT_EQ(paintData->FillType, 0);
  EXPECT_EQ(paintData->Record().size(), TPaintObjData::kRecordSize);
}

TEST_F(FigureTools, SoftBrushFadesItsEdges) {
  TObj* pen = new TObj(root.get(), "Pen", kKindPen, 0);
  pen->Width = pen->Height = 10;
  auto* data = pen->GetTypeData<TPenObjData>();
  data->Style = static_cast<std::uint8_t>(TPenShape::RoundBrush);
  data->BrushOnBackground = 1;
  data->BackColor = 0xFF000000;
  data->Softness = 50;
  // The brush is 10 pixels high; the checks run down column 5 from the top row towards the middle.
  const std::unique_ptr<TImg> brush = data->MakeBrushImage(1);
  ASSERT_NE(brush, nullptr);
  ASSERT_EQ(brush->Height, 10);
  // Rows from the edge to the middle: 0, 40, 80, 100 %.
  const double expected[] = {0, 102, 204, 255, 255};
  for (int row = 0; row < 5; ++row) EXPECT_NEAR(Alpha(brush->Pixels[row * brush->Width + 5]), expected[row], 1) << row;
}

// A brush with a picture of its own (half of it covered by a child) lays
// its columns one after another along the stroke: the stroke's middle row
// shows both halves, each many times.
TEST_F(FigureTools, BrushWithAPictureLaysItsColumnsAlongTheStroke) {
  root->Width = 200, root->Height = 60;
  TObj* figure = new TObj(root.get(), "fig", kKindFigure, 0);
  auto* data = figure->GetTypeData<TDrawObjData>();
  data->Points = {{TPointFlag::Line, -80, 0}, {TPointFlag::Line, 80, 0}};
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  // A 32 x 32 pen at scale 0.5 strokes 16 pixels wide. The child figure covers the left half of
  // the pen's box in red, over a blue background.
  pen->Width = pen->Height = 32;
  pen->ScaleX = pen->ScaleY = 0.5;
  auto* penData = pen->GetTypeData<TPenObjData>();
  penData->Style = static_cast<std::uint8_t>(TPenShape::SquareBrush);
  penData->BrushOnBackground = 1;
  penData->BackColor = 0xFF0000FF;
  TObj* half = new TObj(pen, "half", kKindFigure, 0);
  auto* halfData = half->GetTypeData<TDrawObjData>();
  for (auto [x, y] : {std::pair{-16.0, -16.0}, {0.0, -16.0}, {0.0, 16.0}, {-16.0, 16.0}})
    halfData->SetPoint(99, TPointFlag::Line, x, y);
  TObj* halfPaint = new TObj(half, "Paint", kKindPaint, 0);
  halfPaint->GetTypeData<TPaintObjData>()->Color = 0xFFFF0000;
  halfData->RefreshTools();
  data->RefreshTools();
  data->UpdateSize();
  TPartTransform transform;
  figure->CalcBounds(root.get(), 1, 1, &transform);
  TImg image(TRect{-100, -30, 100, 30});
  data->DrawFigure(image, transform, 1, 1, root.get());

  std::map<std::uint32_t, int> colours;
  // Row 30 is y = 0, the stroke's middle, and column x + 100 is x. Alpha is masked off, so only
  // colours are counted over the 120 pixels.
  for (int x = -60; x < 60; ++x) ++colours[image.Pixels[30 * image.Width + (x + 100)] & 0xFFFFFFu];
  int common = 0;
  // Only colours seen at least 20 times count, so a few mixed edge pixels cannot meet the check.
  for (const auto& [colour, count] : colours) common += count >= 20;
  EXPECT_GE(common, 2) << "one colour along the whole stroke";
}

TEST_F(FigureTools, OversizedBrushIsNotMade) {
  TObj* pen = new TObj(root.get(), "Pen", kKindPen, 0);
  // A scale of 1e6 and a NaN scale must both give no brush at all rather than a huge or broken
  // picture.
  pen->ScaleX = pen->ScaleY = 1e6;
  auto* data = pen->GetTypeData<TPenObjData>();
  data->Style = static_cast<std::uint8_t>(TPenShape::RoundBrush);
  EXPECT_EQ(data->MakeBrushImage(1), nullptr);
  pen->ScaleX = std::nan("");
  EXPECT_EQ(data->MakeBrushImage(1), nullptr);
}

// ---- Paints ----

class PaintFill : public FigureTools {
 protected:
  // A 40 x 40 picture, fully covered by the mask, with the fill box centred on (20, 20) and as
  // large as the picture.
  void SetUp() override {
    FigureTools::SetUp();
    paint = new TObj(root.get(), "Paint", kKindPaint, 0);
    data = paint->GetTypeData<TPaintObjData>();
    area.CentreX = 20, area.CentreY = 20, area.Width = 40, area.Height = 40;
    mask.assign(40 * 40, 255);
  }
  // Reads a pixel by x and y, with rows 40 pixels wide.
  std::uint32_t At(int x, int y) const { return image.Pixels[y * 40 + x]; }

  TImg image{40, 40};
  std::vector<std::uint8_t> mask;
  TFillArea area;
  TObj* paint = nullptr;
  TPaintObjData* data = nullptr;
};

TEST_F(PaintFill, SolidAtHalfOpacity) {
  data->Color = 0xFF336699;
  paint->Alpha = 128;
  data->FillMask(image, mask, area);
  // On an empty picture the colour bytes stay as given and the paint's alpha of 128 (0x80) becomes
  // the pixel's alpha.
  EXPECT_EQ(At(5, 5), 0x80336699u);
  // Over an opaque picture the alpha stays and the colours mix.
  image.Fill(0xFF000000);
  data->FillMask(image, mask, area);
  EXPECT_EQ(Alpha(At(5, 5)), 255u);
  // Over opaque black, red becomes 0x33 * 128 / 255 = 51 * 128 / 255 = 25.
  EXPECT_EQ((At(5, 5) >> 16) & 0xFF, 0x33u * 128 / 255);
}

TEST_F(PaintFill, TransparentModeFillsNothing) {
  data->Color = 0xFF336699;
  data->BlendMode = TPaintObjData::kTransparentMode;
  data->FillMask(image, mask, area);
  EXPECT_EQ(At(20, 20), 0u);
}

TEST_F(PaintFill, LinearGradientRunsFromTopToBottom) {
  data->FillType = static_cast<std::uint8_t>(TFillType::LinearGradient);
  data->TwoColors = 1;
  data->Color = 0xFFFF0000;
  data->SecondColor = 0xFF0000FF;
  data->FillMask(image, mask, area);
  // Row 0 must be nearly all the first colour (red) and row 39 nearly all the second (blue), each
  // within a small tolerance.
  EXPECT_GE((At(20, 0) >> 16) & 0xFF, 250u);  // the colour at the top
  EXPECT_LE(At(20, 0) & 0xFF, 5u);
  EXPECT_GE(At(20, 39) & 0xFF, 230u);  // the second colour at the bottom
  EXPECT_LE((At(20, 39) >> 16) & 0xFF, 25u);
}

TEST_F(PaintFill, RadialGradientLeavesTheCorners) {
  data->FillType = static_cast<std::uint8_t>(TFillType::RadialGradient);
  data->Color = 0xFF00FF00;
  // A figure box of 20 x 20 in the middle: the gradient reaches half of
  // its 30 x 30 enlargement around the centre.
  area.Width = area.Height = 20;
  data->FillMask(image, mask, area);
  EXPECT_EQ(Alpha(At(20, 36)), 0u);
  EXPECT_GT(Alpha(At(20, 28)), 0u);
  EXPECT_GT(Alpha(At(20, 20)), 200u);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(39, 39), 0u);
}

TEST_F(PaintFill, GradientWeightWithAZeroYScaleIsFull) {
  data->FillType = static_cast<std::uint8_t>(TFillType::LinearGradient);
  data->TwoColors = 1;
  data->Color = 0xFFFF0000;
  data->SecondColor = 0xFF0000FF;
  paint->ScaleY = 0;
  data->FillMask(image, mask, area);
  // Row 30 lies below the centre, yet with ScaleY at 0 it shows the first colour alone.
  EXPECT_EQ(At(20, 30) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PaintFill, PatternTileIsCentredOnTheBox) {
  // A 20 x 20 tile: its left half opaque.
  paint->Width = paint->Height = 20;
  TObj* tile = new TObj(paint, "t", kKindFigure, 0);
  auto* figure = tile->GetTypeData<TDrawObjData>();
  for (auto [x, y] : {std::pair{-10.0, -10.0}, {0.0, -10.0}, {0.0, 10.0}, {-10.0, 10.0}})
    figure->SetPoint(99, TPointFlag::Line, x, y);
  TObj* fill = new TObj(tile, "Paint", kKindPaint, 0);
  fill->GetTypeData<TPaintObjData>()->Color = 0xFF000000;
  figure->RefreshTools();
  data->FillType = static_cast<std::uint8_t>(TFillType::Pattern);
  data->Color = 0xFFFF0000;
  // RecolourPattern gives the tile's black fill the paint's red.
  data->RecolourPattern = 1;
  data->FillMask(image, mask, area);
  // The tile's centre on the box's centre (20, 20): columns 10..19 and
  // 30..39 are the tiles' left halves.
  EXPECT_EQ(Alpha(At(15, 20)), 255u);
  EXPECT_EQ(At(15, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Alpha(At(25, 20)), 0u);
  // Column 5 falls in the right half of the tile spanning -10..9, so it is empty. Row 5 lies in
  // the tile spanning -10..9 vertically, and column 35 in the left half of the tile spanning
  // 30..49.
  EXPECT_EQ(Alpha(At(5, 20)), 0u);
  EXPECT_EQ(Alpha(At(35, 5)), 255u);
}

// ---- Shapes ----

TEST_F(FigureTools, ShapeTextFieldsAndInset) {
  // After the name come Style, Width, Colour and Inset. -16777216 read as 32 bits unsigned is
  // 0xFF000000.
  const TShapeText shape = ParseShapeText("Rect,1,1,4,-16777216,9");
  EXPECT_EQ(shape.Name, "Rect");
  EXPECT_EQ(shape.Style, 1);
  EXPECT_EQ(shape.Width, 4);
  EXPECT_EQ(shape.Colour, 0xFF000000u);
  EXPECT_EQ(shape.Inset, 9);
  // A field that is missing, or not a number, reads as 0.
  const TShapeText missing = ParseShapeText("Ellipse,x");
  EXPECT_EQ(missing.Style, 0);
  EXPECT_EQ(missing.Width, 0);
  EXPECT_EQ(ShapeInsetOf("Rect,0,0,4"), 0);
  // FieldInteger stops at 4294967296 (2^32), while Width stops at 2147483647, the largest 32-bit
  // signed value.
  EXPECT_EQ(FieldInteger("99999999999"), 4294967296);
  EXPECT_EQ(ParseShapeText("Rect,0,0,99999999999,4278190080").Width, 2147483647);
  EXPECT_EQ(ParseShapeText("Rect,0,0,1,4278190080").Colour, 0xFF000000u);  // written unsigned
}

TEST_F(FigureTools, ShapeBoxGrowsByItsInset) {
  TObj* part = new TObj(root.get(), "s", kKindShape, 0);
  part->Text = "Rect,0,0,4,-16777216,0";
  auto* data = part->GetTypeData<TShapeObjData>();
  ASSERT_NE(data, nullptr);
  // Drawing at 100 x 50 sets a positive Inset. The part grows by it on every side, and the text's
  // last field is rewritten to it, so ShapeInsetOf reads back the same value.
  data->SetShapeSize(100, 50, nullptr);
  const std::int32_t t = data->Inset;
  EXPECT_GT(t, 0);
  EXPECT_EQ(part->Width, 100 + 2 * t);
  EXPECT_EQ(part->Height, 50 + 2 * t);
  EXPECT_TRUE(part->Text.ends_with("," + std::to_string(t))) << part->Text;
  EXPECT_EQ(ShapeInsetOf(part->Text), t);
}

TEST_F(FigureTools, ShapeTooLargeKeepsTheOldPicture) {
  TObj* part = new TObj(root.get(), "s", kKindShape, 0);
  // A width of 2000000000 is too large to build a picture from. The part's width must stay as it
  // was, and BuildShapeImage must return null.
  part->Text = "Rect,0,0,2000000000,-16777216,0";
  auto* data = part->GetTypeData<TShapeObjData>();
  const std::int32_t width = part->Width;
  data->SetShapeSize(100, 50, nullptr);
  EXPECT_EQ(part->Width, width);
  EXPECT_EQ(data->BuildShapeImage(100, 50), nullptr);
  // The temporary figure never stays behind.
  EXPECT_TRUE(part->Children.empty());
}

// ---- Tool parts ----

TEST_F(FigureTools, ToolHitMapAlphasChooseTheDrag) {
  TObj* part = new TObj(root.get(), "tool", kKindTool, 0);
  part->Width = 5, part->Height = 1;
  auto* data = part->GetTypeData<TToolObjData>();
  // One row of five pixels, with only alpha set. HitCode(i - 2, 0) reads column i, so x runs from
  // -2 to 2 around the part's centre.
  TImg map(5, 1);
  // 0 hits nothing, 255, 254 and 253 choose the three drags, and 17 moves the part.
  const std::uint32_t alphas[] = {0, 255, 254, 253, 17};
  for (int i = 0; i < 5; ++i) map.Pixels[i] = alphas[i] << 24;
  data->HitMap.WriteRaw(map);
  const TToolHit expected[] = {TToolHit::None, TToolHit::Turn, TToolHit::Scale, TToolHit::TurnAndScale,
                               TToolHit::Move};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(data->HitCode(i - 2, 0), expected[i]) << i;
  // x = 3 is past the part's width of 5, and a NaN x is not inside at all; both give None.
  EXPECT_EQ(data->HitCode(3, 0), TToolHit::None);  // outside the box
  EXPECT_EQ(data->HitCode(std::nan(""), 0), TToolHit::None);
}

TEST_F(FigureTools, ScaleDragAboutThePivot) {
  TObj* part = new TObj(root.get(), "tool", kKindTool, 0);
  part->Width = 100, part->Height = 100;
  part->Text = "=50,50";  // the pivot at the centre
  part->ScaleX = part->ScaleY = 1.5;
  auto* data = part->GetTypeData<TToolObjData>();
  TToolDrag drag;
  drag.Mode = static_cast<std::int32_t>(TToolDragMode::Scale);
  drag.StartScaleX = drag.StartScaleY = 1.5;
  // The press was 30 from the pivot and the pointer is now 60 from it: a ratio of 2, so 1.5
  // becomes 3.
  drag.PressX = 30, drag.PressY = 0;  // 30 from the pivot
  drag.PointerX = 60, drag.PointerY = 0;
  data->DragTool(drag);
  EXPECT_NEAR(part->ScaleX, 3, 1e-9);
  EXPECT_NEAR(part->ScaleY, 3, 1e-9);
  // The pivot is the box's centre, so scaling about it leaves X and Y at 0 and the angle
  // unchanged.
  EXPECT_NEAR(part->X, 0, 1e-9);
  EXPECT_NEAR(part->Y, 0, 1e-9);
  EXPECT_EQ(part->Angle, 0);

  // No scale to measure in, no pivot text: nothing breaks.
  part->Text = "pivot";
  drag.StartScaleX = 0;
  data->DragTool(drag);
  EXPECT_TRUE(std::isfinite(part->ScaleX));
  EXPECT_TRUE(std::isfinite(part->X));
}

// ---- Arrows ----

TEST_F(FigureTools, ArrowsPassValuesAlongTheirLine) {
  struct Case {
    const char* what;
    bool head;
    const char* statement;
  };
  // AddArrowHead(1) must leave a source ending in "Out=In;" and LinkArrowEnds one ending in
  // "InOut;", each followed by a CR LF.
  const Case cases[] = {{"an arrow", true, "Out=In;\r\n"}, {"a link", false, "InOut;\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* line = new TObj(root.get(), "line", kKindFigure, 0);
    auto* data = line->GetTypeData<TDrawObjData>();
    data->SetPoint(0, TPointFlag::Line, -50, 0);
    data->SetPoint(1, TPointFlag::Line, 50, 0);
    if (c.head)
      data->AddArrowHead(1);
    else
      data->LinkArrowEnds();
    EXPECT_TRUE(line->Source.ends_with(c.statement)) << line->Source;
    ASSERT_EQ(line->Connectors.size(), 2u);
    // The connectors are listed end first (x = 50), then start (x = -50), in both cases.
    EXPECT_EQ(line->Connectors[0]->X, 50);  // the end first, then the start
    EXPECT_EQ(line->Connectors[1]->X, -50);
  }
}

TEST_F(FigureTools, ClosedFigureGetsNoConnectors) {
  TObj* figure = new TObj(root.get(), "f", kKindFigure, 0);
  auto* data = figure->GetTypeData<TDrawObjData>();
  // The fourth point repeats the first, so the outline is closed. Closed outlines get no
  // connectors and no source at all.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {50.0, 0.0}, {50.0, 50.0}, {0.0, 0.0}})
    data->SetPoint(99, TPointFlag::Line, x, y);
  data->LinkArrowEnds();
  EXPECT_TRUE(figure->Connectors.empty());
  EXPECT_TRUE(figure->Source.empty());
}

}  // namespace
