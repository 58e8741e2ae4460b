// The rendering frame and the table display: goldens of our own renderer
// (looked at once, by eye), the exact colours and layout rules, the guard,
// and the pictures kept in "!1" and "!2".

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Img.h"
#include "model/PageEffectHost.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFixture.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/MemoryStream.h"
#include "support/GoldenPicture.h"

namespace {

class TableRender : public TableFixture {
 protected:
  TableRender() {
    part->Width = 160, part->Height = 100;
    Table().Settings.fontname = "ＭＳ ゴシック";
  }
  // The table's rendering of its box, as its paint takes it.
  TImg Rendered() {
    TImg image(CentredBox(part->Width, part->Height));
    Table().RenderItems(image);
    return image;
  }
  void Fill(const std::vector<std::string>& cells) {
    Table().Cells = cells;
  }
};

TEST_F(TableRender, DefaultTable) {
  const TImg image = Rendered();
  // The item's white wall inside the frame, black frame lines at its edges.
  EXPECT_EQ(Pixel(image, 40, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(image, 0, 50), 0xFF000000u);
  EXPECT_EQ(Pixel(image, 158, 50), 0xFF000000u);
  ExpectGoldenPicture("table", "default", image);
}

TEST_F(TableRender, ColourScaleWithFixedLimits) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 4, false);
  Fill({"0", "50", "100", "150"});
  TTableDispItem& item = t.DispItems[0];
  item.imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
  item.ymin = "0";
  item.ymax = "100";
  const TImg image = Rendered();
  // Rows 25 pixels high; sampled away from the grid lines and texts.
  const std::uint32_t start = Opaque(item.imgcolors), end = Opaque(item.imgcolore);
  EXPECT_EQ(Pixel(image, 150, 12), start);
  EXPECT_EQ(Pixel(image, 150, 37), ColorStep(item.imgcolors, item.imgcolore, 2048, 4096));
  EXPECT_EQ(Pixel(image, 150, 62), end);
  EXPECT_EQ(Pixel(image, 150, 87), end);
  // With colouring above the maximum, 150 takes the line's end colour.
  item.linetype = static_cast<std::int8_t>(TOutOfRange::Above);
  item.linecolore = 0x00FF00;
  EXPECT_EQ(Pixel(Rendered(), 150, 87), 0xFF00FF00u);
  item.linetype = 0;
  ExpectGoldenPicture("table", "colour_scale", Rendered());
}

TEST_F(TableRender, NameColumnStaysUncolouredBehindItsGridLine) {
  TTableObjData& t = Table();
  t.SetTableSize(2, 3, false);
  Fill({"A", "B", "C", "1", "2", "3"});
  TTableDispItem& item = t.DispItems[0];
  item.colname = 1;  // column 0 names the rows
  item.cols = 1;
  item.imgtype = static_cast<std::int8_t>(TCellColouring::Scale);
  const TImg image = Rendered();
  EXPECT_EQ(Pixel(image, 75, 16), 0xFFFFFFFFu);  // the name column's wall
  EXPECT_EQ(Pixel(image, 78, 16), 0xFF000000u);  // the grid line at its right edge
  EXPECT_EQ(Pixel(image, 150, 16), Opaque(item.imgcolors));
  ExpectGoldenPicture("table", "name_column", image);
}

TEST_F(TableRender, SelectedEmptyCellAndNumberFormats) {
  TTableObjData& t = Table();
  t.SetTableSize(2, 2, false);
  Fill({"3.14159", "abc", "", "7"});
  t.SelRow = 0;
  t.SelCol = 1;
  t.DispItems[0].yscalefmt = "0.00";
  ExpectGoldenPicture("table", "format_digits", Rendered());
  t.DispItems[0].yscalefmt = "OK";
  ExpectGoldenPicture("table", "format_text", Rendered());
}

