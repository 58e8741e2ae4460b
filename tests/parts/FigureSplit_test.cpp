// A figure drawn in bands of rows side by side is the figure drawn whole,
// to the last byte: random outlines of lines, arcs and gaps, every pen shape,
// every fill, turned, mirrored and partly outside the picture.

#include "parts/FigureSplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTransform.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "storage/FileM.h"

namespace {

// Sets the split for a test and puts the drawing's own back after it.
class TSplitHold {
 public:
  // FigureSplit() returns something that can be assigned, so the setting is changed for every
  // drawing until the destructor puts the kept value back. Copying is deleted so that the value is
  // put back only once.
  explicit TSplitHold(const TFigureSplit& split) : Kept(FigureSplit()) { FigureSplit() = split; }
  ~TSplitHold() { FigureSplit() = Kept; }
  TSplitHold(const TSplitHold&) = delete;
  TSplitHold& operator=(const TSplitHold&) = delete;

 private:
  TFigureSplit Kept;
};

// Root owns the tree of parts. Figure and Data point into that tree and live only as long as Root.
// Bounds is the picture's rectangle.
struct TRandomFigure {
  std::unique_ptr<TObj> Root;
  TObj* Figure = nullptr;
  TDrawObjData* Data = nullptr;
  TRect Bounds;
};

// below takes the generator's output modulo n. Sizes come out as widths from 160 to 419 and
// heights from 120 to 359. One figure in five is mirrored by a negative ScaleX, and one in three
// is turned.
TRandomFigure MakeFigure(std::mt19937& random) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TRandomFigure f;
  f.Root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  const int w = 160 + below(260), h = 120 + below(240);
  f.Root->Width = w, f.Root->Height = h;
  f.Figure = new TObj(f.Root.get(), "fig", kKindFigure, 0);
  f.Figure->ScaleX = uniform(0.5, 1.6) * (below(5) == 0 ? -1 : 1);
  f.Figure->ScaleY = uniform(0.5, 1.6);
  f.Figure->Angle = below(3) == 0 ? uniform(-3, 3) : 0;
  f.Data = f.Figure->GetTypeData<TDrawObjData>();
  // From 2 to 41 points. Of the 20 kinds, 6 give arcs, 1 gives a move (a gap in the outline) and
  // the other 13 give lines.
  const int count = 2 + below(40);
  for (int i = 0; i < count; ++i) {
    const int kind = below(20);
    const TPointFlag flag = kind < 6 ? TPointFlag::Arc : kind == 6 ? TPointFlag::Move : TPointFlag::Line;
    f.Data->Points.push_back({flag, uniform(-250, 250), uniform(-200, 200)});
  }
  // Half the outlines end on their first point, so both closed and open ends are drawn.
  if (below(2) == 0) f.Data->Points.push_back({TPointFlag::Line, f.Data->Points[0].X, f.Data->Points[0].Y});

  // A pen is made 8 times in 10 and a paint 7 times in 10, so some figures have neither.
  if (below(10) < 8) {
    TObj* pen = new TObj(f.Figure, "Pen", kKindPen, 0);
    pen->ScaleX = pen->ScaleY = uniform(1, 30) / 32;
    pen->Alpha = below(3) == 0 ? below(256) : 255;
    auto* penData = pen->GetTypeData<TPenObjData>();
    // below(4) takes styles 0 to 3 and below(5) below takes fill types 0 to 4. Each colour is
    // random but opaque.
    penData->Style = static_cast<std::uint8_t>(below(4));
    penData->Color = 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF);
    if (penData->IsBrush()) {
      penData->BrushOnBackground = static_cast<std::uint8_t>(below(2));
      penData->BackColor = 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF);
      penData->Softness = static_cast<std::int16_t>(below(60));
    }
  }
  if (below(10) < 7) {
    TObj* paint = new TObj(f.Figure, "Paint", kKindPaint, 0);
    paint->Alpha = below(3) == 0 ? below(256) : 255;
    paint->Angle = below(3) == 0 ? uniform(-3, 3) : 0;
    auto* paintData = paint->GetTypeData<TPaintObjData>();
    paintData->FillType = static_cast<std::uint8_t>(below(5));
    paintData->TwoColors = static_cast<std::uint8_t>(below(2));
    paintData->Color = 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF);
    paintData->SecondColor = 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF);
    if (paintData->Type() == TFillType::Pattern) {
      // A tile of 20 x 20 holding a triangle.
      paint->Width = paint->Height = 20;
      TObj* tile = new TObj(paint, "t", kKindFigure, 0);
      auto* tileData = tile->GetTypeData<TDrawObjData>();
      for (auto [x, y] : {std::pair{-10.0, -10.0}, {6.0, -4.0}, {-2.0, 9.0}})
        tileData->SetPoint(99, TPointFlag::Line, x, y);
      TObj* tileFill = new TObj(tile, "Paint", kKindPaint, 0);
      tileFill->GetTypeData<TPaintObjData>()->Color = 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF);
      tileData->RefreshTools();
    }
  }
  f.Data->RefreshTools();
  f.Data->UpdateSize();
  // The picture is moved by up to 20 pixels either way from the centre: for w = 200, left falls
  // between -120 and -80. This cuts off parts of the figure on differing sides.
  const int left = -w / 2 + below(41) - 20, top = -h / 2 + below(41) - 20;
  f.Bounds = TRect{left, top, left + w, top + h};
  return f;
}

