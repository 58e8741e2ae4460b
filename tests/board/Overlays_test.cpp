#include <unistd.h>

#include <memory>
#include <vector>

#include "board/BoardGolden.h"
#include "board/EngineFixture.h"
#include "board/Overlays.h"

namespace {

class Overlays : public EngineTest {
 protected:
  std::uint32_t Pixel(const TImg& t, std::int32_t x, std::int32_t y) {
    return t.Pixels[(y - t.Bounds.top) * t.Width + (x - t.Bounds.left)];
  }
  // A board with its bar hidden, so that only the drawing shows.
  TObj* Plain(std::int32_t w, std::int32_t h) {
    TObj* board = Attached(w, h);
    dm.ShowToolButtons(false, true);
    return board;
  }
};

TEST_F(Overlays, TheDrawingIsComposedPixelForPixelWhenNothingIsScaled) {
  Plain(40, 30);
  Draw(5, 5, 0xC3);   // opaque red
  Draw(6, 5, 0x4C);   // green at alpha level 1
  dm.FrontImage->Pixels[5 * 40 + 7] = 0xFF000000;
  Draw(7, 5, 0x83);   // two-thirds red over black
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 40, 30});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Bounds, (TRect{0, 0, 40, 30}));
  EXPECT_EQ(Pixel(*t, 5, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(*t, 6, 5), 0x5500FF00u);
  EXPECT_EQ(Pixel(*t, 7, 5), 0xFF000000u | ((255u * 170u) >> 8) << 16);
  EXPECT_EQ(Pixel(*t, 4, 5), 0u);
}

TEST_F(Overlays, HighResolutionDrawingIsShrunkIntoTheBoard) {
  TObj* board = NewBoard(40, 30);
  dm.AttachBoard(board);
  dm.HighResolutionDrawing = 1;
  dm.ResizeBoard(nullptr, {0, 0, 40, 30}, 40, 30);
  dm.ShowToolButtons(false, true);
  ASSERT_EQ(dm.DrawWidth, 80);
  // An opaque 2 x 2 block: its weight rounds to alpha 256, shown opaque.
  for (int y : {20, 21})
    for (int x : {10, 11}) Draw(x, y, 0xF0);
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 40, 30});
  ASSERT_TRUE(t);
  EXPECT_EQ(Pixel(*t, 5, 10), 0xFF0000FFu);
  EXPECT_EQ(Pixel(*t, 6, 10), 0u);
}

// A plane column far to the right, seen through steps of 32 plane pixels a
// window pixel: positions pass 2^31 in 15-bit fixed point.
TEST_F(Overlays, ScaledPositionsBeyondThirtyTwoBitsStayExact) {
  const std::int32_t w = 2110 * 32, h = 2;
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(w) * (h + 2), 0);
  plane[2100 * 32] = 0xC3;
  plane[2103 * 32] = 0xCC;
  TImg target(TRect{2099, 0, 2105, 1});
  TPlaneSteps steps;
  steps.StepX = 32 * 32768;
  steps.StepY = 32768;
  ComposeScaledPlane(target, target.Bounds, plane.data(), w, h, steps);
  EXPECT_EQ(target.Pixels[0], 0u);
  EXPECT_EQ(target.Pixels[1], 0xFFFF0000u);
  EXPECT_EQ(target.Pixels[4], 0xFF00FF00u);
}

TEST_F(Overlays, ZoomedDrawingIsMagnifiedThroughTheView) {
  Plain(40, 30);
  Draw(20, 15, 0xC3);
  dm.ViewRect = {10, 10, 30, 25};  // twice as large
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 40, 30});
  ASSERT_TRUE(t);
  // Window pixels 20, 21 and rows 10, 11 show board pixel (20, 15).
  for (int y : {10, 11})
    for (int x : {20, 21}) EXPECT_EQ(Pixel(*t, x, y), 0xFFFF0000u) << x << "," << y;
  EXPECT_EQ(Pixel(*t, 22, 10), 0u);
  EXPECT_EQ(Pixel(*t, 19, 10), 0u);
}

