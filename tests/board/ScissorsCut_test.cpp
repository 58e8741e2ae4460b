// Scissors cuts on a board: rectangles, loops around drawing and parts, the
// quick button's cut, hiding parts, splits and conversions into parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BackdropFreezer.h"
#include "board/EngineFixture.h"
#include "board/ScreenUnderBoard.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "storage/ImgRawStream.h"

namespace {

using Tool = ToolButtonCode;

class ScissorsCutTest : public EngineTest {
 protected:
  ScissorsCutTest() {
    board = ShownCentred(400, 300);
    dm.CurrentTool = Tool::Scissors;
  }

  // The loop of a scissors stroke around the plane rectangle r (its
  // outline, the path bytes) handed to the cut.
  void Loop(const TRect& r) {
    dm.CutRegion().Mask.assign(static_cast<std::size_t>(dm.DrawWidth) * (dm.DrawHeight + 2), 0);
    for (int x = r.left; x < r.right; ++x) {
      dm.CutRegion().Mask[static_cast<std::size_t>(r.top * dm.DrawWidth + x)] = 0xC0;
      dm.CutRegion().Mask[static_cast<std::size_t>((r.bottom - 1) * dm.DrawWidth + x)] = 0xC0;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      dm.CutRegion().Mask[static_cast<std::size_t>(y * dm.DrawWidth + r.left)] = 0xC0;
      dm.CutRegion().Mask[static_cast<std::size_t>(y * dm.DrawWidth + r.right - 1)] = 0xC0;
    }
    dm.CutRegion().Width = dm.DrawWidth;
    dm.CutRegion().Height = dm.DrawHeight;
    dm.CutRegion().Rect = r;
    dm.Press().StrokeBounds = r;
  }
  // A shown, movable image part of w x h at plane pixel (cx, cy) in one colour.
  TObj* ImagePart(const char* name, int w, int h, int cx, int cy, std::uint32_t colour) {
    TObjRef part = new TObj(board, name, kKindImage, board->CurPage);
    part->SetSize(w, h, nullptr);
    part->SetX(cx - 200);
    part->SetY(150 - cy);
    part->RunFlags |= kRunShown;
    part->MouseFlags = 4;
    TImg picture(w, h);
    picture.Fill(colour);
    part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    return part.Get();
  }
  static TImg Picture(TObj* part) {
    TImg picture(part->Width, part->Height);
    TImageObjData* data = part->GetTypeData<TImageObjData>();
    if (TVFile* frame = data ? data->GetFramePixels(part->CurPage, false) : nullptr)
      ReadRawArea(picture, frame, picture.Bounds);
    return picture;
  }
  std::vector<TObj*> PageParts() const {
    std::vector<TObj*> parts;
    if (const TStateList* states = board->StatesOf(board->CurPage))
      for (const auto& state : *states) parts.push_back(state->Child);
    return parts;
  }
  static std::vector<TObj*> PageChildrenOf(TObj* part) {
    std::vector<TObj*> parts;
    if (const TStateList* states = part->StatesOf(part->CurPage))
      for (const auto& state : *states) parts.push_back(state->Child);
    return parts;
  }
  std::vector<TObj*> NewParts(const std::vector<TObj*>& before) const {
    std::vector<TObj*> made;
    for (TObj* p : PageParts())
      if (std::find(before.begin(), before.end(), p) == before.end()) made.push_back(p);
    return made;
  }
  static int CountColour(const TImg& image, std::uint32_t colour) {
    int n = 0;
    for (std::int64_t i = 0; i < std::int64_t{image.Width} * image.Height; ++i) n += image.Pixels[i] == colour;
    return n;
  }
  void Ring(int cx, int cy, int radius, std::uint8_t ink) {
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d <= radius * radius && d >= (radius - 2) * (radius - 2)) Draw(x, y, ink);
      }
  }

  TObj* board = nullptr;
};