TEST_F(TableRender, BackgroundsAndWallsByType) {
  TTableObjData& t = Table();
  t.Settings.backcolor1 = 0xFF0000;
  t.Settings.backcolor2 = 0x0000FF;
  t.Settings.leftoff = t.Settings.rightoff = t.Settings.topoff = t.Settings.bottomoff = 40;
  t.ResetOffsets();
  TTableDispItem& item = t.DispItems[0];
  item.wallcolor1 = 0x00FF00;
  item.wallcolor2 = 0x000000;
  // Pixel (x, y) of the 160 x 100 background: f of each gradient, then red
  // mixed toward blue by it.
  const auto mixed = [](std::int64_t f) {
    return 0xFF000000u | static_cast<std::uint32_t>(((65536 - f) * 255) >> 16) << 16 |
           static_cast<std::uint32_t>((f * 255) >> 16);
  };
  const struct {
    std::int8_t type;
    std::uint32_t at0, at1;  // pixels (0, 0) and (159, 99)
  } backgrounds[] = {
      {0, 0, 0},
      {1, 0xFFFF0000u, 0xFFFF0000u},
      {2, mixed(0), mixed(99 * 65536 / 100)},
      {3, mixed(0), mixed(159 * 65536 / 160)},
      {4, mixed(0), mixed(159 * 32768 / 160 + 99 * 32768 / 100)},
      {5, mixed(159 * 32768 / 160), mixed(99 * 32768 / 100)},
  };
  for (const auto& b : backgrounds) {
    t.Settings.backtype = b.type;
    item.walltype = b.type;
    const TImg image = Rendered();
    SCOPED_TRACE(int(b.type));
    EXPECT_EQ(Pixel(image, 0, 0), b.at0);
    EXPECT_EQ(Pixel(image, 159, 99), b.at1);
    ExpectGoldenPicture("table", "fill_" + std::to_string(b.type), image);
  }
}

// Pictures drawn no larger than their part keep the part's own pixels; drawn
// larger, they are smoothed. The part is a checker of single red and blue
// pixels, so that any smoothing shows as a third colour.
TEST_F(TableRender, PartsDrawnNoLargerKeepTheirPixelsAndLargerOnesAreSmoothed) {
  constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
  const auto checkered = [&](const char* name, int w, int h) {
    TObj* picture = new TObj(part, name, kKindImage, 0);
    picture->Width = w, picture->Height = h;
    TImg checker(w, h);
    for (int i = 0; i < w * h; ++i) checker.Pixels[i] = (i / w + i % w) % 2 ? kBlue : kRed;
    picture->TypeData->SetFrameImage(0, &checker, nullptr);
    return picture;
  };
  // Red, blue and other visible pixels of rows [0, rows) of the image.
  const auto colours = [](const TImg& image, int rows) {
    std::array<int, 2> counts{};
    for (int i = 0; i < image.Width * rows; ++i) {
      const std::uint32_t p = image.Pixels[i];
      if (p == kRed || p == kBlue)
        ++counts[0];
      else if (p >> 24 != 0)
        ++counts[1];
    }
    return counts;
  };
  TTableObjData& t = Table();
  TObj* mark = checkered("mark", 16, 16);
  const struct {
    const char* name;
    std::int64_t left, top, right, bottom;
    bool own;
  } markers[] = {
      {"marker_reduced", 4, 4, 15, 15, true},
      {"marker_enlarged", 2, 2, 29, 29, false},
  };
  for (const auto& c : markers) {
    SCOPED_TRACE(c.name);
    TImg image(CentredBox(32, 32));
    t.DrawMarkerPart(mark, image, c.left, c.top, c.right, c.bottom, -1, true);
    const auto [own, other] = colours(image, 32);
    EXPECT_GT(own + other, 100);  // the part was drawn
    if (c.own)
      EXPECT_EQ(other, 0);
    else
      EXPECT_GT(other, own);
    ExpectGoldenPicture("table", std::string("sampling_") + c.name, image);
  }

  // The background picture stretched over the 160 x 100 box; the top 20
  // rows lie above the chart.
  t.Settings.leftoff = t.Settings.rightoff = t.Settings.topoff = t.Settings.bottomoff = 40;
  t.ResetOffsets();
  t.Settings.backtype = static_cast<std::int8_t>(TBackgroundType::Picture);
  const struct {
    const char* name;
    int w, h;
    bool own;
  } backgrounds[] = {
      {"background_reduced", 240, 150, true},
      {"background_enlarged", 100, 60, false},
  };
  for (const auto& c : backgrounds) {
    SCOPED_TRACE(c.name);
    t.Settings.backname = c.name;
    checkered(c.name, c.w, c.h);
    const TImg image = Rendered();
    const auto [own, other] = colours(image, 20);
    EXPECT_EQ(own + other, 160 * 20);
    if (c.own)
      EXPECT_EQ(other, 0);
    else
      EXPECT_GT(other, own);
    ExpectGoldenPicture("table", std::string("sampling_") + c.name, image);
  }
}

