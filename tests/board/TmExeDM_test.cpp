/*
 * Drives the TTmExeDM engine through the EngineTest fixture. Most tests attach a board, act on dm
 * and then read its fields, while the fixture's main window record and hub record the repaint
 * requests and view reports the engine makes. They cover the state at creation, the unpacking of
 * the button atlas and image sheet, and attaching boards with their stored configuration. They
 * also cover carrying the selected part and the drawing across page turns, which pens snap to the
 * grid, and how rendered pictures reach the front image and its dirty areas.
 */
#include <algorithm>

#include "board/ButtonArt.h"
#include "board/EngineFixture.h"
#include "core/Messages.h"
#include "core/Png.h"

namespace {

class TmExeDMTest : public EngineTest {};

TEST_F(TmExeDMTest, CreationGivesTheInitialState) {
  // Constructing the engine makes it the process-wide TmExeDM.
  EXPECT_EQ(TmExeDM, &dm);
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Eraser);
  EXPECT_EQ(dm.PreviousTool, ToolButtonCode::Eraser);
  EXPECT_EQ(dm.LastPenSlot, ToolButtonCode::Pen0);
  EXPECT_EQ(dm.ArrowDragPaging, 1);
  EXPECT_EQ(dm.ViewFraction, (std::array<std::int32_t, 4>{0, 0, 65536, 65536}));
  EXPECT_EQ(dm.NamePrefix, "Tm");
  EXPECT_EQ(dm.RecordFolder, ".\\記録");
  EXPECT_EQ(dm.BoardPart, nullptr);
  EXPECT_EQ(dm.DrawBuffer, nullptr);
  // The atlas is a 450-wide grid of 100 rows (45000 bytes); the test below shows that the bytes
  // past 45000 stay zero.
  EXPECT_EQ(dm.ButtonAtlas.size(), 46024u);
  for (const auto& image : dm.ButtonImages) {
    ASSERT_TRUE(image && image->HasPixels());
    // Each button image is 50 x 50, centred on the origin.
    EXPECT_EQ(image->Bounds, (TRect{-25, -25, 25, 25}));
  }
}

// ---- Button artwork ----

TEST(ButtonArt, AtlasCodesUnpackAndStopAtTheAtlasSize) {
  TBytes packed = LayerStream(450, 100, {0xC1, 2, 0xC2, 60, 9, 0x40, 0});
  std::vector<std::uint8_t> atlas = UnpackButtonAtlas(packed.data(), packed.size());
  ASSERT_EQ(atlas.size(), 46024u);
  // Only the first 16 unpacked bytes are compared; the last two show that the atlas past the codes
  // is zero.
  EXPECT_EQ(TBytes(atlas.begin(), atlas.begin() + 16),
            (TBytes{0xC1, 0xC2, 0xC2, 0xC2, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0, 0}));

  // A run longer than the atlas is cut; the block past it stays zero, and a
  // count whose bytes are missing reads them as zeros.
  packed = LayerStream(450, 100, {0xC3, 63, 0xFF, 0xFF, 0xFF, 0xFF, 0x55});
  atlas = UnpackButtonAtlas(packed.data(), packed.size());
  EXPECT_EQ(atlas[0], 0xC3);
  // The single 0xC3 takes atlas[0], so the cut run fills the other 44999 bytes of the 45000-byte
  // grid and nothing beyond it.
  EXPECT_EQ(std::count(atlas.begin(), atlas.end(), 0x55), 44999);
  EXPECT_EQ(atlas[45000], 0);
  packed = LayerStream(450, 100, {0xC3, 62, 1});
  atlas = UnpackButtonAtlas(packed.data(), packed.size());
  // Only atlas[0] is set, so 46024 - 1 = 46023 bytes stay zero.
  EXPECT_EQ(std::count(atlas.begin(), atlas.end(), 0), 46023);
}