TEST_F(ScissorsCutTest, AnLShapedStrokeMakesOnePartOfTheWholeRectangleAtTwiceTheResolution) {
  Draw(120, 120, 0xC3);
  dm.CutRegion().Rect = {100, 100, 200, 180};
  dm.CutOpenStroke(0);
  const std::vector<TObj*> made = PageParts();
  ASSERT_EQ(made.size(), 1u);
  TObj* part = made[0];
  EXPECT_EQ(SelectedPart(), part);
  EXPECT_EQ(dm.CurrentTool, Tool::Arrow);
  EXPECT_LE(part->ScaleX, 0.5);
  EXPECT_LE(part->ScaleY, 0.5);
  // Never trimmed: the box spans the rectangle, not the one drawn pixel.
  EXPECT_GE(part->Width * part->ScaleX, 100);
  EXPECT_GE(part->Height * part->ScaleY, 80);
  EXPECT_EQ(Drawing()[120 * 400 + 120], 0);
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(ScissorsCutTest, ALoopAroundADrawnCircleCutsItIntoAPartTrimmedToTheCircle) {
  Ring(200, 150, 20, 0xC3);
  // A line from outside the loop into it: the pixel on the path stays.
  for (int x = 160; x < 185; ++x) Draw(x, 200, 0xC3);
  Loop({170, 120, 231, 221});
  dm.CutClosedStroke(0);
  const std::vector<TObj*> made = PageParts();
  ASSERT_EQ(made.size(), 1u);
  TObj* part = made[0];
  // The ring is 41 plane pixels wide, cut at twice the resolution; with the
  // line it reaches from column 170: far less than the loop's 61 x 101.
  EXPECT_LE(part->Width * part->ScaleX, 62);
  EXPECT_LE(part->Height * part->ScaleY, 90);
  EXPECT_GT(CountColour(Picture(part), 0xFFFF0000), 0);
  EXPECT_EQ(Drawing()[150 * 400 + 180], 0);   // on the ring
  EXPECT_EQ(Drawing()[200 * 400 + 169], 0xC3);  // outside
  EXPECT_EQ(Drawing()[200 * 400 + 170], 0xC3);  // on the path, next to outside
  EXPECT_EQ(Drawing()[200 * 400 + 171], 0);     // its neighbours are all inside
}

TEST_F(ScissorsCutTest, StrokesNearAndFarApartInOneLoopEachComeOutWholeAndAlike) {
  // Three equal lines: the first two close together, the third far below,
  // scaled up twice with blending. Each must reach the part once, whole,
  // with only paper between them.
  for (const int row : {110, 118, 190})
    for (int x = 170; x < 230; ++x) Draw(x, row, 0xC3);
  Loop({150, 100, 251, 201});
  dm.CutClosedStroke(0);
  const std::vector<TObj*> made = PageParts();
  ASSERT_EQ(made.size(), 1u);
  const TImg picture = Picture(made[0]);
  const auto row = [&](int y) { return picture.Pixels + std::int64_t{y} * picture.Width; };
  // The runs of rows holding something visible.
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < picture.Height; ++y) {
    const bool inked = std::any_of(row(y), row(y) + picture.Width, [](std::uint32_t p) { return (p >> 24) != 0; });
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == y)
      runs.back().second = y + 1;
    else
      runs.emplace_back(y, y + 1);
  }
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_GT(CountColour(picture, 0xFFFF0000), 0);
  for (const auto& run : runs) {
    ASSERT_EQ(run.second - run.first, runs[0].second - runs[0].first);
    for (int y = 0; y < run.second - run.first; ++y)
      EXPECT_TRUE(std::equal(row(run.first + y), row(run.first + y) + picture.Width, row(runs[0].first + y)))
          << "row " << y << " of the run from " << run.first;
  }
  // Two picture rows to a plane row: each line keeps its place.
  EXPECT_EQ(runs[1].first - runs[0].first, (118 - 110) * 2);
  EXPECT_EQ(runs[2].first - runs[0].first, (190 - 110) * 2);
}

