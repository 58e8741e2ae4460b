// A change of shown cell texts redraws only the rows around those cells:
// the painted picture equals a whole rendering of the same table, while a
// pixel planted in the kept picture far from the change shows that the rest
// was not drawn again. Changes that move more than those rows draw whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/Img.h"
#include "parts/RichText.h"
#include "parts/table/TableFixture.h"
#include "storage/VFile.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
constexpr int kRows = 30;
constexpr int kShownRows = 20;
// A pixel no rendering of these tables gives, planted at the bottom left.
constexpr std::uint32_t kPlanted = 0xFF123456u;
constexpr int kPlantX = 2, kPlantY = kHeight - 3;

struct TRepaintCase {
  const char* Name;
  std::function<void(TTableObjData&)> Setup;
  int Column, Row;
  const char* Text;
  // The change can be drawn over the rows around it alone.
  bool BandOnly;
};

class TableRepaint : public TableFixture, public ::testing::WithParamInterface<TRepaintCase> {
 protected:
  TableRepaint() {
    part->Width = kWidth, part->Height = kHeight;
    TTableObjData& t = Table();
    t.Settings.fontname = "ＭＳ ゴシック";
    t.SetTableSize(4, kRows, false);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < kRows; ++r) t.Cells[static_cast<std::size_t>(c * kRows + r)] = std::to_string(c * 10 + r);
    t.DispItems[0].rowe = kShownRows;
  }
  TImg Paint() {
    TImg target(CentredBox(kWidth, kHeight));
    part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
    return target;
  }
  void PlantInKeptPicture() {
    TVFile kept(&File(), part->GetPath() + "!2");
    ASSERT_EQ(kept.Size(), std::int64_t{kWidth} * kHeight * 4);
    const std::uint8_t bytes[4] = {0x56, 0x34, 0x12, 0xFF};
    kept.Seek((kPlantY * kWidth + kPlantX) * 4);
    kept.Write(bytes, 4);
  }
};

TEST_P(TableRepaint, OneChangedCellPaintsAsAWholeRendering) {
  const TRepaintCase& c = GetParam();
  c.Setup(Table());
  Table().OnDataChanged(nullptr, 0);
  Paint();
  PlantInKeptPicture();
  Table().SetCellText(c.Row, c.Column, c.Text);
  ASSERT_TRUE(Table().NeedsRender);
  const TImg changed = Paint();
  EXPECT_EQ(Pixel(changed, kPlantX, kPlantY) == kPlanted, c.BandOnly);

  // The same table made again from its stored record renders whole.
  Table().Save(false);
  Reopen();
  Table().OnDataChanged(nullptr, 0);
  const TImg whole = Paint();
  ASSERT_NE(Pixel(whole, kPlantX, kPlantY), kPlanted);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((x != kPlantX || y != kPlantY) && Pixel(changed, x, y) != Pixel(whole, x, y)) ++differing;
  EXPECT_EQ(differing, 0);
}

void NoSetup(TTableObjData&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableRepaint,
    ::testing::Values(
        TRepaintCase{"Plain", NoSetup, 1, 1, "7", true},
        // Text spilling over its neighbours, then short: the whole row's
        // width is drawn again.
        TRepaintCase{"LongTextShrinks",
                     [](TTableObjData& t) { t.Cells[static_cast<std::size_t>(kRows + 1)] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; }, 1, 1, "1",
                     true},
        TRepaintCase{"LongTextGrows", NoSetup, 2, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true},
        // A gradient over the whole box and colours scaled over a fixed
        // range: the band takes its place in both.
        TRepaintCase{"GradientAndFixedScale",
                     [](TTableObjData& t) {
                       t.Settings.backtype = static_cast<std::int8_t>(TBackgroundType::FromTop);
                       t.Settings.backcolor1 = 0xFF0000, t.Settings.backcolor2 = 0x00FF00;
                       t.DispItems[0].imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
                       t.DispItems[0].ymin = "0", t.DispItems[0].ymax = "100";
                     },
                     1, 2, "90", true},
        // Texts at the bottom of their rows and a name column.
        TRepaintCase{"BottomAlignedWithNames",
                     [](TTableObjData& t) {
                       t.DispItems[0].xscalealign = static_cast<std::int8_t>(TTextAlign::Right);
                       t.DispItems[0].colname = 1, t.DispItems[0].cols = 1;
                     },
                     0, 3, "名前", true},
        // Two items side by side show the same cell.
        TRepaintCase{"TwoItems",
                     [](TTableObjData& t) {
                       t.DispItems[0].xdispepos = 50, t.DispItems[0].ydispepos = 50;
                       t.DispItems.push_back(t.DispItems[0]);
                       t.DispItems[1].xdispspos = 50, t.DispItems[1].xdispepos = 100;
                       t.DispItems[1].rowe = 4;
                     },
                     3, 0, "-5", true},
        // A cell no item shows: nothing is drawn again.
        TRepaintCase{"CellNotShown", NoSetup, 1, kRows - 1, "7", true},
        // The colours scale over the cells' own range, which the new value
        // widens: every cell's colour moves.
        TRepaintCase{"ScaleRangeMoves",
                     [](TTableObjData& t) {
                       t.DispItems[0].imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
                     },
                     1, 1, "500", false},
        // The selection column shows other rows after the change.
        TRepaintCase{"SelectionColumnHidesARow", [](TTableObjData& t) { t.DispItems[0].selectcol = 4; }, 3, 2, "0",
                     false}),
    [](const ::testing::TestParamInfo<TRepaintCase>& info) { return std::string(info.param.Name); });

}  // namespace