TEST(ButtonArt, OurAtlasHoldsEighteenFacesWithTheirMarkerColours) {
  const std::vector<std::uint8_t> atlas = UnpackButtonAtlas(kPackedButtonAtlas, kPackedButtonAtlasSize);
  auto cellHas = [&](int cell, std::uint8_t value) {
    // Cells are 50 x 50, nine to a row: cell 11 starts at (2 * 50, 1 * 50) = (100, 50).
    const int x0 = cell % 9 * 50, y0 = cell / 9 * 50;
    for (int y = y0; y < y0 + 50; ++y)
      for (int x = x0; x < x0 + 50; ++x)
        if (atlas[y * 450 + x] == value) return true;
    return false;
  };
  for (int cell = 0; cell < 18; ++cell) {
    SCOPED_TRACE(cell);
    const int x0 = cell % 9 * 50, y0 = cell / 9 * 50;
    int opaque = 0;
    for (int y = y0; y < y0 + 50; ++y)
      for (int x = x0; x < x0 + 50; ++x) opaque += atlas[y * 450 + x] >= 0xC0;
    EXPECT_GT(opaque, 100);
  }
  // The second row of cells, nine further on, holds the pressed faces, so each mark is looked for
  // in both rows.
  for (int pressed : {0, 9}) {
    EXPECT_TRUE(cellHas(1 + pressed, 0xFF));  // magnifier glass, pure white
    EXPECT_TRUE(cellHas(2 + pressed, 0xC3));  // arrow, pure red
    EXPECT_TRUE(cellHas(5 + pressed, 0xF0));  // pen colour mark, pure blue
  }
}

// Pixels matching an image's top-left pixel lose their alpha, and every other pixel stays opaque.
// In image 0 the white corner makes the white transparent. In image 1 the red corner is the only
// transparent pixel and its white stays opaque. The blue columns stay opaque in both images.
TEST(ButtonArt, ButtonImagesAreKeyedByTheirTopLeftPixel) {
  // Two images: one with a white corner, one with a red corner; both hold
  // white and blue pixels.
  std::vector<std::uint32_t> sheet(100 * 50, 0xFFFFFFFF);
  for (int y = 0; y < 50; ++y) {
    sheet[y * 100 + 60] = 0xFF0000FF;
    sheet[y * 100 + 10] = 0xFF0000FF;
  }
  // Sheet pixel 50 is image 1's top-left corner, since the images are 50 wide.
  sheet[50] = 0xFFFF0000;
  TBytes png;
  ASSERT_TRUE(EncodePng(sheet.data(), 100, 50, 100, false, png));
  const auto images = MakeButtonImages(png.data(), png.size());
  EXPECT_EQ(images[0]->Pixels[0] >> 24, 0u);
  EXPECT_EQ(images[0]->Pixels[5 * 50 + 30], 0x00FFFFFFu);
  EXPECT_EQ(images[0]->Pixels[5 * 50 + 10], 0xFF0000FFu);
  EXPECT_EQ(images[1]->Pixels[0], 0x00FF0000u);
  EXPECT_EQ(images[1]->Pixels[5 * 50 + 30], 0xFFFFFFFFu);
  EXPECT_EQ(images[1]->Pixels[5 * 50 + 10], 0xFF0000FFu);
  // Images the sheet does not hold are transparent.
  EXPECT_TRUE(std::all_of(images[2]->Pixels, images[2]->Pixels + 2500, [](std::uint32_t p) { return p == 0; }));
}

TEST(ButtonArt, OurButtonImagesEachHaveAPicture) {
  const auto images = MakeButtonImages(kButtonImageSheet, kButtonImageSheetSize);
  for (int n = 0; n < kButtonImageCount; ++n) {
    SCOPED_TRACE(n);
    const std::uint32_t* p = images[n]->Pixels;
    EXPECT_EQ(p[0] >> 24, 0u);
    // Each shipped image has a transparent corner and more than 40 fully opaque pixels out of its
    // 2500.
    EXPECT_GT(std::count_if(p, p + 2500, [](std::uint32_t v) { return v >> 24 == 0xFF; }), 40);
  }
}