TEST_F(ScissorsCutTest, TheEmptyPixelsOfACutPieceKeepTheBoardsPaperColour) {
  // Scaling blends the colour of see-through pixels into the edges: on a
  // coloured board they must carry the paper's colour, not white. The
  // drawing's piece becomes a child picture of the new part as cut.
  ContainerFormat::SetBoardColour(*board->GetPFile(), 0x203040);
  TObj* photo = ImagePart("Photo", 100, 100, 200, 150, 0xFF0000FF);
  Ring(200, 150, 20, 0xC3);
  Loop({170, 120, 231, 181});
  dm.CutClosedStroke(0);
  const std::vector<TObj*> made = NewParts({photo});
  ASSERT_EQ(made.size(), 1u);
  int empty = 0, wrong = 0;
  for (TObj* child : PageChildrenOf(made[0])) {
    const TImg picture = Picture(child);
    for (std::int64_t i = 0; i < std::int64_t{picture.Width} * picture.Height; ++i) {
      if ((picture.Pixels[i] >> 24) != 0) continue;
      ++empty;
      wrong += picture.Pixels[i] != 0x203040u;
    }
  }
  EXPECT_GT(empty, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScissorsCutTest, ALoopThroughAnImagePartLeavesAHoleTwoPixelsSmallerAndAnOverlappingPiece) {
  TObj* part = ImagePart("Photo", 100, 100, 200, 150, 0xFF0000FF);
  Loop({170, 120, 231, 181});
  dm.CutClosedStroke(0);
  ASSERT_TRUE(board->Contains(part));
  const std::vector<TObj*> made = NewParts({part});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_GT(CountColour(Picture(made[0]), 0xFF0000FF), 0);
  const TImg rest = Picture(part);
  // Part pixel u is plane column u + 200.
  EXPECT_EQ(GetImagePixel(rest, 0, 0) >> 24, 0u);
  EXPECT_EQ(GetImagePixel(rest, -29, 0), 0xFF0000FFu);  // column 171: the rim
  EXPECT_EQ(GetImagePixel(rest, -28, 0) >> 24, 0u);    // column 172: the hole
  EXPECT_EQ(GetImagePixel(rest, -31, 0), 0xFF0000FFu);
}

// A cut is made at the resolution of the finest part it meets, a shown child
// inside a part too, so that a shrunken picture keeps its pixels.
TEST_F(ScissorsCutTest, AShrunkenPartOrShownChildUnderTheCutSetsItsResolution) {
  struct TCase {
    const char* What;
    double PartScale;
    double ChildScale;  // 0: no child
    bool ChildShown;
    double Expected;    // the new part's scale
  };
  for (const TCase& c : {TCase{"plain part", 1, 0, false, 0.5}, TCase{"part at a quarter", 0.25, 0, false, 0.25},
                         TCase{"shown child at a fifth", 1, 0.2, true, 0.2},
                         TCase{"hidden child at a fifth", 1, 0.2, false, 0.5}}) {
    SCOPED_TRACE(c.What);
    TObj* part = ImagePart("Photo", 100, 100, 200, 150, 0xFF0000FF);
    part->SetScaleX(c.PartScale);
    part->SetScaleY(c.PartScale);
    if (c.ChildScale > 0) {
      TObjRef child = new TObj(part, "Detail", kKindImage, part->CurPage);
      child->SetSize(40, 40, nullptr);
      child->SetScaleX(c.ChildScale);
      child->SetScaleY(c.ChildScale);
      if (c.ChildShown) child->RunFlags |= kRunShown;
      TImg picture(40, 40);
      picture.Fill(0xFF00FF00);
      child->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    }
    Loop({170, 120, 231, 181});
    dm.CutClosedStroke(0);
    const std::vector<TObj*> made = NewParts({part});
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->ScaleX, c.Expected, 1e-9);
    EXPECT_NEAR(made[0]->ScaleY, c.Expected, 1e-9);
    for (TObj* p : PageParts()) p->DeleteFromPage(board->CurPage, nullptr);
  }
}