TEST(TableDrawing, DashedLineRestartsItsPatternAtItsStart) {
  TImg image(30, 3);
  DrawStyledLine(image, 24, 1, 0, 1, 1, static_cast<std::int32_t>(TLineType::Dashed), 0xFF000000u);
  std::string drawn;
  for (int x = 0; x < 30; ++x) drawn += Pixel(image, x, 1) ? '#' : '.';
  EXPECT_EQ(drawn, "########..########..#####.....");
  // A line two pixels wide takes the row above its own.
  TImg wide(5, 3);
  DrawStyledLine(wide, 0, 1, 4, 1, 2, static_cast<std::int32_t>(TLineType::Solid), 0xFF000000u);
  EXPECT_EQ(Pixel(wide, 2, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(wide, 2, 1), 0xFF000000u);
  EXPECT_EQ(Pixel(wide, 2, 2), 0u);
}

TEST_F(TableRender, PagePositionScrollsTheShownRowsByWindows) {
  TTableObjData& t = Table();
  t.SetTableSize(1, 20, false);
  TTableDispItem& item = t.DispItems[0];
  item.rowe = 5;  // rows 0 to 4
  const struct {
    double position;
    std::vector<std::int32_t> rows;
  } cases[] = {{0, {0, 1, 2, 3, 4}}, {1.0, {5, 6, 7, 8, 9}}, {3.7, {19}}};
  for (const auto& c : cases) {
    part->PagePos = c.position;
    EXPECT_EQ(t.ShownRows(item), c.rows) << c.position;
  }
}

TEST_F(TableRender, SelectionColumnKeepsRowsAboveZero) {
  TTableObjData& t = Table();
  t.SetTableSize(2, 6, false);
  Fill({"a", "b", "c", "d", "e", "f", "2", "0x1", "0", "-1", "", "abc"});
  TTableDispItem& item = t.DispItems[0];
  item.selectcol = 2;
  EXPECT_EQ(t.ShownRows(item), (std::vector<std::int32_t>{0, 1}));
  item.selectcol = 3;  // beyond the grid: every row
  EXPECT_EQ(t.ShownRows(item).size(), 6u);
}

TEST_F(TableRender, ZeroRowHeightsGiveTheGreyPictureAndOneReport) {
  TProgF compiler;
  TPrintF print;
  TTableObjData& t = Table();
  t.RowHeights.assign(5, 0);
  t.OnDataChanged(nullptr, 0);
  TImg target(CentredBox(part->Width, part->Height));
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Pixel(target, 80, 50), 0xFF808080u);
  EXPECT_EQ(Pixel(target, 0, 0), 0xFF808080u);
  ASSERT_EQ(print.Queue.size(), 1u);
  EXPECT_EQ(print.Queue[0], "board/T >> ﾗﾝﾀｲﾑｴﾗｰ 表ｸﾞﾗﾌ ｾﾞﾛ除算ｴﾗｰ");
  // The next change renders normally.
  t.RowHeights.assign(5, 16);
  t.OnDataChanged(nullptr, 0);
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Pixel(target, 40, 10), 0xFFFFFFFFu);
  EXPECT_EQ(print.Queue.size(), 1u);
}

TEST_F(TableRender, PaintTakesTheKeptPictureUntilAChange) {
  TTableObjData& t = Table();
  TImg target(CentredBox(part->Width, part->Height));
  t.OnDataChanged(nullptr, 0);
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_FALSE(t.NeedsRender);
  EXPECT_EQ(Stream("!2").size(), 160u * 100 * 4);
  // The compact picture is coded when something reads it, not by the paint.
  EXPECT_TRUE(Stream("!1").empty());
  t.BeforeStreamCopy();
  const std::vector<std::uint8_t> compact = Stream("!1");
  EXPECT_FALSE(compact.empty());
  // Without a change nothing renders: painted pixels come from "!2".
  TImg red(CentredBox(part->Width, part->Height));
  red.Fill(0xFFFF0000u);
  red.Area = red.Bounds;
  TVFile pixels(&File(), "board/T!2");
  WriteRawArea(red, &pixels, false);
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Pixel(target, 40, 10), 0xFFFF0000u);
  EXPECT_EQ(Stream("!1"), compact);

  // A new size with no change: "!1" (here all red) decoded at the new size
  // refills "!2"; nothing renders.
  Put("!1", CompactBytes(red, 100));
  part->Width = 80;
  TImg smaller(CentredBox(80, 100));
  part->DrawPart(smaller, smaller.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Stream("!2").size(), 80u * 100 * 4);
  EXPECT_EQ(Pixel(smaller, 40, 10), 0xFFFF0000u);
  EXPECT_FALSE(t.NeedsRender);
}

