// Clearing the page drawing, the page, and swapping the drawing with the
// page's background picture.

#include "board/EngineFixture.h"
#include "parts/ImageObjData.h"
#include "storage/ImgRawStream.h"

namespace {

// Adds helpers that read the board's page background, next to the fixture's drawing helpers.
class ClearDrawingTest : public EngineTest {
 protected:
  // Reads the current page's frame pixels from the board's image data into a picture of the
  // board's size. Without image data or a frame, the picture is returned as TImg constructs it.
  TImg Background(TObj* board) {
    TImg picture(board->Width, board->Height);
    TImageObjData* image = board->GetTypeData<TImageObjData>();
    TVFile* frame = image ? image->GetFramePixels(board->CurPage, false) : nullptr;
    if (frame) ReadRawArea(picture, frame, picture.Bounds);
    return picture;
  }
  // Width times height is widened to 64 bits before it bounds the copy.
  static std::vector<std::uint32_t> PixelsOf(const TImg& image) {
    return {image.Pixels, image.Pixels + static_cast<std::int64_t>(image.Width) * image.Height};
  }
};

TEST_F(ClearDrawingTest, ClearingAnEmptyPageReportsNothing) {
  // A 6 x 4 board holds one drawing byte a pixel, 24 bytes in all.
  Attached(6, 4);
  hub.Reports.clear();
  EXPECT_EQ(dm.ClearPageDrawing(), 0);
  EXPECT_TRUE(hub.Reports.empty());
  EXPECT_EQ(dm.DrawingChanged, 0);

  // Once a stroke exists, the menu clear empties all 24 bytes and makes one whole-page report.
  Draw(2, 1, 0xC3);
  dm.ClearDrawDataMItemClick();
  EXPECT_EQ(Drawing(), TBytes(24, 0));
  ASSERT_EQ(hub.Reports.size(), 1u);
  EXPECT_TRUE(hub.Reports[0].WholePage);
  // The snapshot brings the stroke back.
  dm.ClearDrawing(TClearAction::RestoreSnapshot);
  // The restored byte is row 1, column 2, at index 1 * 6 + 2 = 8.
  EXPECT_EQ(Drawing()[1 * 6 + 2], 0xC3);
}

// Only stands on page 0 alone. Both is also given a state on page 1, and Elsewhere stands on page
// 1 only. ChangeFlags are zeroed so the final check sees only the flags the clear sets.
TEST_F(ClearDrawingTest, ClearingThePageRemovesItsPartsDrawingAndBackground) {
  TObj* board = Attached(6, 4, 2);
  TImg picture(6, 4);
  for (int i = 0; i < 24; ++i) picture.Pixels[i] = 0xFF336699;
  board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  TObjRef only = new TObj(board, "Only", kKindControl, 0);
  TObjRef both = new TObj(board, "Both", kKindControl, 0);
  auto* elsewhere = new TObj(board, "Elsewhere", kKindControl, 1);
  board->Pages[1].States->push_back(std::make_unique<TObjPageState>(TObjPageState{both.Get()}));
  Draw(0, 0, 0xC0);
  board->ChangeFlags = 0;

  dm.ClearDrawing(TClearAction::Page);
  EXPECT_EQ(Drawing(), TBytes(24, 0));
  EXPECT_FALSE(only);  // stood on this page only
  ASSERT_TRUE(both);
  // Both loses its page 0 state but survives through its page 1 state; a part with no page left is
  // deleted, as Only shows.
  EXPECT_EQ(both->GetPageState(0), nullptr);
  EXPECT_NE(both->GetPageState(1), nullptr);
  EXPECT_NE(elsewhere->GetPageState(1), nullptr);
  EXPECT_EQ(PixelsOf(Background(board)), std::vector<std::uint32_t>(24, 0));
  EXPECT_EQ(board->ChangeFlags & 0x73, 0x73);
}

// The picture repeats four colours. Two drawing pixels are set on row 1, and the first swap turns
// them into background colours.
TEST_F(ClearDrawingTest, SwappingTwiceBringsBackThePictureInFourLevels) {
  TObj* board = Attached(6, 4);
  TImg picture(6, 4);
  const std::uint32_t colours[] = {0xFF336699, 0xFFFFFFFF, 0x80FF0000, 0x00000000};
  for (int i = 0; i < 24; ++i) picture.Pixels[i] = colours[i % 4];
  board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  Draw(1, 1, 0xC3);
  Draw(2, 1, 0x7C);  // alpha 1, green and blue
  const TBytes drawing = Drawing();

  dm.ClearDrawing(TClearAction::SwapWithBackground);
  const std::vector<std::uint32_t> background = PixelsOf(Background(board));
  // In the drawing byte, bits 6-7 hold the alpha level, 4-5 blue, 2-3 green and 0-1 red. 0xC3 has
  // alpha 3 and red 3, so it becomes 0xFFFF0000. 0x7C has alpha 1 with blue and green 3, so it
  // becomes 0x5500FFFF.
  EXPECT_EQ(background[1 * 6 + 1], 0xFFFF0000u);
  EXPECT_EQ(background[1 * 6 + 2], 0x5500FFFFu);
  EXPECT_EQ(background[0], 0u);
  // Each channel to the nearest of 0, 85, 170, 255; transparent stays 0.
  EXPECT_EQ(Drawing()[0], 0xC0 | 2 << 4 | 1 << 2 | 1);  // 0x336699
  EXPECT_EQ(Drawing()[1], 0xFF);
  EXPECT_EQ(Drawing()[2], 0x80 | 3);  // alpha 0x80 rounds to level 2
  EXPECT_EQ(Drawing()[3], 0);
  // The swap marks the drawing changed once.
  EXPECT_EQ(dm.DrawingChanged, 1);

  dm.ClearDrawing(TClearAction::SwapWithBackground);
  // The second swap restores the drawing exactly, and the background now holds the quantized
  // colours.
  EXPECT_EQ(Drawing(), drawing);
  const std::vector<std::uint32_t> back = PixelsOf(Background(board));
  // Levels map back to 0, 0x55, 0xAA and 0xFF. 0x336699 had levels red 1, green 1 and blue 2, so
  // it returns as 0x5555AA. 0x80 alpha is 43 from 85 and 42 from 170, so it becomes 0xAA.
  EXPECT_EQ(back[0], 0xFF5555AAu);
  EXPECT_EQ(back[1], 0xFFFFFFFFu);
  EXPECT_EQ(back[2], 0xAAFF0000u);
  EXPECT_EQ(back[3], 0u);
}

// A page whose background is set to 1 keeps its drawing when a swap is asked for.
TEST_F(ClearDrawingTest, ASeeThroughPageIsNotSwapped) {
  TObj* board = Attached(6, 4);
  board->SetPageBackground(1, nullptr);
  Draw(1, 1, 0xC3);
  const TBytes drawing = Drawing();
  dm.ClearDrawing(TClearAction::SwapWithBackground);
  EXPECT_EQ(Drawing(), drawing);
}

// Front and Back differ only in drag mode, 4 against 6. Clearing the background removes Back and
// keeps Front.
TEST_F(ClearDrawingTest, ClearingTheBackgroundKeepsTheDrawingAndTheForegroundParts) {
  TObj* board = Attached(6, 4);
  TImg picture(6, 4);
  for (int i = 0; i < 24; ++i) picture.Pixels[i] = 0xFF336699;
  board->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  board->SetPageBackground(3, nullptr);
  TObjRef front = new TObj(board, "Front", kKindControl, 0);
  front->SetMouseDragMode(4, nullptr);
  TObjRef back = new TObj(board, "Back", kKindControl, 0);
  back->SetMouseDragMode(6, nullptr);
  Draw(0, 0, 0xC0);
  const TBytes drawing = Drawing();
  board->ChangeFlags = 0;

  dm.ClearDrawing(TClearAction::Background);
  // The drawing is untouched and the background picture is zeroed.
  EXPECT_EQ(Drawing(), drawing);
  EXPECT_TRUE(front);
  EXPECT_FALSE(back);
  EXPECT_EQ(PixelsOf(Background(board)), std::vector<std::uint32_t>(24, 0));
  // The camera gives way to the plain background.
  EXPECT_EQ(board->GetPageBackgroundRaw(0), 0);
  EXPECT_EQ(board->ChangeFlags & 0x73, 0x73);
}

// Both buttons are made available first, so the check shows that the clear greys them and empties
// the journal exactly once.
TEST_F(ClearDrawingTest, ClearingTheUndoHistoryEmptiesTheJournalAndGreysTheButtons) {
  Attached(6, 4);
  dm.SetUndoRedoState(true, true);
  dm.ClearDrawing(TClearAction::UndoHistory);
  EXPECT_EQ(hub.UndoClears, 1);
  EXPECT_FALSE(dm.ToolBar().UndoAvailable);
  EXPECT_FALSE(dm.ToolBar().RedoAvailable);
}

TEST(ClearAction, NumbersAndButtonCommands) {
  using C = ToolButtonCode;
  // Each clear button maps to its action.
  EXPECT_EQ(ClearActionOfButton(C::ClearDraw), TClearAction::Drawing);
  EXPECT_EQ(ClearActionOfButton(C::ClearImage), TClearAction::Background);
  EXPECT_EQ(ClearActionOfButton(C::ExchangeDrawAndImage), TClearAction::SwapWithBackground);
  EXPECT_EQ(ClearActionOfButton(C::ClearPage), TClearAction::Page);
  EXPECT_EQ(ClearActionOfButton(C::ClearUndo), TClearAction::UndoHistory);
  // Any other button, including None, has no action.
  for (C other : {C::Eraser, C::Undo, C::NewPage, C::None}) EXPECT_EQ(ClearActionOfButton(other), std::nullopt);
  // Action numbers 1, 2, 3, 5, 7 and 8 round-trip; 4, 6 and numbers outside 1 to 8 give no action.
  for (std::int32_t n : {1, 2, 3, 5, 7, 8}) EXPECT_EQ(static_cast<std::int32_t>(*ClearActionFromNumber(n)), n);
  for (std::int32_t n : {-1, 0, 4, 6, 9, 10, 11}) EXPECT_EQ(ClearActionFromNumber(n), std::nullopt);
}

}  // namespace