// A board large enough for its plane to be mapped memory, whose pages nobody
// has touched read as zeros without being read.
TEST_F(Overlays, ABlankDrawingIsNotReadAndInkAnywhereShowsAtOnce) {
  if (access("/proc/self/pagemap", R_OK) != 0) GTEST_SKIP() << "no page map to ask";
  constexpr std::int32_t w = 1024, h = 768;
  struct TCase {
    const char* name;
    bool highResolution;
    TRect view;
    // Where the ink lies on the plane and the window pixel that shows it.
    std::int32_t planeX, planeY, windowX, windowY;
  };
  const TCase cases[] = {
      {"board size", false, {0, 0, w, h}, 700, 601, 700, 601},
      {"high resolution", true, {0, 0, w, h}, 1400, 1202, 700, 601},
      {"zoomed", false, {512, 384, 768, 576}, 700, 501, 752, 468},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TObj* board = NewBoard(w, h);
    dm.AttachBoard(board);
    dm.HighResolutionDrawing = c.highResolution ? 1 : 0;
    dm.ResizeBoard(nullptr, {0, 0, w, h}, w, h);
    dm.ShowToolButtons(false, true);
    dm.ViewRect = c.view;
    std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, w, h});
    ASSERT_TRUE(t);
    EXPECT_EQ(Pixel(*t, c.windowX, c.windowY), 0u);
    EXPECT_TRUE(dm.CurrentDrawDataCache->PlaneUntouched());

    // Opaque red, in a block so that every sampling of the view sees it whole.
    for (std::int32_t y = c.planeY - 2; y <= c.planeY + 2; ++y)
      for (std::int32_t x = c.planeX - 2; x <= c.planeX + 2; ++x) Draw(x, y, 0xC3);
    // Only the ink's own row of the window, then the whole board.
    for (TRect area : {TRect{0, c.windowY, w, c.windowY + 1}, TRect{0, 0, w, h}}) {
      t = dm.PaintBoard(area);
      ASSERT_TRUE(t);
      EXPECT_EQ(Pixel(*t, c.windowX, c.windowY), 0xFFFF0000u);
    }
    // Rows of the window far from the ink stay as the parts were rendered.
    t = dm.PaintBoard({0, 0, w, 100});
    ASSERT_TRUE(t);
    EXPECT_EQ(Pixel(*t, c.windowX, 50), 0u);
  }
}

TEST_F(Overlays, APaintDuringAPaintIsKeptForLater) {
  Plain(40, 30);
  main.WorkPending = false;
  dm.DirtyRectValid = 0;
  {
    TPaintNestingHold hold(dm);
    EXPECT_FALSE(dm.PaintBoard({1, 2, 5, 6}));
  }
  EXPECT_EQ(dm.DirtyRectValid, 1);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{1, 2, 5, 6}));
  EXPECT_FALSE(main.WorkPending);
  // The pending area is painted by the next pass and consumed.
  std::unique_ptr<TImg> t = dm.PaintDirtyRect();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Bounds, (TRect{1, 2, 5, 6}));
  EXPECT_EQ(dm.DirtyRectValid, 0);
  EXPECT_FALSE(dm.PaintDirtyRect());
  // Areas outside the board paint nothing.
  EXPECT_FALSE(dm.PaintBoard({50, 50, 60, 60}));
}

TEST_F(Overlays, TheBrushLayerIsDrawnOverTheDrawing) {
  Plain(40, 30);
  Draw(3, 3, 0xC3);
  dm.BrushTarget.assign(static_cast<std::size_t>(dm.DrawHeight + 2) * dm.DrawWidth, 0);
  dm.BrushTarget[3 * 40 + 3] = 0xCC;
  dm.BrushTarget[3 * 40 + 4] = 0x4C;
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 40, 30});
  EXPECT_EQ(Pixel(*t, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(Pixel(*t, 4, 3), 0x5500FF00u);
}

TEST_F(Overlays, GridLinesFromTheCentreAndPartialRepaintsMatch) {
  Plain(200, 100);
  dm.GridOn = 1;
  // Style 3: spacing 10 board units, blue, every fifth line stronger.
  std::unique_ptr<TImg> full = dm.PaintBoard({0, 0, 200, 100});
  ASSERT_TRUE(full);
  const std::uint32_t major = Pixel(*full, 100, 7), minor = Pixel(*full, 110, 7);
  EXPECT_EQ(major, static_cast<std::uint32_t>(dm.GridStyles[3].Transparency) << 24 |
                       (static_cast<std::uint32_t>(dm.GridStyles[3].Color1) & 0xFFFFFF));
  EXPECT_EQ(minor >> 24, static_cast<std::uint32_t>(dm.GridStyles[3].Transparency / 2));
  EXPECT_NE(Pixel(*full, 111, 7), 0u);  // the band after a line
  EXPECT_EQ(Pixel(*full, 105, 7), 0u);
  EXPECT_EQ(Pixel(*full, 105, 50), major);

  for (TRect part : {TRect{37, 41, 83, 59}, TRect{100, 50, 101, 51}, TRect{0, 0, 13, 100}}) {
    std::unique_ptr<TImg> piece = dm.PaintBoard(part);
    ASSERT_TRUE(piece);
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x)
        ASSERT_EQ(Pixel(*piece, x, y), Pixel(*full, x, y)) << x << "," << y;
  }
  // As a teacher sees it over the white page.
  dm.FrontImage->Fill(0xFFFFFFFF);
  CompareWithBoardGolden(*dm.PaintBoard({0, 0, 200, 100}), "grid");
}