// Fill is reset before drawing, so the area handed back is the one this drawing recorded. The
// pixels are copied out because the picture is destroyed on return.
std::vector<std::uint32_t> Drawn(TRandomFigure& f, const TFigureSplit& split, TFillArea& fill) {
  const TSplitHold hold(split);
  TPartTransform transform;
  f.Figure->CalcBounds(f.Root.get(), 1, 1, &transform);
  TImg image(f.Bounds);
  f.Data->Fill = {};
  f.Data->DrawFigure(image, transform, 1, 1, f.Root.get());
  fill = f.Data->Fill;
  return {image.Pixels, image.Pixels + std::int64_t{image.Width} * image.Height};
}

TEST(FigureSplit, BandsDrawEveryByteAsOneBandDoes) {
  // The seed is fixed, so every run draws the same 160 figures and a failing round can be
  // repeated.
  std::mt19937 random(20261213);
  std::int64_t inked = 0;
  for (int round = 0; round < 160; ++round) {
    TFileM files{64};
    TRandomFigure f = MakeFigure(random);
    TFillArea wholeFill, bandsFill;
    // {1, 0} asks for a single band. The split drawing asks for 2 to 9 bands, with 1 as the least
    // work.
    const std::vector<std::uint32_t> whole = Drawn(f, {1, 0}, wholeFill);
    const int bands = 2 + static_cast<int>(random() % 8);
    const std::vector<std::uint32_t> split = Drawn(f, {bands, 1}, bandsFill);
    ASSERT_EQ(whole.size(), split.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      inked += (whole[i] >> 24) != 0;
      // The picture's width turns the flat index i into the x and y of the first difference.
      const auto width = static_cast<std::size_t>(f.Bounds.right - f.Bounds.left);
      ASSERT_EQ(whole[i], split[i]) << "figure " << round << " in " << bands << " bands differs first at "
                                    << i % width << "," << i / width;
    }
    // The whole TFillArea is compared byte for byte, as the two drawings are.
    EXPECT_EQ(std::memcmp(&wholeFill, &bandsFill, sizeof(TFillArea)), 0) << "figure " << round;
  }
  // The figures drew something worth comparing.
  EXPECT_GT(inked, 500000);
}

// Rows start at 10, so Work[k] is the work of row 10 + k, and each Expected band runs from Top up
// to Bottom, not including Bottom.
TEST(FigureSplit, RowsAreCutIntoBandsOfEqualWork) {
  struct TCase {
    const char* Name;
    int MostBands;
    std::int64_t LeastWork;
    std::vector<double> Work;  // of rows 10, 11, ...
    std::vector<TRowBand> Expected;
  };
  const TCase cases[] = {
      {"even rows, four bands", 4, 1, std::vector<double>(8, 10.0), {{10, 12}, {12, 14}, {14, 16}, {16, 18}}},
      {"work in the last rows", 2, 1, {0, 0, 0, 0, 5, 5}, {{10, 15}, {15, 16}}},
      {"too little work for a second band", 4, 50, std::vector<double>(8, 10.0), {{10, 18}}},
      {"one band asked for", 1, 1, std::vector<double>(8, 10.0), {{10, 18}}},
      {"no work at all", 4, 1, std::vector<double>(8, 0.0), {{10, 18}}},
      {"all the work in one row", 4, 1, {0, 0, 40, 0, 0}, {{10, 13}, {13, 15}}},
  };
  for (const TCase& c : cases) {
    const TSplitHold hold({c.MostBands, c.LeastWork});
    const std::vector<TRowBand> bands = SplitRowsByWork(10, 10 + static_cast<std::int64_t>(c.Work.size()), c.Work);
    ASSERT_EQ(bands.size(), c.Expected.size()) << c.Name;
    for (std::size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].Top, c.Expected[i].Top) << c.Name << " band " << i;
      EXPECT_EQ(bands[i].Bottom, c.Expected[i].Bottom) << c.Name << " band " << i;
    }
  }
}

TEST(FigureSplit, EvenBandsCoverTheRowsOnce) {
  // Up to 8 bands, with 100 as the least work. The third argument of SplitRowsEvenly is each row's
  // work.
  const TSplitHold hold({8, 100});
  // A range with no rows gives no bands at all.
  EXPECT_TRUE(SplitRowsEvenly(5, 5, 1000).empty());
  // 3 rows of 1000: three bands, not eight.
  const std::vector<TRowBand> few = SplitRowsEvenly(5, 8, 1000);
  ASSERT_EQ(few.size(), 3u);
  // 1007 rows starting at -7 fill all 8 bands. The loop checks that each band starts where the
  // last one ended, holds at least one row, and that the last ends at 1000.
  const std::vector<TRowBand> bands = SplitRowsEvenly(-7, 1000, 1000);
  ASSERT_EQ(bands.size(), 8u);
  std::int64_t next = -7;
  for (const TRowBand& band : bands) {
    EXPECT_EQ(band.Top, next);
    EXPECT_GT(band.Bottom, band.Top);
    next = band.Bottom;
  }
  EXPECT_EQ(next, 1000);
}

}  // namespace
