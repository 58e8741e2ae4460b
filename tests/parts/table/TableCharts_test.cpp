// Chart scales and the chart kinds: the scale rules, pixel checks of what
// each kind must show, goldens of our own renderer (looked at once, by eye)
// and scale texts and cells of any content.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Img.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFixture.h"
#include "support/GoldenPicture.h"

namespace {

// The 241 by 161 box with no work offsets puts the chart over the whole box, so the centre the
// tests probe is (120, 80) and the usable height is 160.
class TableCharts : public TableFixture {
 protected:
  TableCharts() {
    part->Width = 241, part->Height = 161;
    TTableObjData& t = Table();
    t.Settings.fontname = "ＭＳ ゴシック";
    t.WorkOffsets = {0, 0, 0, 0};
  }
  // One display item of the kind over the whole box, with a cell grid.
  TTableDispItem& Chart(TDisplayKind kind, std::int32_t columns, const std::vector<std::string>& cells) {
    // OneItem makes cells.size() / columns rows, rounded down; the item then gets a line and
    // markers of size 0.
    TTableDispItem& item = OneItem(kind, columns, cells);
    item.linetype = 1;
    item.imgtype = 1;
    item.imgsize = 0;
    return item;
  }
  // No line, and values from 0 to 10 with neither scales nor lattices drawn.
  static void BareFromZeroToTen(TTableDispItem& item) {
    item.linetype = 0;
    item.ymin = "0";
    item.ymax = "10";
    // Hiding scales and lattices keeps labels and grid lines off the pixels the tests probe.
    item.xhidescale = item.yhidescale = 1;
    item.xhidelattice = item.yhidelattice = 1;
  }
  TImg Rendered() {
    TImg image(CentredBox(part->Width, part->Height));
    Table().RenderItems(image);
    return image;
  }
};

// The leading digit is kept and the rest truncated, so 9.99 gives 9 rather than 10; zero and
// infinity have no leading digit and give 1.
TEST(TableScaleRules, OneDigitSteps) {
  const std::pair<double, double> cases[] = {{37, 30}, {0.37, 0.3}, {9.99, 9}, {100, 100}, {4.15, 4}};
  for (const auto& [s, step] : cases) EXPECT_NEAR(OneDigitStep(s), step, 1e-12) << s;
  EXPECT_EQ(OneDigitStep(0), 1);
  EXPECT_EQ(OneDigitStep(INFINITY), 1);
}

// The decimals follow the first significant place of the step: two for 0.05, and one for -0.5,
// whose sign is ignored. Steps of 2e-7 and 5e6 switch to the exponent form.
TEST(TableScaleRules, FormatsFollowTheStep) {
  EXPECT_EQ(AutoScaleFormat(4), "0");
  EXPECT_EQ(AutoScaleFormat(0.05), "0.00");
  EXPECT_EQ(AutoScaleFormat(2e-7), "0.00E00");
  EXPECT_EQ(AutoScaleFormat(5e6), "0.00E00");
  EXPECT_EQ(AutoScaleFormat(-0.5), "0.0");
}

// About 3.33 maps down to 2, and a negative unit maps to its size. On a unit of 0.5, 3.7 rounds
// down to 3.5; a zero unit leaves the value as it is.
TEST(TableScaleRules, NiceUnits) {
  EXPECT_DOUBLE_EQ(NiceUnit(0.5), 0.5);
  EXPECT_DOUBLE_EQ(NiceUnit(1), 1);
  EXPECT_DOUBLE_EQ(NiceUnit(100.0 / 30), 2);
  EXPECT_DOUBLE_EQ(NiceUnit(-0.5), 0.5);
  EXPECT_EQ(NiceUnit(0), 0);
  EXPECT_DOUBLE_EQ(RoundToNiceUnit(3.7, 0.5), 3.5);
  EXPECT_DOUBLE_EQ(RoundToNiceUnit(3.7, 0), 3.7);
}

// With all values positive the scale starts at 0; 12 plus 5 % of the range 9 is 12.45, which
// rounds up to 16 on the step of 4.
TEST_F(TableCharts, ValueScaleFromTheData) {
  Chart(TDisplayKind::Line, 1, {"3", "7", "12"});
  TTableObjData& t = Table();
  t.Settings.fontsize = 20;
  t.ComputeCategoryScales(t.DispItems[0], 300, 200);
  EXPECT_DOUBLE_EQ(t.ValMin, 0);
  EXPECT_DOUBLE_EQ(t.ValStep, 4);
  EXPECT_DOUBLE_EQ(t.ValMax, 16);
  EXPECT_DOUBLE_EQ(t.CatMin, 0);
  EXPECT_DOUBLE_EQ(t.CatMax, 2);
}

TEST_F(TableCharts, AllNegativeValuesEndAtZero) {
  Chart(TDisplayKind::Bar, 1, {"-3", "-7", "-12"});
  TTableObjData& t = Table();
  t.ComputeCategoryScales(t.DispItems[0], 300, 200);
  EXPECT_DOUBLE_EQ(t.ValMax, 0);
  // 12 + 5 % of 9 below, rounded down to the step of 4.
  EXPECT_DOUBLE_EQ(t.ValMin, -16);
}

// Limits are kept as given even with the minimum above the maximum; the step turns negative so
// that it moves from 100 towards 0.
TEST_F(TableCharts, DownwardScaleHasANegativeStep) {
  TTableDispItem& item = Chart(TDisplayKind::Line, 1, {"3", "7"});
  item.ymin = "100";
  item.ymax = "0";
  TTableObjData& t = Table();
  t.ComputeCategoryScales(item, 300, 200);
  EXPECT_DOUBLE_EQ(t.ValMin, 100);
  EXPECT_DOUBLE_EQ(t.ValMax, 0);
  EXPECT_LT(t.ValStep, 0);
}

// A step of 0.001 over 0 to 10 would give 10000 intervals; it is widened to 0.1, which gives a
// hundred.
TEST_F(TableCharts, TooFineAStepIsWidened) {
  TTableDispItem& item = Chart(TDisplayKind::Line, 1, {"3", "7"});
  item.ymin = "0";
  item.ymax = "10";
  item.yinc = "0.001";
  TTableObjData& t = Table();
  t.ComputeCategoryScales(item, 300, 200);
  EXPECT_DOUBLE_EQ(t.ValStep, 0.1);
}

// All 49 pairs of limit texts, with the step text equal to the maximum, must give finite limits
// and a nonzero step. This holds even for "nan", a subnormal, or ±1e308, whose difference
// overflows.
TEST_F(TableCharts, ScaleTextsOfAnyContent) {
  const char* texts[] = {"", "abc", "1e308", "-1e308", "0", "nan", "1e-320"};
  for (const char* min : texts)
    for (const char* max : texts) {
      TTableDispItem& item = Chart(TDisplayKind::Line, 2, {"1e308", "-1e308", "", "x"});
      item.ymin = min;
      item.ymax = max;
      item.yinc = max;
      TTableObjData& t = Table();
      t.ComputeCategoryScales(item, 300, 200);
      EXPECT_TRUE(std::isfinite(t.ValMin) && std::isfinite(t.ValMax) && std::isfinite(t.ValStep)) << min << "/" << max;
      EXPECT_NE(t.ValStep, 0);
      Rendered();
    }
}

// Kinds 1 to 8 are each rendered twice, with sizes at the ends of the 32-bit range, a column range
// that ends before it starts, and negative or huge fonts. Only that the render finishes is
// checked.
TEST_F(TableCharts, EveryKindSurvivesHostileItems) {
  for (std::uint32_t kind = 1; kind <= 8; ++kind) {
    TTableDispItem& item = Chart(static_cast<TDisplayKind>(kind), 4, {"1e308", "-1e308", "nan", "", "0", "0", "0", "0"});
    item.imgsize = -2147483647 - 1;
    item.linewidth = 2147483647;
    item.ydispaxispos = 127;
    item.xdispaxispos = -128;
    item.cols = 7;
    item.cole = -3;
    Table().Settings.fontsize = -1.0f / 3;
    Rendered();
    item.imgsize = 100000;
    item.linewidth = -5;
    item.cols = -5;
    Table().Settings.fontsize = 1e30f;
    Rendered();
  }
}

// One row gives the category axis no span, so the point lands mid-width at x 120; the value 5 on 0
// to 10 puts it at y 80.
TEST_F(TableCharts, OneRowLineIsADotInTheMiddle) {
  TTableDispItem& item = Chart(TDisplayKind::Line, 1, {"5"});
  item.imgtype = 1;
  item.imgsize = 8;
  // Colours are given as 0xRRGGBB and read back with a full alpha byte, so 0x00FF00 appears as
  // 0xFF00FF00.
  item.imgcolors = 0x00FF00;
  item.ymin = "0";
  item.ymax = "10";
  item.xhidescale = item.yhidescale = 1;
  const TImg image = Rendered();
  // The marker at the centre of the area.
  EXPECT_EQ(Pixel(image, 120, 80), 0xFF00FF00u);
  EXPECT_NE(Pixel(image, 60, 80), 0xFF00FF00u);
}

TEST_F(TableCharts, BaselineFollowsTheScale) {
  TTableDispItem& item = Chart(TDisplayKind::Bar, 1, {"30", "30"});
  item.imgcolors = 0x00FF00;
  item.changecolor2 = 0;
  item.xhidescale = item.yhidescale = 1;
  item.ymin = "10";
  item.ymax = "50";
  // Bars from 10 (the bottom) up to 30 (half the height).
  const TImg from10 = Rendered();
  EXPECT_EQ(Pixel(from10, 0, 150), 0xFF00FF00u);
  EXPECT_EQ(Pixel(from10, 0, 90), 0xFF00FF00u);
  EXPECT_NE(Pixel(from10, 0, 70), 0xFF00FF00u);
  // From -10, bars start at 0, a sixth up the scale.
  item.ymin = "-10";
  const TImg from0 = Rendered();
  EXPECT_NE(Pixel(from0, 0, 150), 0xFF00FF00u);
  EXPECT_EQ(Pixel(from0, 0, 110), 0xFF00FF00u);
}

// Every value is 5, so the line runs at y 80. Row 0 must hold no fill, and row 120 must be filled
// over more than half the width. 999 rows put about four points into each pixel column.
TEST_F(TableCharts, DenseAreaFillsOnlyBetweenItsLineAndBase) {
  // More rows than pixel columns put several points in one column.
  for (const int rows : {100, 999}) {
    TTableDispItem& item = Chart(TDisplayKind::Area, 1, std::vector<std::string>(static_cast<std::size_t>(rows), "5"));
    item.imgcolors = item.imgcolore = 0x00FF00;
    BareFromZeroToTen(item);
    const TImg image = Rendered();
    int top = 0, band = 0;
    for (int x = 0; x < image.Width; ++x) {
      top += Pixel(image, x, 0) == 0xFF00FF00u;
      band += Pixel(image, x, 120) == 0xFF00FF00u;
    }
    EXPECT_EQ(top, 0) << rows;
    EXPECT_GT(band, image.Width / 2) << rows;
  }
}

TEST_F(TableCharts, UnstackedBarsStandSideBySide) {
  // Three rows over 120 pixels: a pitch of 60, bars 16 wide.
  part->Width = 121;
  // Each column is a series over three categories; values of 5 reach y 80, so y 140 crosses all
  // nine bars.
  TTableDispItem& item = Chart(TDisplayKind::Bar, 3, {"5", "5", "5", "5", "5", "5", "5", "5", "5"});
  item.imgsize = 12;
  BareFromZeroToTen(item);
  const TImg image = Rendered();
  const std::uint32_t series[] = {ColorStep(item.imgcolors, item.imgcolore, 0, 3),
                                  ColorStep(item.imgcolors, item.imgcolore, 1, 3),
                                  ColorStep(item.imgcolors, item.imgcolore, 2, 3)};
  // The middle category at x 60: bars at 36..51, 52..67, 68..83.
  const int y = 140;
  // The three 16-pixel bars take 48 pixels centred on x 60, running from 60 - 24 = 36 to 83 with
  // no gap between them.
  EXPECT_NE(Pixel(image, 35, y), series[0]);
  EXPECT_EQ(Pixel(image, 36, y), series[0]);
  EXPECT_EQ(Pixel(image, 51, y), series[0]);
  EXPECT_EQ(Pixel(image, 52, y), series[1]);
  EXPECT_EQ(Pixel(image, 67, y), series[1]);
  EXPECT_EQ(Pixel(image, 68, y), series[2]);
  EXPECT_EQ(Pixel(image, 83, y), series[2]);
  EXPECT_NE(Pixel(image, 84, y), series[2]);
}

TEST_F(TableCharts, OneRowPieFillsItsFraction) {
  TTableDispItem& item = Chart(TDisplayKind::Pie, 1, {"0.25"});
  item.changecolor1 = 1;
  const TImg image = Rendered();
  const std::uint32_t filled = ColorStep(item.imgcolors, item.imgcolore, 0, 2);
  const std::uint32_t rest = ColorStep(item.imgcolors, item.imgcolore, 1, 2);
  // The centre at (120, 80), radius 76.
  EXPECT_EQ(Pixel(image, 150, 50), filled);
  EXPECT_EQ(Pixel(image, 90, 50), rest);
  EXPECT_EQ(Pixel(image, 150, 110), rest);
  EXPECT_EQ(Pixel(image, 90, 110), rest);
}

TEST_F(TableCharts, PieHoleOfHalfTheRadius) {
  TTableDispItem& item = Chart(TDisplayKind::Pie, 1, {"1", "1"});
  item.ydispaxispos = 50;
  item.imgcolors = item.imgcolore = 0x00FF00;
  const TImg image = Rendered();
  // R = 80 - 2 = 78; the hole up to 39 stays white.
  EXPECT_EQ(Pixel(image, 120 + 30, 80), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(image, 120 + 50, 80), 0xFF00FF00u);
}

// A total of zero gives no slice a share, so the whole circle takes the third row's colour, step 2
// of 3.
TEST_F(TableCharts, AllZeroPieFillsItsLastSlice) {
  TTableDispItem& item = Chart(TDisplayKind::Pie, 1, {"0", "0", "0"});
  item.changecolor1 = 1;
  const TImg image = Rendered();
  EXPECT_EQ(Pixel(image, 150, 50), ColorStep(item.imgcolors, item.imgcolore, 2, 3));
}

TEST_F(TableCharts, TimeChartDrawsLevelsAndEdges) {
  TTableDispItem& item = Chart(TDisplayKind::TimeChart, 1, {"0", "0", "1", "1", "0"});
  item.imgsize = 10;
  item.linecolors = 0x00FF00;
  item.xhidescale = 1;
  item.xhidelattice = 1;
  const TImg image = Rendered();
  const std::uint32_t line = 0xFF00FF00u;
  // Five runs of 48 pixels; the high level at 10, the low at 160 - 10.
  EXPECT_EQ(Pixel(image, 48, 150), line);
  EXPECT_NE(Pixel(image, 48, 10), line);
  EXPECT_EQ(Pixel(image, 96, 80), line);  // the rising edge
  EXPECT_EQ(Pixel(image, 144, 10), line);
  EXPECT_NE(Pixel(image, 144, 150), line);
  EXPECT_EQ(Pixel(image, 192, 80), line);  // the falling edge
  EXPECT_EQ(Pixel(image, 216, 150), line);
  ExpectGoldenPicture("table", "time_chart", image);
}

// The cell "1" draws the mark, while 0.5 and an empty cell leave the centre white, so not every
// nonzero value turns the box on.
TEST_F(TableCharts, CheckBoxIsBlackOnlyWhenOn) {
  TTableDispItem& item = Chart(TDisplayKind::CheckBox, 1, {"1"});
  item.imgtype = 0;
  EXPECT_EQ(Pixel(Rendered(), 120, 80), 0xFF000000u);
  Table().Cells = {"0.5"};
  EXPECT_EQ(Pixel(Rendered(), 120, 80), 0xFFFFFFFFu);
  Table().Cells = {""};
  EXPECT_EQ(Pixel(Rendered(), 120, 80), 0xFFFFFFFFu);
}

TEST_F(TableCharts, PushButtonDrawsPressedWhileHeld) {
  TTableDispItem& item = Chart(TDisplayKind::PushButton, 1, {"0"});
  item.wallcolor1 = 0xC0C0C0;
  item.wallcolor2 = 0x404040;
  const std::uint32_t released = Pixel(Rendered(), 120, 80);
  Table().Cells = {"1"};
  const std::uint32_t pressed = Pixel(Rendered(), 120, 80);
  EXPECT_NE(released, pressed);
  Table().Cells = {"0"};
  // A nonzero PressTime keeps the pressed look while the cell is 0; ReleasePress sets it to zero
  // and the released look returns.
  Table().PressTime = 5;
  EXPECT_EQ(Pixel(Rendered(), 120, 80), pressed);
  Table().ReleasePress();
  EXPECT_EQ(Table().PressTime, 0u);
  EXPECT_EQ(Pixel(Rendered(), 120, 80), released);
}

// The capture-free lambdas in the case table convert to this plain function pointer.
struct TGoldenCase {
  const char* Name;
  TDisplayKind Kind;
  void (*Adjust)(TTableDispItem&);
};

// All cases share 4 rows of 3 series, the margins and the titles. Adjust runs last, so each
// picture differs only in its kind and its own fields.
TEST_F(TableCharts, Goldens) {
  const TGoldenCase cases[] = {
      {"line", TDisplayKind::Line, [](TTableDispItem& i) { i.imgsize = 6; }},
      {"line_inner", TDisplayKind::Line, [](TTableDispItem& i) { i.xinnerscale = i.yinnerscale = 1, i.linewidth = 3; }},
      {"area_stacked", TDisplayKind::Area, [](TTableDispItem& i) { i.stack = 1; }},
      {"bar", TDisplayKind::Bar, [](TTableDispItem& i) { i.imgsize = 4; }},
      {"bar_sideways", TDisplayKind::Bar, [](TTableDispItem& i) { i.horzdisp = 1, i.imgsize = 4; }},
      {"bar_stacked", TDisplayKind::Bar, [](TTableDispItem& i) { i.stack = 1, i.imgsize = 10; }},
      {"pie", TDisplayKind::Pie, [](TTableDispItem& i) { i.changecolor1 = 1; }},
      {"pie_hole", TDisplayKind::Pie, [](TTableDispItem& i) { i.changecolor1 = 1, i.ydispaxispos = 40; }},
      {"bubble", TDisplayKind::Bubble, [](TTableDispItem& i) { i.imgsize = 2; }},
  };
  // Margins for the scale labels and titles.
  for (const TGoldenCase& c : cases) {
    TTableDispItem& item = Chart(c.Kind, 3, {"1", "4", "2", "6", "3", "2", "5", "1", "4", "2", "3", "3"});
    Table().WorkOffsets = {34, 6, 12, 30};
    item.xtitle = "月";
    item.ytitle = "人数";
    item.colname = 0;
    c.Adjust(item);
    ExpectGoldenPicture("table", std::string("chart_") + c.Name, Rendered());
  }
}

}  // namespace