// The whole board is painted straight into the window's own picture when the
// window offers it, every pixel as into a picture of the engine's own over
// whatever the window's picture held; a piece still gets its own picture.
TEST_F(Overlays, TheWholeBoardPaintedInTheWindowsPictureEqualsItsOwnPicture) {
  Attached(800, 600);
  dm.FrontImage->Fill(0xFFFFFFFF);
  Draw(5, 5, 0xC3);
  std::unique_ptr<TImg> own = dm.PaintBoard({0, 0, 800, 600});
  ASSERT_TRUE(own);
  TImg window(TRect{0, 0, 800, 600}, 0x12345678u);
  main.WindowPicture = &window;
  EXPECT_FALSE(dm.PaintBoard({0, 0, 800, 600}));
  EXPECT_EQ(main.PresentedPicture, &window);
  EXPECT_EQ(main.Presented.back(), (TRect{0, 0, 800, 600}));
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::size_t{800} * 600; ++i) differing += window.Pixels[i] != own->Pixels[i];
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(Pixel(window, 5, 5), 0xFFFF0000u);

  std::unique_ptr<TImg> piece = dm.PaintBoard({0, 0, 40, 30});
  ASSERT_TRUE(piece);
  EXPECT_EQ(main.PresentedPicture, piece.get());
}

TEST_F(Overlays, TheToolButtonsArePaintedAtTheirPlaces) {
  Attached(800, 600);
  dm.FrontImage->Fill(0xFFFFFFFF);
  std::unique_ptr<TImg> t = dm.PaintBoard({0, 0, 800, 600});
  ASSERT_TRUE(t);
  // A bar at the bottom centre, half transparent over the white board.
  int changedInBar = 0, changedAbove = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      (y >= 550 ? changedInBar : changedAbove) += Pixel(*t, x, y) != 0xFFFFFFFF;
  EXPECT_GT(changedInBar, 5000);
  EXPECT_EQ(changedAbove, 0);
  TImg bottom(TRect{0, 540, 800, 600});
  for (int y = 540; y < 600; ++y)
    for (int x = 0; x < 800; ++x) bottom.Pixels[(y - 540) * 800 + x] = Pixel(*t, x, y);
  CompareWithBoardGolden(bottom, "tool_bar");
}

TEST_F(Overlays, InvalidationsThroughTheView) {
  Plain(1000, 600);
  EXPECT_EQ(dm.InvalidateViewRect({10, 20, 30, 40}, false), (TRect{10, 20, 30, 40}));
  dm.ViewRect = {500, 300, 750, 450};
  EXPECT_EQ(dm.InvalidateViewRect({510, 310, 520, 320}, false), (TRect{39, 39, 81, 81}));
  dm.DirtyRectValid = 0;
  dm.DrawingChanged = 0;
  dm.InvalidateViewRect({510, 310, 520, 320}, true);
  EXPECT_EQ(dm.DrawingChanged, 1);
  EXPECT_EQ(dm.DirtyPieces.Bounds(), (TRect{39, 39, 81, 81}));

  // Stroke rectangles grow by the brush margin, more while zoomed.
  dm.ViewRect = dm.FrontImage->Bounds;
  TRect stroke{100, 100, 110, 110};
  dm.InvalidateStrokeRect(stroke);
  EXPECT_EQ(stroke, (TRect{90, 90, 120, 120}));
  dm.ViewRect = {0, 0, 250, 150};
  stroke = {100, 100, 110, 110};
  dm.InvalidateStrokeRect(stroke);
  EXPECT_EQ(stroke, (TRect{50, 50, 160, 160}));
}

}  // namespace

namespace {

// The scissors frame every part of the page; nothing else changes.
TEST_F(Overlays, TheScissorsFrameThePartsOfThePage) {
  TObj* board = Plain(200, 150);
  main.Viewport.BoardScaleX = main.Viewport.BoardScaleY = 1;
  main.Viewport.BoardOriginX = main.Viewport.BoardOriginY = 0;
  auto* part = new TObj(board, "Part", kKindImage, -1);
  part->Width = 40;
  part->Height = 30;
  part->X = 100;
  part->Y = -75;
  const TRect bounds = part->CalcBounds(board, 1, 1, nullptr);
  ASSERT_FALSE(bounds.IsEmpty());
  std::unique_ptr<TImg> plain = dm.PaintBoard({0, 0, 200, 150});
  dm.CurrentTool = ToolButtonCode::Scissors;
  dm.UpdateCutterTint();
  EXPECT_EQ(dm.CutterTint, 0xFF0000);
  std::unique_ptr<TImg> framed = dm.PaintBoard({0, 0, 200, 150});
  ASSERT_TRUE(plain && framed);
  int changed = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      if (plain->Pixels[y * 200 + x] == framed->Pixels[y * 200 + x]) continue;
      ++changed;
      EXPECT_TRUE(x >= bounds.left - 8 && x < bounds.right + 8 && y >= bounds.top - 8 && y < bounds.bottom + 8)
          << x << "," << y;
    }
  EXPECT_GT(changed, 40);
}

}  // namespace