// ---- Binding to a board ----

TEST_F(TmExeDMTest, AttachingASecondBoardNeverWritesTheFirstBoardsDrawingIntoIt) {
  TObj* first = Attached(8, 4);
  Draw(2, 2, 0xC1);
  TTmDrawDataCache* entry = dm.CurrentDrawDataCache;
  // The first board's cache is marked dirty, so any writing-out during the switch would show up in
  // a board file.
  entry->Dirty = true;

  TObj* second = NewBoard(8, 4);
  dm.AttachBoard(second);
  EXPECT_EQ(dm.BoardPart, second);
  // Attaching drops every cache, the drawing buffer and the snapshot, and the board shrinks to 1 x
  // 1 until ResizeBoard gives it a size.
  EXPECT_TRUE(dm.DrawDataCaches.empty());
  EXPECT_EQ(dm.DrawBuffer, nullptr);
  EXPECT_EQ(dm.BoardWidth, 1);
  EXPECT_EQ(dm.FrontImage->Bounds, (TRect{0, 0, 1, 1}));
  EXPECT_EQ(dm.ViewRect, (TRect{0, 0, 1, 1}));
  EXPECT_EQ(dm.DrawingChanged, 0);
  EXPECT_TRUE(dm.DrawSnapshot.empty());
  EXPECT_FALSE(first->GetPFile()->Exists("DrawData.0"));
  EXPECT_FALSE(second->GetPFile()->Exists("DrawData.0"));

  dm.HighResolutionDrawing = 0;
  dm.ResizeBoard(nullptr, {0, 0, 8, 4}, 8, 4);
  // After the resize the 8 x 4 plane is 32 zero bytes: the first board's pixel at (2, 2) did not
  // come along.
  EXPECT_EQ(Drawing(), TBytes(32, 0));
  dm.SaveAllDrawData();
  EXPECT_FALSE(second->GetPFile()->Exists("DrawData.0"));
}

TEST_F(TmExeDMTest, AttachingReadsOrMakesTheBoardsConfiguration) {
  TObj* board = NewBoard(8, 4);
  dm.StartTool = 9;
  dm.AttachBoard(board);
  // Made from the standard settings and stored with the board.
  EXPECT_FALSE(Stream(board, "TmExeConfig.dat").empty());
  // No stored configuration exists, so one is made from the current settings and written with the
  // board.
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Pen0);

  dm.StartTool = 8;
  {
    TVFile stream(board->GetPFile(), "TmExeConfig.dat");
    dm.WriteBoardConfig(stream);
  }
  dm.StartTool = 3;
  // The configuration stored with StartTool 8 is read back, so the current StartTool of 3 has no
  // effect on the tool chosen.
  dm.AttachBoard(board);
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Pen2);
  EXPECT_EQ(dm.LastPenSlot, ToolButtonCode::Pen2);
}

// ---- Page change ----

class CarryTest : public TmExeDMTest {
 protected:
  // A part is made on page 0 at X 7 and selected before any turn.
  CarryTest() {
    board = Attached(40, 20, 4);
    part = new TObj(board, "Part", kKindControl, 0);
    part->X = 7;
    sim.SelectedPart = part;
  }
  // The board's page is set before the call and the page left is passed in;
  // CarrySelectedPartToPage needs both.
  void TurnTo(int page) {
    const int left = board->CurPage;
    board->CurPage = page;
    dm.CarrySelectedPartToPage(board, left);
  }
  TObj* board = nullptr;
  TObj* part = nullptr;
};

TEST_F(CarryTest, TheSelectedPartIsCarriedAndTakenBackWhenUnused) {
  TurnTo(1);
  EXPECT_EQ(dm.CarriedPart.Get(), part);
  const TObjPageState* state = part->GetPageState(1);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->X, 7);
  // Carrying copies the page-0 position onto page 1 and marks the whole board changed.
  EXPECT_EQ(board->ChangeFlags & kChangedAll, kChangedAll);

  sim.SelectedPart = part;
  // Turning on from an untouched carried state removes the page-1 state; the state on page 0,
  // where the part was made, stays.
  TurnTo(2);
  EXPECT_NE(part->GetPageState(0), nullptr);  // where it was made
  EXPECT_EQ(part->GetPageState(1), nullptr);  // carried across, not used
  EXPECT_NE(part->GetPageState(2), nullptr);
}

