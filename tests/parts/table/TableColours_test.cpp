// The colour rules of series and data points, and the pages of image parts
// shown as markers.

#include <gtest/gtest.h>

#include "core/Img.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFixture.h"

namespace {

class TableColours : public TableFixture {
 protected:
  TableColours() {
    Table().SetTableSize(3, 4, false);
    TTableDispItem& d = item();
    d.linecolors = 0xFF0000, d.linecolore = 0x0000FF;
    d.imgcolors = 0x00FF00, d.imgcolore = 0xFF00FF;
  }
  TTableDispItem& item() { return Table().DispItems[0]; }
  // The layout of the item as its drawing resolves it.
  void Resolve(std::uint32_t kind, bool byRow, bool bySeries) {
    item().disptype = kind;
    item().changecolor1 = byRow;
    item().changecolor2 = bySeries;
    Table().ShownRows(item());
  }
};

TEST_F(TableColours, SeriesAndPointsStepThroughTheRange) {
  TTableObjData& t = Table();
  const std::uint32_t line = static_cast<std::uint32_t>(TDisplayKind::Line);
  Resolve(line, false, true);
  EXPECT_EQ(t.LineColor(item(), 1, 3), ColorStep(0xFF0000, 0x0000FF, 1, 3));
  Resolve(line, true, false);
  EXPECT_EQ(t.LineColor(item(), 1, 3), ColorStep(0xFF0000, 0x0000FF, 3, 4));
  Resolve(line, true, true);
  EXPECT_EQ(t.LineColor(item(), 1, 3), ColorStep(0xFF0000, 0x0000FF, 3 + 1 * 4, 12));
  EXPECT_EQ(t.ImageColor(item(), 1, 3), ColorStep(0x00FF00, 0xFF00FF, 7, 12));
  Resolve(line, false, false);
  EXPECT_EQ(t.LineColor(item(), 2, 3), 0xFFFF0000u);
  // Time charts colour their lines by series only, their boxes by point too.
  Resolve(static_cast<std::uint32_t>(TDisplayKind::TimeChart), true, false);
  EXPECT_EQ(t.LineColor(item(), 1, 2), 0xFFFF0000u);
  EXPECT_EQ(t.ImageColor(item(), 1, 2), ColorStep(0x00FF00, 0xFF00FF, 2, 4));
  // A pie of one row counts the rest of its circle as a second point.
  item().rows = 2, item().rowe = 3;
  Resolve(static_cast<std::uint32_t>(TDisplayKind::Pie), true, false);
  EXPECT_EQ(t.ImageColor(item(), 0, 1), ColorStep(0x00FF00, 0xFF00FF, 1, 2));
}

TEST_F(TableColours, StepsInterpolateHueSaturationAndValue) {
  EXPECT_EQ(ColorStep(0xFF0000, 0x0000FF, 0, 5), 0xFFFF0000u);
  EXPECT_EQ(ColorStep(0xFF0000, 0x0000FF, 4, 5), 0xFF0000FFu);
  // Red (0 degrees) to blue (240) passes green at the middle, never magenta.
  EXPECT_EQ(ColorStep(0xFF0000, 0x0000FF, 2, 5), 0xFF00FF00u);
  EXPECT_EQ(ColorStep(0x000000, 0xFFFFFF, 1, 3), 0xFF7F7F7Fu);
  EXPECT_EQ(ColorStep(0xFF0000, 0x0000FF, 3, 1), 0xFFFF0000u);  // fewer than two steps
}

TEST_F(TableColours, MarkerPagesFollowThePointsOfAnImagePart) {
  TObj* marks = new TObj(root.get(), "marks", kKindImage, 0);
  marks->InsertPage(1, "", -1);
  marks->InsertPage(2, "", -1);
  marks->PagePos = 0.5;
  TTableObjData& t = Table();
  const std::uint32_t bar = static_cast<std::uint32_t>(TDisplayKind::Bar);
  Resolve(bar, false, false);
  EXPECT_EQ(t.MarkerPage(item(), marks, 2, 3), 0.5);
  Resolve(bar, false, true);
  EXPECT_EQ(t.MarkerPage(item(), marks, 2, 3), 2.5);
  Resolve(bar, true, false);
  EXPECT_EQ(t.MarkerPage(item(), marks, 2, 4), 1.5);
  Resolve(bar, true, true);
  EXPECT_EQ(t.MarkerPage(item(), marks, 1, 1), 2.5);  // point 1 + series 1 x 4 rows
}

TEST_F(TableColours, MarkerPartIsStretchedOverItsRectangle) {
  TObj* mark = new TObj(root.get(), "mark", kKindImage, 0);
  mark->Width = 16, mark->Height = 16;
  TImg red(16, 16);
  red.Fill(0xFFFF0000u);
  mark->TypeData->SetFrameImage(0, &red, nullptr);
  TImg image(CentredBox(20, 20));
  Table().DrawMarkerPart(mark, image, 2, 2, 9, 9, -1, true);
  // 7 pixels grow to 8 for an even marker, centred at pixel (6, 6); shrunk,
  // the part is sampled by the nearest pixel.
  EXPECT_EQ(image.Pixels[2 * 20 + 2], 0xFFFF0000u);
  EXPECT_EQ(image.Pixels[9 * 20 + 9], 0xFFFF0000u);
  EXPECT_EQ(image.Pixels[11 * 20 + 11], 0u);
  EXPECT_EQ(image.Pixels[1 * 20 + 1], 0u);
}

}  // namespace