// A part larger than an L-shaped loop gives a piece as large as the loop's
// box, whose notch lies outside the loop: the notch stays with the part and
// shows nothing in the new part, though the part was drawn there too.
TEST_F(ScissorsCutTest, TheNotchOfAnLShapedLoopStaysEmptyInTheNewPart) {
  TObj* photo = ImagePart("Photo", 200, 160, 150, 150, 0xFF0000FF);
  dm.CutRegion().Mask.assign(static_cast<std::size_t>(dm.DrawWidth) * (dm.DrawHeight + 2), 0);
  const auto path = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        dm.CutRegion().Mask[static_cast<std::size_t>(y * dm.DrawWidth + x)] = 0xC0;
  };
  path(100, 100, 200, 100);
  path(200, 100, 200, 150);
  path(200, 150, 150, 150);
  path(150, 150, 150, 200);
  path(150, 200, 100, 200);
  path(100, 200, 100, 100);
  dm.CutRegion().Width = dm.DrawWidth;
  dm.CutRegion().Height = dm.DrawHeight;
  dm.CutRegion().Rect = dm.Press().StrokeBounds = {100, 100, 201, 201};
  dm.CutClosedStroke(0);
  const std::vector<TObj*> made = NewParts({photo});
  ASSERT_EQ(made.size(), 1u);
  const TImg picture = Picture(made[0]);
  // Plane pixel (x, y) at twice the resolution, the new part's picture
  // spanning the loop's box from plane pixel (100, 100).
  const auto at = [&](int x, int y) {
    return GetImagePixel(picture, picture.Bounds.left + (x - 100) * 2, picture.Bounds.top + (y - 100) * 2);
  };
  for (int d = 0; d < 20; d += 4) {
    EXPECT_EQ(at(165 + d, 165 + d) >> 24, 0u) << "notch " << d;
    EXPECT_EQ(at(110 + d, 110 + d), 0xFF0000FFu) << "inside " << d;
    EXPECT_EQ(at(170 + d, 120), 0xFF0000FFu) << "inside, right arm " << d;
  }
}

TEST_F(ScissorsCutTest, ALoopAroundAMovablePartTakesItOverAsAFixedChild) {
  TObj* small = ImagePart("Star", 20, 20, 200, 150, 0xFF00FF00);
  TObjRef source = small;
  Loop({170, 120, 231, 181});
  dm.CutClosedStroke(0);
  EXPECT_FALSE(source && board->ContainsOnCurrentPage(source.Get()));
  const std::vector<TObj*> made = PageParts();
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made[0]->Children.size(), 1u);
  TObj* child = made[0]->Children[0];
  EXPECT_EQ(child->MouseFlags & 0x0F, 0);
  EXPECT_EQ(child->Name, "Star");
  EXPECT_EQ(made[0]->MouseFlags & 0x0F, 4);
}