TEST_F(CarryTest, ACarriedPartThatWasMovedStays) {
  TurnTo(1);
  // Moving the part on page 1 makes that page's state its own, so the next turn keeps it.
  part->GetPageState(1)->X = 12;
  sim.SelectedPart = part;
  TurnTo(2);
  ASSERT_NE(part->GetPageState(1), nullptr);
  EXPECT_EQ(part->GetPageState(1)->X, 12);
}

TEST_F(CarryTest, APartAlreadyOnTheNewPageIsNotCarried) {
  TurnTo(1);
  sim.SelectedPart = part;
  TurnTo(0);
  // Page 0 already holds the part, so nothing is carried and the untouched page-1 state is
  // removed.
  EXPECT_FALSE(dm.CarriedPart);
  EXPECT_EQ(part->GetPageState(1), nullptr);  // taken back from the page left
}

TEST_F(CarryTest, OnlyTheBoardCarries) {
  // Neither a child part nor a null board carries anything, and the cache stays on page 0 even
  // after CurPage becomes 1.
  dm.CarrySelectedPartToPage(part, 0);
  board->CurPage = 1;
  dm.CarrySelectedPartToPage(nullptr, 0);
  EXPECT_EQ(part->GetPageState(1), nullptr);
  EXPECT_EQ(dm.CurrentDrawDataCache->PageKey, 0);
}

TEST_F(CarryTest, TheDrawingFollowsThePageAndOnlyTheDifferenceIsRepainted) {
  sim.SelectedPart = nullptr;
  // The page buttons of a shown bar are repainted too (below).
  dm.ShowToolButtons(false, false);
  Draw(3, 4, 0xC1);
  {
    // 800 bytes = 40 x 20, one per plane pixel.
    TBytes plane(800, 0);
    plane[4 * 40 + 3] = 0xC1;  // page 1 holds the same drawing
    EncodeDrawData(*board->GetPFile(), 1, 40, 20, plane.data());
    plane[10 * 40 + 30] = 0xC2;  // page 2 has one more pixel
    EncodeDrawData(*board->GetPFile(), 2, 40, 20, plane.data());
  }
  dm.DirtyRectValid = 0;
  dm.SaveDrawSnapshot();
  TurnTo(1);
  EXPECT_EQ(dm.CurrentDrawDataCache->PageKey, 1);
  // Each turn invalidates the snapshot; page 1 matches page 0 pixel for pixel, so nothing is
  // marked for repaint.
  EXPECT_EQ(dm.SnapshotValid, 0);
  EXPECT_EQ(dm.DirtyRectValid, 0);
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(DecodeDrawData(*board->GetPFile(), 0, w, h)[4 * 40 + 3], 0xC1);  // page 0 written back

  TurnTo(2);
  EXPECT_EQ(dm.DirtyRectValid, 1);
  // Page 2 differs only at (30, 10), so the dirty area is exactly that one pixel.
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{30, 10, 31, 11}));
}