// An effect module that notes each call and paints the picture green.
class TGreenEffect : public TPageEffectHost {
 public:
  TGreenEffect() { SetPageEffectHost(this); }
  ~TGreenEffect() override { SetPageEffectHost(nullptr); }
  void ApplyEffect(TImg& target, TImg*, std::uint32_t word, double progress, TObj* part) override {
    Calls.push_back({word, progress, part});
    target.Fill(0xFF00FF00);
  }
  struct TCall {
    std::uint32_t Word;
    double Progress;
    TObj* Part;
  };
  std::vector<TCall> Calls;
};

TEST_F(TableRender, PageTransitionChangesThePaintedPictureOnly) {
  TGreenEffect effect;
  TTableObjData& t = Table();
  part->InsertPage(1, "", -1);
  part->CurPage = 0;
  part->SetPageEffect(0, 0x10000);
  part->PagePos = 0.25;
  TImg target(CentredBox(part->Width, part->Height));
  t.OnDataChanged(nullptr, 0);
  // Rendered afresh, then painted from the kept pixels: both pass through the effect.
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Pixel(target, 40, 10), 0xFF00FF00u);
  EXPECT_FALSE(t.NeedsRender);
  target.Fill(0);
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Pixel(target, 40, 10), 0xFF00FF00u);
  ASSERT_EQ(effect.Calls.size(), 2u);
  EXPECT_EQ(effect.Calls[0].Word, 0x10000u);
  EXPECT_DOUBLE_EQ(effect.Calls[0].Progress, 0.25);
  EXPECT_EQ(effect.Calls[0].Part, part);
  // The transition over, the kept picture is the table's own.
  part->PagePos = 0;
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(effect.Calls.size(), 2u);
  EXPECT_EQ(Pixel(target, 40, 10), 0xFFFFFFFFu);
}