TEST_F(ScissorsCutTest, TheQuickButtonsCutOverAShownMovablePartSelectsItAndMakesNothing) {
  TObj* small = ImagePart("Star", 20, 20, 200, 150, 0xFF00FF00);
  dm.CurrentTool = Tool::Pen0;
  Loop({170, 120, 231, 181});
  dm.CutClosedStroke(1);
  EXPECT_EQ(SelectedPart(), small);
  EXPECT_EQ(PageParts(), std::vector<TObj*>{small});
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(ScissorsCutTest, TheQuickButtonNeverTakesTheStrokeOffWithoutCuttingIt) {
  struct Case {
    const char* name;
    bool drawingInside;
  } cases[] = {{"a loop around nothing", false}, {"a loop around a drawing", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TObj* p : PageParts()) p->DeleteFromPage(board->CurPage, nullptr);
    dm.ClearPageDrawing();
    if (c.drawingInside)
      for (int x = 190; x < 210; ++x) Draw(x, 150, 0xF0);
    dm.CurrentTool = Tool::Pen0;
    dm.SaveFullDrawSnapshot();
    const TRect loop{150, 100, 251, 201};
    for (int x = loop.left; x < loop.right; ++x) Draw(x, loop.top, 0xC3), Draw(x, loop.bottom - 1, 0xC3);
    for (int y = loop.top; y < loop.bottom; ++y) Draw(loop.left, y, 0xC3), Draw(loop.right - 1, y, 0xC3);
    dm.KeepStrokeRegion(false);
    Loop(loop);
    dm.RemoveLastStroke();
    ASSERT_EQ(Drawing()[100 * 400 + 200], 0);

    dm.CutClosedStroke(1);
    // Either way the cut is made: around the drawing the stroke stays off
    // the page as the button meant; around nothing the stroke itself is cut.
    const std::vector<TObj*> made = PageParts();
    ASSERT_EQ(made.size(), 1u);
    const TImg picture = Picture(made[0]);
    EXPECT_EQ(CountColour(picture, 0xFFFF0000) > 0, !c.drawingInside);
    EXPECT_EQ(CountColour(picture, 0xFF0000FF) > 0, c.drawingInside);
    EXPECT_EQ(Drawing()[100 * 400 + 200], 0);
  }
}

TEST_F(ScissorsCutTest, AStrokeFromBeforeTheBoardWasResizedCutsItsRectangle) {
  Draw(150, 150, 0xC3);
  Loop({100, 100, 201, 201});
  dm.CutRegion().Width = 800;
  dm.CutClosedStroke(0);
  const std::vector<TObj*> made = PageParts();
  ASSERT_EQ(made.size(), 1u);
  // A rectangle cut is never trimmed.
  EXPECT_GE(made[0]->Width * made[0]->ScaleX, 100);
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(ScissorsCutTest, HidingPartsCoverTheRegionWithTheirPenAndKeepWhatWasUnder) {
  struct Case {
    const char* name;
    std::int32_t size;
    bool pageShows;
  } cases[] = {
      {"size index 0 shows the page under it", 0, true},
      {"size index 7 is the opaque pen colour", 7, false},
  };
  const std::size_t slot = PenSlotIndex(Tool::Pen0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TObj* p : PageParts()) p->DeleteFromPage(board->CurPage, nullptr);
    dm.ClearPageDrawing();
    TObj* fixed = ImagePart("Fixed", 20, 20, 200, 120, 0xFF0000FF);
    fixed->MouseFlags = 0;
    for (int x = 190; x < 210; ++x) Draw(x, 150, 0xC3);
    dm.CurrentTool = Tool::Pen0;
    dm.PenKind[slot] = KindNumber(TPenKind::HidingPen);
    dm.PenSize[slot] = c.size;
    dm.PenColor[slot] = 0x00FF00;
    Loop({150, 100, 251, 201});
    dm.CutClosedStroke(3);
    const std::vector<TObj*> made = NewParts({fixed});
    ASSERT_EQ(made.size(), 1u);
    TObj* part = made[0];
    ASSERT_EQ(part->PageCount(), 2);
    EXPECT_EQ(part->MouseFlags & 0x0F, 0);
    EXPECT_TRUE(board->ContainsOnCurrentPage(fixed));
    part->CurPage = 0;
    const TImg cover = Picture(part);
    EXPECT_EQ(CountColour(cover, 0xFF0000FF) > 0, c.pageShows);
    EXPECT_EQ(CountColour(cover, 0xFF00FF00) > 0, !c.pageShows);
    EXPECT_EQ(CountColour(cover, 0xFFFF0000), 0);
    part->CurPage = 1;
    EXPECT_GT(CountColour(Picture(part), 0xFFFF0000), 0);
  }
}

// Freezes as the main window does over a see-through page: a picture of
// one colour over the whole board at the bottom of its current page.
class TPaintingFreezer : public TBackdropFreezer {
 public:
  static constexpr std::uint32_t kBehind = 0xFF208040;
  explicit TPaintingFreezer(TObj*& board) : Board(board) { SetBackdropFreezer(this); }
  ~TPaintingFreezer() override { SetBackdropFreezer(nullptr); }
  void FreezeCurrentPage() override {
    ++Freezes;
    auto* picture = new TObj(Board, "$TrImage", kKindImage, Board->CurPage);
    picture->SetSize(Board->Width, Board->Height, nullptr);
    picture->RunFlags |= kRunShown;
    picture->MouseFlags = 7;
    TImg pixels(Board->Width, Board->Height);
    pixels.Fill(kBehind);
    picture->GetTypeData<TImageObjData>()->SetFrameImage(0, &pixels, nullptr);
    picture->SetZOrder(Board->CurPage, 0, nullptr);
  }
  int Freezes = 0;

 private:
  TObj*& Board;
};

TEST_F(ScissorsCutTest, AHidingPenFreezesWhatShowsBehindThePageBeforeItKeepsItAndScissorsDoNot) {
  struct Case {
    const char* name;
    Tool tool;
    int freezes;
  };
  const Case cases[] = {{"hiding pen", Tool::Pen0, 1}, {"scissors", Tool::Scissors, 0}};
  const std::size_t slot = PenSlotIndex(Tool::Pen0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    board = Shown(400, 300);
    TPaintingFreezer freezer(board);
    for (int x = 190; x < 210; ++x) Draw(x, 150, 0xC3);
    dm.CurrentTool = c.tool;
    dm.PenKind[slot] = KindNumber(TPenKind::HidingPen);
    dm.PenSize[slot] = 0;
    Loop({150, 100, 251, 201});
    dm.CutClosedStroke(c.tool == Tool::Pen0 ? 3 : 0);
    EXPECT_EQ(freezer.Freezes, c.freezes);
    if (c.freezes == 0) continue;
    std::vector<TObj*> made;
    for (TObj* p : PageParts())
      if (p->Name != "$TrImage") made.push_back(p);
    ASSERT_EQ(made.size(), 1u);
    made[0]->CurPage = 0;
    // The cover of size index 0 is the page under it: what showed behind it.
    EXPECT_GT(CountColour(Picture(made[0]), TPaintingFreezer::kBehind), 90 * 90);
  }
}

TEST_F(ScissorsCutTest, DrawnStrokesNineBlocksApartMakeOnePartTenApartTwo) {
  struct Case {
    const char* name;
    int dx, dy;
    std::size_t parts;
  } cases[] = {
      {"nine blocks along a row", 36, 0, 1},  {"ten blocks along a row", 40, 0, 2},
      {"nine blocks down a column", 0, 36, 1}, {"ten blocks down a column", 0, 40, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (TObj* p : PageParts()) p->DeleteFromPage(board->CurPage, nullptr);
    dm.ClearPageDrawing();
    Draw(100, 100, 0xC3);
    Draw(100 + c.dx, 100 + c.dy, 0xC3);
    dm.ConvertDrawingToPart(true);
    EXPECT_EQ(PageParts().size(), c.parts);
    EXPECT_TRUE(dm.DrawingIsEmpty());
    for (TObj* p : PageParts()) EXPECT_EQ(p->MouseFlags & 0x0F, 4);
  }
}

TEST_F(ScissorsCutTest, BackgroundPixelsFiveBlocksApartMakeOnePartSixApartTwo) {
  for (const auto& [gap, parts] : {std::pair{5, 1u}, std::pair{6, 2u}}) {
    SCOPED_TRACE(gap);
    for (TObj* p : PageParts()) p->DeleteFromPage(board->CurPage, nullptr);
    TImg picture(400, 300);
    picture.Pixels[100 * 400 + 100] = 0xFF123456;
    picture.Pixels[100 * 400 + 100 + 4 * gap] = 0xFF123456;
    board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    dm.ConvertBackgroundToPart();
    EXPECT_EQ(PageParts().size(), static_cast<std::size_t>(parts));
    EXPECT_TRUE(IsImageTransparent(Picture(board)));
  }
}

TEST_F(ScissorsCutTest, AStraightLineSplitsAnImagePartIntoTwoHalvesTakingItsName) {
  TObj* part = ImagePart("Photo", 100, 60, 200, 150, 0xFF0000FF);
  part->Source = "x = 1;\r\n";
  const int z = part->GetZOrder(-1);
  // A line across the part at 3 degrees: split exactly horizontally.
  dm.Press().PressPoint = {100, 150};
  dm.Press().ReleasePoint = {300, 150 + 200 * 0.0524};
  Loop({100, 150, 301, 151});
  dm.SplitPartsAlongLine();
  const std::vector<TObj*> halves = PageParts();
  ASSERT_EQ(halves.size(), 2u);
  std::vector<std::string> names;
  for (TObj* half : halves) {
    names.push_back(half->Name);
    EXPECT_EQ(half->Source, "x = 1;\r\n");
    EXPECT_NEAR(half->Width * half->ScaleX, 100, 2);
    EXPECT_NEAR(half->Height * half->ScaleY, 30, 2);
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(names[0].rfind("Photo", 0), 0u);
  EXPECT_EQ(halves[0]->GetZOrder(-1), z);
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(ScissorsCutTest, OptionBitEightKeepsTheStraightLineFromSplitting) {
  TObj* part = ImagePart("Photo", 100, 60, 200, 150, 0xFF0000FF);
  dm.OptionFlags |= 0x100;
  dm.Press().PressPoint = {100, 150};
  dm.Press().ReleasePoint = {300, 150};
  Loop({100, 150, 301, 151});
  dm.SplitPartsAlongLine();
  EXPECT_EQ(PageParts(), std::vector<TObj*>{part});
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(ScissorsCutTest, ALongLineOverAnEmptyAreaSplitsThePageIntoAtMostTwoParts) {
  Draw(50, 50, 0xC3);
  Draw(50, 250, 0xC3);
  TObj* wholeAbove = ImagePart("Sun", 20, 20, 300, 40, 0xFFFFFF00);
  dm.Press().PressPoint = {0, 150};
  dm.Press().ReleasePoint = {399, 150};
  Loop({0, 150, 400, 151});
  dm.SplitPartsAlongLine();
  EXPECT_TRUE(dm.DrawingIsEmpty());
  const std::vector<TObj*> sides = PageParts();
  EXPECT_EQ(sides.size(), 2u);
  EXPECT_FALSE(board->ContainsOnCurrentPage(wholeAbove));
  int fixedChildren = 0;
  for (TObj* side : sides)
    for (TObj* child : side->Children) fixedChildren += child->Name == "Sun" && (child->MouseFlags & 0x0F) == 0;
  EXPECT_EQ(fixedChildren, 1);
}

// A screen under the board that shows one colour, or fails; it notes the
// areas asked for.
class TOneColourScreen final : public TScreenUnderBoard {
 public:
  TOneColourScreen() { SetScreenUnderBoardHost(this); }
  ~TOneColourScreen() override { SetScreenUnderBoardHost(nullptr); }
  TOneColourScreen(const TOneColourScreen&) = delete;
  TOneColourScreen& operator=(const TOneColourScreen&) = delete;
  std::unique_ptr<TImg> GrabUnderBoard(const TRect& area) override {
    Asked.push_back(area);
    if (Fails) return nullptr;
    auto grab = std::make_unique<TImg>(area.Width(), area.Height());
    grab->Fill(Colour);
    return grab;
  }
  std::uint32_t Colour = 0xFF00C000;
  bool Fails = false;
  std::vector<TRect> Asked;
};

TEST_F(ScissorsCutTest, OnTheTransparentBoardACutOverAnEmptyAreaTakesTheDesktop) {
  struct Case {
    const char* what;
    bool transparent;
    bool frozenPicture;
    bool fails;
    bool desktopInPart;
  };
  const Case cases[] = {
      {"see-through", true, false, false, true},
      {"a capture that fails", true, false, true, false},
      {"not see-through", false, false, false, false},
      {"a frozen picture on the page", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board = Shown(400, 300);
    board->SetPageBackground(1, nullptr);
    main.TransparentBoard = c.transparent;
    if (c.frozenPicture) {
      TObj* frozen = ImagePart("$TrImage", 20, 20, 20, 280, 0xFF0000FF);
      frozen->MouseFlags = 7;
    }
    TOneColourScreen screen;
    screen.Fails = c.fails;
    const std::vector<TObj*> before = PageParts();
    Loop({100, 100, 200, 180});
    dm.CutClosedStroke(0);
    const std::vector<TObj*> made = NewParts(before);
    ASSERT_EQ(made.size(), 1u);
    const int desktop = CountColour(Picture(made[0]), screen.Colour);
    if (c.desktopInPart) {
      // The inside of the loop (98 x 78 plane pixels), cut at twice the
      // resolution, is the desktop's colour.
      EXPECT_GE(desktop, 2 * 98 * 2 * 78);
      ASSERT_EQ(screen.Asked.size(), 1u);
      EXPECT_EQ(screen.Asked[0].Width(), 100);
      EXPECT_EQ(screen.Asked[0].Height(), 80);
    } else {
      EXPECT_EQ(desktop, 0);
    }
    if (!c.transparent || c.frozenPicture) {
      EXPECT_TRUE(screen.Asked.empty());
    }
  }
}

}  // namespace