TEST_F(CarryTest, ThePageNumberIsRenderedAndTheShownPageButtonsRepainted) {
  sim.SelectedPart = nullptr;
  dm.ShowToolButtons(true, false);
  const auto face = [this] {
    // Faces are stored two per button slot; the first of the pair is read.
    const TImg& f = *dm.ButtonFaces[2 * static_cast<std::size_t>(dm.FindButtonSlot(ToolButtonCode::PageNumber))];
    return TBytes(reinterpret_cast<const std::uint8_t*>(f.Pixels),
                  reinterpret_cast<const std::uint8_t*>(f.Pixels + f.Width * f.Height));
  };
  const TBytes pageZero = face();
  dm.DirtyRectValid = 0;
  TurnTo(1);
  EXPECT_NE(face(), pageZero);
  for (ToolButtonCode code : {ToolButtonCode::PageNumber, ToolButtonCode::PageDown}) {
    const TRect shown = IntersectRects(dm.ButtonRects[static_cast<std::size_t>(dm.FindButtonSlot(code))],
                                       dm.FrontImage->Bounds);
    if (!shown.IsEmpty()) {
      // A rectangle that leaves the dirty bounds unchanged when united with them lies inside them.
      EXPECT_EQ(UniteRects(dm.DirtyPieces.Bounds(), shown), dm.DirtyPieces.Bounds()) << CodeNumber(code);
    }
  }
  EXPECT_EQ(dm.DirtyRectValid, 1);
  TurnTo(0);
  // Turning back to page 0 renders the same face bytes as before.
  EXPECT_EQ(face(), pageZero);
}

// A marker blends each pixel once a stroke; a stroke that goes on after the
// page turned blends the new page's pixels afresh.
TEST_F(CarryTest, AMarkerStrokeGoingOnAfterAPageTurnBlendsTheNewPage) {
  sim.SelectedPart = nullptr;
  const std::size_t slot = PenSlotIndex(ToolButtonCode::Pen0);
  dm.CurrentTool = ToolButtonCode::Pen0;
  dm.PenKind[slot] = 2;  // the marker
  dm.PenSize[slot] = 3;
  dm.PenColor[slot] = 0xFF0000;
  auto at = [&](std::int32_t x, std::int32_t y) { return dm.DrawBuffer[std::int64_t{y} * dm.DrawWidth + x]; };
  const std::uint8_t once = 0x43;  // translucent red over nothing
  // The press and the move cross (20, 10) once, leaving one blend.
  dm.PointerDown(5, 10, 1, nullptr);
  dm.PointerMove(30, 10, 1, nullptr);
  ASSERT_EQ(at(20, 10), once);
  TurnTo(1);
  // Page 1's plane has nothing at (20, 10).
  ASSERT_EQ(at(20, 10), 0);
  dm.PointerMove(5, 10, 1, nullptr);
  EXPECT_EQ(at(20, 10), once);
  dm.PointerMove(30, 10, 1, nullptr);
  // A second pass over (20, 10) on the new page leaves the single blend, so the once-only record
  // was restarted for this page.
  EXPECT_EQ(at(20, 10), once) << "blended once on this page too";
  dm.PointerUp(30, 10, 0, nullptr);
}

// ---- Pen grid ----

TEST_F(TmExeDMTest, OnlyFigurePensAndBucketsOfTheGridSizesSnap) {
  using Tool = ToolButtonCode;
  struct TCase {
    Tool tool;
    // In these cases only kinds 6 and 7 with sizes 6 or 7 snap to the grid spacing. A spacing of 0
    // or below gives 1, and every other kind, size or tool gives 0.
    int kind, size, spacing, expected;
  } cases[] = {
      {Tool::Pen0, 6, 6, 10, 10},   {Tool::Pen1, 7, 7, 10, 10}, {Tool::Pen4, 6, 7, 25, 25},
      {Tool::Pen0, 6, 6, 0, 1},     {Tool::Pen0, 6, 6, -3, 1},  {Tool::Pen0, 6, 5, 10, 0},
      {Tool::Pen0, 1, 6, 10, 0},    {Tool::Pen0, 8, 7, 10, 0},  {Tool::Eraser, 6, 6, 10, 0},
      {Tool::Arrow, 6, 6, 10, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << CodeNumber(c.tool) << " " << c.kind << " " << c.size);
    dm.CurrentTool = c.tool;
    // The eraser's slot for the tools before it.
    const std::size_t slot = IsEraserOrPen(c.tool) ? PenSlotIndex(c.tool) : 0;
    dm.PenKind[slot] = static_cast<std::uint8_t>(c.kind);
    dm.PenSize[slot] = c.size;
    dm.GridStyles[0].Spacing = c.spacing;
    EXPECT_EQ(dm.GetPenGridSpacing(), c.expected);
  }
}

