/*
 * Tests how the tool bar's button faces are drawn. Each slot owns two 50 x 50 images in
 * ButtonFaces, the normal one at index 2 * slot and the pressed one at 2 * slot + 1. Layout writes
 * the wanted codes into ButtonCodes and renders the whole bar. The cases then compare composed
 * sheets with golden images, count pixels of given colours, or mark faces to prove that partial
 * updates (undo state, record time, page number, page down, outdated pens) redraw and present only
 * what they must. Also checked are the record time text helper and the copy of atlas images into a
 * face.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardGolden.h"
#include "board/EngineFixture.h"
#include "board/ToolButtonFace.h"

namespace {

using Tool = ToolButtonCode;

class ToolButtonFaces : public EngineTest {
 protected:
  // A board whose bar holds the given codes, faces rendered.
  void Layout(const std::vector<ToolButtonCode>& codes) {
    // Attaching happens once per test, so a second Layout reuses the same board.
    if (!dm.BoardPart) Attached(800, 600, 3);
    // Clearing every code first keeps a longer earlier layout from leaving codes in slots past the
    // new count.
    dm.ButtonCodes.fill(0);
    std::transform(codes.begin(), codes.end(), dm.ButtonCodes.begin(),
                   [](Tool c) { return CodeNumber(c); });
    dm.ButtonCount = static_cast<int>(codes.size());
    dm.RenderToolButtons();
  }
  // Normal and pressed faces are interleaved, so slot 3's pressed face is index 7.
  const TImg& Face(int slot, bool pressed) const { return *dm.ButtonFaces[2 * slot + (pressed ? 1 : 0)]; }
  // Faces are stored row by row at a fixed width of 50, so (40, 30) is pixel 1540.
  static std::uint32_t At(const TImg& face, int x, int y) { return face.Pixels[y * 50 + x]; }
};

// Faces laid side by side over a light board, as a teacher sees them.
class TFaceSheet {
 public:
  // A cell is 104 by 52: the normal face, a 1-pixel gap and the pressed face make 101, plus
  // spacing, after a 2-pixel margin. Cell 6 of 5 columns sits at x = 106, y = 54.
  TFaceSheet(int columns, int rows) : sheet_(TRect{0, 0, columns * 104 + 2, rows * 52 + 2}) {
    // An opaque light ground makes transparent face pixels visible in the golden image.
    sheet_.Fill(0xFFF0F0E8);
  }
  void Put(int cell, int columns, const TImg& normal, const TImg& pressed) {
    const int x = cell % columns * 104 + 2, y = cell / columns * 52 + 2;
    normal.DrawTo(sheet_, {x, y, x + 50, y + 50}, 255);
    pressed.DrawTo(sheet_, {x + 51, y, x + 101, y + 50}, 255);
  }
  const TImg& Image() const { return sheet_; }

 private:
  TImg sheet_;
};

// One pen setting per case; the fields go into index 1 of the pen arrays, which the Pen0 face
// reads.
struct TPenCase {
  int Kind;
  int Size;
  std::int32_t Colour;
  std::int32_t Options;
};

TEST_F(ToolButtonFaces, PenFacesShowKindColourSizeAndOptions) {
  const std::vector<TPenCase> cases = {
      {1, 0, 0x000000, 1},   {1, 5, 0xFF0000, 0},   {0, 3, 0x0000FF, 0},   {2, 6, 0x00A000, 0},
      {9, 4, 0xFF8000, 1},   {9, 2, 0x800080, 0},   {3, 2, 0xFFFF00, 0},   {4, 4, 0x0080FF, 0},
      {5, 1, 0xFF00FF, 3 << 8}, {10, 0, 0x00FFFF, 4 | 5 << 8}, {6, 1, 0x000000, 2}, {6, 3, 0xFF0000, 0},
      {6, 4, 0x0000FF, 0},   {6, 7, 0x008000, 0},   {7, 2, 0xFF0000, 0},   {7, 5, 0x0000FF, 0},
      {8, 0, 0xFF0000, 0},   {8, 3, 0x000000, 0},   {8, 7, 0x0000FF, 0},   {4, 7, 0xC00000, 6 << 8},
  };
  Attached(800, 600, 3);
  TFaceSheet sheet(5, 4);
  // Each case lays out a bar holding only Pen0, so its faces are always slot 0's.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TPenCase& c = cases[i];
    dm.PenKind[1] = static_cast<std::uint8_t>(c.Kind);
    dm.PenSize[1] = c.Size;
    dm.PenColor[1] = c.Colour;
    dm.PenOptions[1] = c.Options;
    Layout({Tool::Pen0});
    sheet.Put(static_cast<int>(i), 5, Face(0, false), Face(0, true));
  }
  CompareWithBoardGolden(sheet.Image(), "pen_faces");
}

TEST_F(ToolButtonFaces, PenMarksUseThePenColourAndItsContrast) {
  Attached(800, 600);
  // A round pen of blue: the disc around the tip is in the contrast colour
  // (yellow), the pen's marker pixels in blue.
  dm.PenKind[1] = 1;
  dm.PenSize[1] = 3;
  dm.PenColor[1] = 0x0000FF;
  dm.PenOptions[1] = 0;
  Layout({Tool::Pen0});
  const TImg& face = Face(0, false);
  int blue = 0, yellow = 0;
  // 2500 is 50 x 50; the compared values are opaque ARGB colours.
  for (int i = 0; i < 2500; ++i) {
    blue += face.Pixels[i] == 0xFF0000FF;
    yellow += face.Pixels[i] == 0xFFFFFF00;
  }
  EXPECT_GT(blue, 0);
  // A disc of radius m + 2 = 5.
  EXPECT_GE(yellow, 69);
  EXPECT_LE(yellow, 81);

  // A ring pen keeps the tip in the pen colour inside the ring.
  dm.PenKind[1] = 0;
  dm.PenSize[1] = 4;
  dm.PenColor[1] = 0xFFFFFF;  // white: its contrast is black
  Layout({Tool::Pen0});
  int ring = 0;
  // With a white pen, the ring drawn in the contrast colour shows up as opaque black pixels.
  for (int i = 0; i < 2500; ++i) ring += Face(0, false).Pixels[i] == 0xFF000000;
  EXPECT_GT(ring, 40);

  // The area-fill pen with size 0 has no colour box; with size 3 the box is
  // filled with its colour.
  dm.PenKind[1] = 8;
  dm.PenSize[1] = 0;
  Layout({Tool::Pen0});
  // (40, 30) lies inside the colour box, which only a nonzero size draws; (34, 23) must be black
  // once the box is drawn.
  EXPECT_NE(At(Face(0, false), 40, 30), 0xFF80FFFFu);
  dm.PenSize[1] = 3;
  Layout({Tool::Pen0});
  EXPECT_EQ(At(Face(0, false), 40, 30), 0xFF80FFFFu);
  EXPECT_EQ(At(Face(0, false), 34, 23), 0xFF000000u);
}

TEST_F(ToolButtonFaces, EveryFacePixelReachesTheFloor) {
  // Pen0 appears twice, so the check also covers a slot whose code already sits in an earlier
  // slot.
  Layout({Tool::Dialog, Tool::Magnifier, Tool::Record, Tool::Undo, Tool::Redo, Tool::Scissors, Tool::Arrow,
          Tool::Eraser, Tool::Pen0, Tool::Pen1, Tool::Pen2, Tool::PageUp, Tool::PageNumber, Tool::PageDown,
          Tool::Printer, Tool::Pen0});
  // Every face, pressed ones too, is checked for its width and for no pixel below kFloorPixel.
  for (int i = 0; i < 2 * dm.ButtonCount; ++i) {
    const TImg& face = *dm.ButtonFaces[i];
    ASSERT_EQ(face.Width, 50);
    for (int p = 0; p < 2500; ++p) ASSERT_GE(face.Pixels[p], kFloorPixel) << "face " << i << " pixel " << p;
  }
}

TEST_F(ToolButtonFaces, BoardFacesLookLikeTheirButtons) {
  Layout({Tool::Dialog, Tool::Magnifier, Tool::Record, Tool::Undo, Tool::Redo, Tool::Scissors, Tool::Arrow,
          Tool::Eraser, Tool::Pen0, Tool::Pen1, Tool::Pen2, Tool::PageUp, Tool::PageNumber, Tool::PageDown});
  TFaceSheet sheet(7, 2);
  for (int slot = 0; slot < dm.ButtonCount; ++slot) sheet.Put(slot, 7, Face(slot, false), Face(slot, true));
  CompareWithBoardGolden(sheet.Image(), "bar_faces");

  // The arrow's red marker turned white; undo and redo without history are
  // grey.
  for (int p = 0; p < 2500; ++p) ASSERT_NE(Face(6, false).Pixels[p], 0xFFFF0000u);
  auto count = [&](int slot, std::uint32_t colour) {
    return std::count(Face(slot, false).Pixels, Face(slot, false).Pixels + 2500, colour);
  };
  // Slot 3 is undo: without history it has grey and no yellow; once undo is available, a full
  // render brings the yellow back.
  EXPECT_EQ(count(3, 0xFFFFFF00), 0);
  EXPECT_GT(count(3, 0xFFC0C0C0), 0);
  dm.UndoAvailable = true;
  dm.RenderToolButtons();
  EXPECT_GT(count(3, 0xFFFFFF00), 0);
}

// A change of the undo state draws the undo and redo faces as the whole bar
// would draw them, and only them; a bar never drawn is drawn whole.
TEST_F(ToolButtonFaces, TheUndoStateRedrawsOnlyTheUndoAndRedoFaces) {
  Layout({Tool::Arrow, Tool::Undo, Tool::Redo, Tool::Pen0});
  // The lambda copies the pixels, so later drawing cannot change a snapshot already taken.
  const auto faces = [&] {
    std::vector<std::vector<std::uint32_t>> all;
    for (int i = 0; i < 2 * dm.ButtonCount; ++i) all.emplace_back(dm.ButtonFaces[i]->Pixels, dm.ButtonFaces[i]->Pixels + 2500);
    return all;
  };
  // A mark on every face: a face drawn again loses it.
  for (int i = 0; i < 2 * dm.ButtonCount; ++i) dm.ButtonFaces[i]->Pixels[0] = 0xFF123456;
  // Each pair changes the state from the one before. After the update the undo and redo faces must
  // equal a full render, and every other face must still carry the mark.
  for (const auto& [undo, redo] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, true}}) {
    SCOPED_TRACE(std::to_string(undo) + std::to_string(redo));
    dm.SetUndoRedoState(undo, redo);
    const auto shown = faces();
    dm.RenderToolButtons();
    const auto whole = faces();
    for (int slot = 0; slot < dm.ButtonCount; ++slot) {
      const bool redrawn = slot == 1 || slot == 2;
      for (const int i : {2 * slot, 2 * slot + 1}) {
        if (redrawn)
          EXPECT_EQ(shown[static_cast<std::size_t>(i)], whole[static_cast<std::size_t>(i)]) << "face " << i;
        else
          EXPECT_EQ(shown[static_cast<std::size_t>(i)][0], 0xFF123456u) << "face " << i;
      }
    }
    // The full render cleared every mark, so the faces are marked again before the next state.
    for (int i = 0; i < 2 * dm.ButtonCount; ++i) dm.ButtonFaces[i]->Pixels[0] = 0xFF123456;
  }
  // With no faces left, the state change must draw the whole bar, so face 0 exists again without
  // the mark.
  for (auto& face : dm.ButtonFaces) face.reset();
  dm.SetUndoRedoState(false, false);
  ASSERT_TRUE(dm.ButtonFaces[0]);
  EXPECT_NE(dm.ButtonFaces[0]->Pixels[0], 0xFF123456u);
}

TEST_F(ToolButtonFaces, UndoBecomingPossibleMidStrokeRepaintsTheButtonsApartFromTheStroke) {
  Layout({Tool::Arrow, Tool::Undo, Tool::Redo, Tool::Pen0});
  // Painting once and clearing the log leaves only what the undo change and the stroke present.
  dm.PaintDirtyRect();
  main.Presented.clear();
  const TRect buttons = UniteRects(dm.ButtonRects[1], dm.ButtonRects[2]);
  ASSERT_FALSE(buttons.IsEmpty());
  // The end of a stroke in the corner of the board farthest from the bar.
  const std::int32_t x = buttons.left + buttons.right > dm.FrontImage->Width ? 10 : dm.FrontImage->Width - 22;
  const std::int32_t y = buttons.top + buttons.bottom > dm.FrontImage->Height ? 10 : dm.FrontImage->Height - 22;
  const TRect stroke{x, y, x + 12, y + 12};
  dm.InvalidateBoardRect(stroke);
  dm.SetUndoRedoState(true, false);
  dm.PaintDirtyRect();
  const auto within = [&](const TRect& r) {
    return std::any_of(main.Presented.begin(), main.Presented.end(),
                       [&](const TRect& p) { return IntersectRects(p, r) == r; });
  };
  EXPECT_TRUE(within(stroke));
  // The bar may reach past the board's edge: what is shown of the buttons.
  for (const int slot : {1, 2}) EXPECT_TRUE(within(IntersectRects(dm.ButtonRects[slot], dm.FrontImage->Bounds))) << slot;
  // The board between them is not painted again.
  std::int64_t painted = 0;
  for (const TRect& p : main.Presented) painted += std::int64_t{p.Width()} * p.Height();
  const TRect box = UniteRects(stroke, buttons);
  // Painting the union of the stroke and the buttons would cover the whole box; staying under a
  // quarter of it shows they were presented apart.
  EXPECT_LT(painted, std::int64_t{box.Width()} * box.Height() / 4);
  EXPECT_EQ(dm.DirtyRectValid, 0);
}

TEST(RecordTime, MinutesAndSecondsOfHundredths) {
  struct TCase {
    int Time;
    const char* Minutes;
    const char* Seconds;
  };
  // Times are hundredths of a second: 12345 is 123 s, giving "02:" and "03"; minutes do not wrap,
  // so 360000 gives "60:" and 600000 gives "100:".
  for (const TCase& c : {TCase{0, "00:", "00"}, TCase{6000, "01:", "00"}, TCase{359999, "59:", "59"},
                         TCase{360000, "60:", "00"}, TCase{600000, "100:", "00"}, TCase{12345, "02:", "03"}}) {
    std::string minutes, seconds;
    RecordTimeLines(c.Time, minutes, seconds);
    EXPECT_EQ(minutes, c.Minutes) << c.Time;
    EXPECT_EQ(seconds, c.Seconds) << c.Time;
  }
}

TEST_F(ToolButtonFaces, RecordAndPageNumberFaces) {
  Layout({Tool::Record, Tool::PageNumber});
  TFaceSheet sheet(4, 2);
  int cell = 0;
  for (int time : {-1, -2, 359999, 360000}) {
    dm.UpdateRecordButton(time, false);
    sheet.Put(cell++, 4, Face(0, false), Face(0, true));
  }
  // This snapshot is the face for 360000; drawing 359999 again must change it.
  std::vector<std::uint32_t> last(Face(0, false).Pixels, Face(0, false).Pixels + 2500);
  dm.UpdateRecordButton(359999, false);
  EXPECT_NE(std::vector<std::uint32_t>(Face(0, false).Pixels, Face(0, false).Pixels + 2500), last);

  TObj* board = dm.BoardPart;
  for (auto [page, highlight] : {std::pair{2, false}, std::pair{7, true}, std::pair{99, false}, std::pair{100, false}}) {
    while (board->PageCount() <= page) board->Pages.push_back(TPageEntry{});
    board->CurPage = page;
    dm.SetPageNumberHighlight(highlight);
    dm.RefreshPageNumberButton();
    sheet.Put(cell++, 4, Face(1, false), Face(1, true));
  }
  CompareWithBoardGolden(sheet.Image(), "record_and_page_faces");
}

TEST_F(ToolButtonFaces, ABarWithoutTheCodeIgnoresItsUpdates) {
  Layout({Tool::Eraser, Tool::Pen0});
  dm.UpdateRecordButton(1234, true);
  dm.RefreshPageNumberButton();
  dm.RedrawZoomButton();
  // With no record or zoom button on the bar, RecordTime and ZoomFaceState stay at -1.
  EXPECT_EQ(dm.RecordTime, -1);
  EXPECT_EQ(dm.ZoomFaceState, -1);
}

TEST_F(ToolButtonFaces, PageDownFaceFollowsTheNextPage) {
  Attached(800, 600, 3);
  Layout({Tool::PageDown});
  const std::vector<std::uint32_t> plain(Face(0, false).Pixels, Face(0, false).Pixels + 2500);
  // On page 0 the page-down state becomes 1 and the face changes; on page 2 the state is 0.
  dm.BoardPart->CurPage = 0;
  dm.UpdatePageDownButton();
  EXPECT_EQ(dm.PageDownState, 1);
  const std::vector<std::uint32_t> next(Face(0, false).Pixels, Face(0, false).Pixels + 2500);
  EXPECT_NE(next, plain);
  // No red is left in the blue-green face.
  for (std::uint32_t p : next)
    if ((p & 0xFFFFFF) != 0) {
      EXPECT_EQ(p & 0xFF0000, 0u);
    }
  dm.BoardPart->CurPage = 2;
  dm.UpdatePageDownButton();
  EXPECT_EQ(dm.PageDownState, 0);
}

TEST_F(ToolButtonFaces, RenderAtlasFaceCopiesButtonImagesAndSkipsOtherSizes) {
  Attached(100, 100);
  TImg face(50, 50), other(40, 40);
  other.Fill(0x12345678);
  // Code 101 copies ButtonImages[12] into a 50 x 50 face; a 40 x 40 target is left unchanged.
  dm.RenderAtlasFace(101, face);
  EXPECT_TRUE(std::equal(face.Pixels, face.Pixels + 2500, dm.ButtonImages[12]->Pixels));
  dm.RenderAtlasFace(3, other);
  EXPECT_EQ(other.Pixels[0], 0x12345678u);
}

}  // namespace

namespace {

// A pen changed by a dialog shows its new face at the next paint.
TEST_F(ToolButtonFaces, OutdatedFacesAreRebuiltByTheNextPaint) {
  Layout({Tool::Pen0});
  dm.PenKind[1] = 1;
  dm.PenColor[1] = 0x00FF00;
  // The flag alone does not redraw: the old face has no green until PaintBoard rebuilds the faces
  // and clears the flag.
  dm.FacesOutdated = 1;
  auto greens = [&] {
    return std::count(Face(0, false).Pixels, Face(0, false).Pixels + 2500, 0xFF00FF00u);
  };
  EXPECT_EQ(greens(), 0);
  ASSERT_TRUE(dm.PaintBoard({0, 0, 10, 10}));
  EXPECT_EQ(dm.FacesOutdated, 0);
  EXPECT_GT(greens(), 0);
}

}  // namespace