TEST_F(TableRender, ZoomedPaintScalesTheKeptPictureWithoutRendering) {
  TTableObjData& t = Table();
  TImg target(CentredBox(part->Width, part->Height));
  t.OnDataChanged(nullptr, 0);
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  // The kept picture, marked: a rendering would draw the white wall again.
  TImg marked(CentredBox(part->Width, part->Height));
  marked.Fill(0xFF0000FFu);
  marked.Area = marked.Bounds;
  TVFile pixels(&File(), "board/T!2");
  WriteRawArea(marked, &pixels, false);
  const std::vector<std::uint8_t> compact = Stream("!1");
  // Twice the size: the drawing maps to the part's frame by halving.
  TImg zoomed(CentredBox(2 * part->Width, 2 * part->Height));
  TPartTransform twice;
  twice.fa = twice.fe = 2;
  twice.ia = twice.ie = 0.5;
  part->DrawPart(zoomed, zoomed.Bounds, twice, root.get(), 2, 2);
  EXPECT_EQ(Pixel(zoomed, 160, 100), 0xFF0000FFu);
  EXPECT_EQ(Pixel(zoomed, 10, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(zoomed, 310, 190), 0xFF0000FFu);
  EXPECT_FALSE(t.NeedsRender);
  EXPECT_EQ(Stream("!1"), compact);
}

TEST_F(TableRender, SavedBoardHoldsTheTableAndItsCompactPictureOnly) {
  Table().SetCellText(0, 0, "x");
  TMemoryStream image;
  ASSERT_EQ(root->SaveToMemory(image, -1), 0);
  std::unique_ptr<TObj> read = TObj::OpenFromStream(image);
  ASSERT_TRUE(read && read->GetPFile());
  EXPECT_FALSE(StreamBytes(*read->GetPFile(), "board/T!0").empty());
  EXPECT_FALSE(StreamBytes(*read->GetPFile(), "board/T!1").empty());
  EXPECT_TRUE(StreamBytes(*read->GetPFile(), "board/T!2").empty());
  EXPECT_EQ(read->Children[0]->GetTypeData<TTableObjData>()->Cells[0], "x");
}

TEST_F(TableRender, WhatIsSavedOrCopiedCarriesTheLastRenderingNotAnOlderOne) {
  TTableObjData& t = Table();
  TImg target(CentredBox(part->Width, part->Height));
  t.SetCellText(0, 0, "x");
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  t.BeforeStreamCopy();
  const std::vector<std::uint8_t> first = Stream("!1");
  ASSERT_FALSE(first.empty());
  // Painted anew: "!1" still holds the first picture until it is read.
  t.SetCellText(0, 0, "yyyy");
  part->DrawPart(target, target.Bounds, TPartTransform{}, root.get(), 1, 1);
  EXPECT_EQ(Stream("!1"), first);
  const TRect box = CentredBox(part->Width, part->Height);
  TVFile raw(&File(), "board/T!2");
  const TImg shown = ImgFromRawStream(&raw, box, box);

  TMemoryStream image;
  ASSERT_EQ(root->SaveToMemory(image, -1), 0);
  std::unique_ptr<TObj> read = TObj::OpenFromStream(image);
  ASSERT_TRUE(read && read->GetPFile());
  const std::vector<std::uint8_t> saved = StreamBytes(*read->GetPFile(), "board/T!1");
  EXPECT_NE(saved, first);
  EXPECT_EQ(Stream("!1"), saved);
  // The saved picture is the one that was painted last.
  TImg decoded(box);
  DecodeCompressed(decoded, saved.data(), saved.size());
  int far = 0;
  for (std::size_t i = 0; i < 160u * 100; ++i) {
    const std::uint32_t painted = shown.Pixels[i];
    for (int c = 0; c < 32; c += 8)
      far += std::abs(static_cast<int>((painted >> c) & 0xFF) - static_cast<int>((decoded.Pixels[i] >> c) & 0xFF)) > 48;
  }
  EXPECT_EQ(far, 0);
}

TEST_F(TableRender, SharedTreeAndTransferBlockCarryACurrentRendering) {
  TTableObjData& t = Table();
  t.SetCellText(0, 0, "x");
  ASSERT_TRUE(t.NeedsRender);
  root->NumberObjects(1);
  TVFile tree(&File(), "shared");
  root->WriteShareTree(tree);
  EXPECT_FALSE(t.NeedsRender);
  EXPECT_EQ(std::count(hub.Streams.begin(), hub.Streams.end(), "T!0"), 1);

  t.SetCellText(0, 0, "y");
  const std::vector<std::uint8_t> compact = Stream("!1");
  const std::vector<std::uint8_t> block = part->BuildTransferImage(0);
  EXPECT_FALSE(t.NeedsRender);
  EXPECT_NE(Stream("!1"), compact);
  // The block starts with the picture of the rendering now kept.
  TImg now(CentredBox(part->Width, part->Height)), sent(CentredBox(part->Width, part->Height));
  const std::vector<std::uint8_t> kept = Stream("!1");
  DecodeCompressed(now, kept.data(), kept.size());
  DecodeCompressed(sent, block.data(), block.size());
  EXPECT_EQ(std::memcmp(now.Pixels, sent.Pixels, 160 * 100 * 4), 0);
}

TEST_F(TableRender, InputHitTestPrefersTheLastItemAndSkipsItemsWithoutInput) {
  TTableObjData& t = Table();
  t.DispItems.resize(2);
  t.DispItems[1].xdispepos = 50;  // the left half
  EXPECT_TRUE(t.HitTestInputItem(-40, 0, false));
  EXPECT_EQ(t.InputItem, 1);
  EXPECT_TRUE(t.HitTestInputItem(40, 0, false));
  EXPECT_EQ(t.InputItem, 0);
  t.DispItems[1].inputenablemode = 0;
  EXPECT_TRUE(t.HitTestInputItem(-40, 0, false));
  EXPECT_EQ(t.InputItem, 0);
  EXPECT_FALSE(t.HitTestInputItem(100, 0, false));
  EXPECT_EQ(t.InputItem, -1);
  // The run engine's selected part takes no input unless forced.
  TRecordingRunEngine engine;
  engine.Selected = part;
  EXPECT_FALSE(t.HitTestInputItem(0, 0, false));
  EXPECT_TRUE(t.HitTestInputItem(0, 0, true));
}

}  // namespace