// ---- Presenting the board ----

TEST_F(TmExeDMTest, ARenderedAreaIsCopiedAndRepainted) {
  Attached(20, 10);
  dm.DirtyRectValid = 0;
  main.WorkPending = false;
  TImg source(TRect{0, 0, 6, 4});
  for (int i = 0; i < 24; ++i) source.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
  // A 6 x 4 picture placed at (16, 8) on a 20 x 10 board: only its 4 x 2 corner fits.
  dm.ResizeBoard(&source, {16, 8, 22, 12}, 20, 10);  // runs past the board's corner
  EXPECT_EQ(dm.FrontImage->Pixels[8 * 20 + 16], 0xFF000000u);
  // (19, 9) takes source pixel (9 - 8) * 6 + (19 - 16) = 9.
  EXPECT_EQ(dm.FrontImage->Pixels[9 * 20 + 19], 0xFF000009u);
  EXPECT_EQ(dm.FrontImage->Pixels[7 * 20 + 16], 0u);
  // The dirty area is clipped to the board: {16, 8, 22, 12} becomes {16, 8, 20, 10}.
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{16, 8, 20, 10}));
  EXPECT_TRUE(main.WorkPending);
  EXPECT_EQ(dm.PaintNesting, 0);
}

// A rendered picture that is the whole front image anew is taken as it is
// (the source keeps the old buffer); one placed elsewhere is copied.
TEST_F(TmExeDMTest, AWholeRenderedBoardBecomesTheFrontImageAndAnyOtherIsCopied) {
  struct TCase {
    TRect Rect;
    std::int32_t Width, Height;
    bool Taken;
  };
  // A picture is taken in place only when it sits at (0, 0) with exactly the new board size;
  // otherwise its pixels are copied.
  const TCase cases[] = {{{0, 0, 20, 10}, 20, 10, true},
                         {{0, 0, 30, 12}, 30, 12, true},   // the board's size changes with it
                         {{2, 1, 22, 11}, 20, 10, false},  // the same size, not in place
                         {{0, 0, 20, 10}, 30, 12, false}}; // the board grows past it
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rect.left << "," << c.Rect.top << " " << c.Width);
    Attached(20, 10);
    dm.DirtyRectValid = 0;
    TImg source(c.Rect);
    const std::int32_t count = source.Width * source.Height;
    for (std::int32_t i = 0; i < count; ++i) source.Pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    const std::uint32_t* given = source.Pixels;
    dm.ResizeBoard(&source, c.Rect, c.Width, c.Height);
    ASSERT_EQ(dm.FrontImage->Width, c.Width);
    EXPECT_EQ(dm.FrontImage->Pixels == given, c.Taken);
    ASSERT_TRUE(source.HasPixels());
    // When taken, the source keeps the old front buffer rather than none.
    EXPECT_EQ(source.Pixels != given, c.Taken);
    const std::int32_t w = dm.FrontImage->Width;
    // For the third case lastX = 19 and lastY = 9, so the pixel expected there is source index (9
    // - 1) * 20 + (19 - 2) = 177.
    const std::int32_t lastX = std::min(c.Rect.right, w) - 1, lastY = std::min(c.Rect.bottom, dm.FrontImage->Height) - 1;
    EXPECT_EQ(dm.FrontImage->Pixels[c.Rect.top * w + c.Rect.left], 0xFF000000u);
    EXPECT_EQ(dm.FrontImage->Pixels[lastY * w + lastX],
              0xFF000000u | static_cast<std::uint32_t>((lastY - c.Rect.top) * source.Width + lastX - c.Rect.left));
    // Waiting to be painted (a new size repaints the whole board).
    const TRect shown = IntersectRects(c.Rect, dm.FrontImage->Bounds);
    EXPECT_EQ(IntersectRects(dm.DirtyPieces.Bounds(), shown), shown);
  }
}

TEST_F(TmExeDMTest, APresentationDuringAnotherOnlyMarksItsArea) {
  Attached(20, 10);
  dm.DirtyRectValid = 0;
  TImg source(TRect{0, 0, 2, 2});
  source.Fill(0xFFFFFFFF);
  {
    TPaintNestingHold painting(dm);
    // Inside a paint already running, the picture is not copied (pixel 21, at (1, 1), stays 0);
    // only its area is marked dirty.
    dm.ResizeBoard(&source, {1, 1, 3, 3}, 20, 10);
    EXPECT_EQ(dm.PaintNesting, 1);
  }
  EXPECT_EQ(dm.PaintNesting, 0);
  EXPECT_EQ(dm.FrontImage->Pixels[21], 0u);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{1, 1, 3, 3}));
}

TEST_F(TmExeDMTest, AFailedPresentationLowersItsGuardsAndStillRepaints) {
  Attached(20, 10);
  dm.DirtyRectValid = 0;
  // FailViewReport makes the hub's view report fail during the resize.
  hub.FailViewReport = true;
  const int pumpGuard = MessagePumpGuardCount();
  dm.ResizeBoard(nullptr, {0, 0, 30, 15}, 30, 15);
  EXPECT_EQ(dm.PaintNesting, 0);
  EXPECT_EQ(MessagePumpGuardCount(), pumpGuard);
  EXPECT_EQ(dm.DirtyRectValid, 1);
  // Even after the failure, the whole new 30 x 15 board is marked for repaint.
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{0, 0, 30, 15}));
}

TEST_F(TmExeDMTest, ANewBoardSizeRescalesAZoomedViewAndKeepsTheDrawing) {
  Attached(400, 200);
  Draw(5, 5, 0xC1);
  dm.ViewRect = {100, 50, 300, 150};
  hub.Views.clear();
  dm.ResizeBoard(nullptr, {0, 0, 800, 400}, 800, 400);
  EXPECT_EQ(dm.BoardWidth, 800);
  EXPECT_EQ(dm.FrontImage->Bounds, (TRect{0, 0, 800, 400}));
  // The zoomed view scales with the board: 400 to 800 doubles {100, 50, 300, 150} to {200, 100,
  // 600, 300}.
  EXPECT_EQ(dm.ViewRect, (TRect{200, 100, 600, 300}));
  ASSERT_EQ(hub.Views.size(), 1u);
  EXPECT_EQ(hub.Views[0].Rect, (TRect{200, 100, 800, 400}));
  // The plane follows the board part's size, and the drawing was written back.
  EXPECT_EQ(dm.DrawWidth, 400);
  EXPECT_EQ(dm.DrawBuffer[5 * 400 + 5], 0xC1);
  EXPECT_EQ(dm.SnapshotValid, 1);
  EXPECT_EQ(dm.DrawSnapshot[5 * 400 + 5], 0xC1);
  EXPECT_EQ(dm.DrawingWritten, 1);
}

TEST_F(TmExeDMTest, InvalidatingGathersClippedAreas) {
  // Without a front image, invalidation does nothing.
  dm.InvalidateBoardRect({0, 0, 5, 5});  // no front image yet
  EXPECT_EQ(dm.DirtyRectValid, 0);
  Attached(20, 10);
  dm.DirtyRectValid = 0;
  main.WorkPending = false;
  // An area wholly outside the 20 x 10 board neither marks anything nor asks for work.
  dm.InvalidateBoardRect({30, 0, 40, 5});
  EXPECT_EQ(dm.DirtyRectValid, 0);
  EXPECT_FALSE(main.WorkPending);
  dm.InvalidateBoardRect({-5, 2, 3, 4});
  dm.InvalidateBoardRect({10, 8, 25, 12});
  // Each area is clipped to the board and then united with the others: {0, 2, 3, 4} and {10, 8,
  // 20, 10} give {0, 2, 20, 10}.
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{0, 2, 20, 10}));
  EXPECT_TRUE(main.WorkPending);
}

}  // namespace
