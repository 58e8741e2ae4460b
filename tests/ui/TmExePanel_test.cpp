// The pen and eraser panel's decisions, driven through its handlers as its
// view would.

#include "ui/panels/TmExePanel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"

namespace {

using B = TPenButton;

// The pen panel shown with a slot's values, as the engine fills them.
void ShowPen(TTmExePanelF& panel, std::int32_t kind, std::int32_t size, std::int32_t options,
             std::int32_t colour = 0x123456) {
  // ClearChoice comes first so each case starts with no committed choice; the slot's values are
  // set before FormShow, which presses the buttons from them.
  panel.ClearChoice();
  panel.PenKind = kind;
  panel.PenSize = size;
  panel.PenOptions = options;
  panel.Colour = colour;
  panel.FormShow();
}

TEST(PenPanel, KindAndSizeClicksFollowTheStateTable) {
  struct Case {
    const char* what;
    std::int32_t kind, size, options;
    std::vector<TPenButton> clicks;
    std::int32_t kindAfter, sizeAfter, optionsAfter;
    bool closed;
  };
  const Case cases[] = {
      {"the pen's button on the pen closes", 1, 3, 1, {B::PenType1Btn}, 1, 3, 1, true},
      {"the marker button alternates marker and drop pen", 1, 2, 0,
       {B::PenType2Btn, B::PenType2Btn, B::PenType2Btn}, 2, 2, 0, false},
      {"... and gives the drop pen second", 2, 2, 0, {B::PenType2Btn}, 9, 2, 0, false},
      {"the straight button gives the marker line first", 1, 2, 0, {B::PenType3Btn}, 4, 4, 0, false},
      {"... then alternates", 1, 2, 0, {B::PenType3Btn, B::PenType3Btn}, 3, 4, 0, false},
      {"... also from the straight line", 3, 6, 0, {B::PenType3Btn, B::PenType3Btn}, 3, 6, 0, false},
      {"pen to marker keeps the size", 1, 5, 0, {B::PenType2Btn}, 2, 5, 0, false},
      {"figure pen to pen: size 1", 6, 4, 0, {B::PenType1Btn}, 1, 1, 0, false},
      {"to the hide pen: size 7, transparency mode", 1, 3, 0x301, {B::PenType4Btn}, 5, 7, 0x001, false},
      {"to the transparent pen: size 0, transparency mode", 2, 3, 0x300, {B::PenType5Btn}, 10, 0, 0, false},
      {"to the figure pen: size 1", 1, 6, 0, {B::PenType6Btn}, 6, 1, 0, false},
      {"to the bucket: size 0", 1, 6, 0, {B::PenType7Btn}, 7, 0, 0, false},
      {"to the text pen: size 0", 1, 6, 0, {B::PenType8Btn}, 8, 0, 0, false},
      {"hide pen again: line mode, width index 4", 5, 7, 0, {B::PenType4Btn}, 5, 7, 0x500, false},
      {"... and back to transparency mode", 5, 7, 0x500, {B::PenType4Btn}, 5, 7, 0, false},
      {"a second click on the line width closes", 5, 7, 0, {B::PenType4Btn, B::PenSize5Btn}, 5, 7, 0x500, true},
      {"another line width is taken as bits 8-15", 10, 2, 0x500, {B::PenSize2Btn}, 10, 2, 0x200, false},
      {"figure pen again: connector mode", 6, 1, 0, {B::PenType6Btn}, 6, 1, 2, false},
      {"... and off again", 6, 1, 2, {B::PenType6Btn}, 6, 1, 0, false},
      {"a size click takes the size", 1, 1, 0, {B::PenSize4Btn}, 1, 3, 0, false},
      {"a second click on the size closes", 1, 1, 0, {B::PenSize4Btn, B::PenSize4Btn}, 1, 3, 0, true},
      {"a click on the current size closes", 4, 4, 0, {B::PenSize5Btn}, 4, 4, 0, true},
      {"a refresh changes nothing", 1, 1, 0, {B::None}, 1, 1, 0, false},
      {"a refresh on an unknown kind and size does not close", -1, -1, 0, {B::None}, -1, -1, 0, false},
      {"a kind out of range takes a size", 12, 40, 0, {B::PenSize3Btn}, 12, 2, 0, false},
      {"a kind out of range gets the pen's default size", 0, 40, 0, {B::PenType1Btn}, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTmExePanelF panel;
    ShowPen(panel, c.kind, c.size, c.options);
    // Each listed click is fed in order to the one handler that the kind and size buttons share.
    for (TPenButton click : c.clicks) panel.PenTypeBtnClick(click);
    EXPECT_EQ(panel.PenKind, c.kindAfter);
    EXPECT_EQ(panel.PenSize, c.sizeAfter);
    EXPECT_EQ(panel.PenOptions, c.optionsAfter);
    EXPECT_EQ(panel.CloseRequested, c.closed);
    // Closing by these buttons commits: Choice holds the colour.
    EXPECT_EQ(panel.Choice, 0x123456);
  }
}

TEST(PenPanel, ButtonsShowTheKindSizeAndMode) {
  struct Case {
    const char* what;
    std::int32_t kind, size, options;
    int kindDown, sizeDown;
    const char* caption;
    const char* glyph0;
    int height7;
    std::uint32_t colour1;
    const char* option;
    bool optionDown;
  };
  // The size group's caption, first glyph, glyph 7 height and glyph 1 colour change with kind and
  // mode; the option button is hidden wherever its caption is empty.
  const Case cases[] = {
      {"pen with pressure", 1, 2, 1, 0, 2, "サイズ", "●", 30, 0x000000, "筆圧", true},
      {"marker", 2, 0, 0, 1, 0, "サイズ", "●", 30, 0x0000FF, "", false},
      {"drop pen", 9, 7, 0, 1, 7, "サイズ", "●", 30, 0x000000, "", false},
      {"straight marker: the last size is the diamond", 4, 4, 0, 2, 4, "サイズ", "■", 15, 0x0000FF, "", false},
      {"straight line", 3, 1, 0, 2, 1, "サイズ", "■", 15, 0x000000, "", false},
      {"hide pen, transparency mode, repeating", 5, 7, 0, 3, 7, "透明度", "◆", 20, 0xE0E0E0, "繰返し", true},
      {"hide pen, line mode, repeat off", 5, 7, 0x304, 3, 2, "サイズ", "■", 30, 0x808080, "繰返し", false},
      {"transparent pen", 10, 0, 0, 4, 0, "透明度", "◆", 20, 0xE0E0FF, "繰返し", true},
      {"transparent pen, line mode", 10, 0, 0x800, 4, 7, "サイズ", "■", 30, 0x0000FF, "繰返し", true},
      {"figure pen", 6, 3, 0, 5, 3, "形状", "―", 30, 0x000000, "ｺﾈｸﾀ", false},
      {"bucket", 7, 1, 0, 6, 1, "形状", "●", 30, 0x0000FF, "", false},
      {"text pen", 8, 5, 0, 7, 5, "背景", " ", 20, 0x8080FF, "", false},
      {"a size out of range presses no size", 1, 8, 0, 0, -1, "サイズ", "●", 30, 0x000000, "筆圧", false},
      {"a line width out of range presses no size", 5, 7, 0x900, 3, -1, "サイズ", "■", 30, 0x808080, "繰返し",
       true},
      {"a kind out of range presses no kind", 11, 2, 0, -1, 2, "サイズ", "●", 30, 0x000000, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTmExePanelF panel;
    ShowPen(panel, c.kind, c.size, c.options);
    // A kind outside the table presses no kind button (-1), and a size or line width beyond the
    // eight buttons presses no size.
    EXPECT_EQ(panel.KindButtonDown(), c.kindDown);
    EXPECT_EQ(panel.SizeButtonDown(), c.sizeDown);
    const TSizeGroup group = panel.SizeGroup();
    EXPECT_EQ(group.Caption, c.caption);
    EXPECT_EQ(group.Glyphs[0].Caption, c.glyph0);
    EXPECT_EQ(group.Glyphs[7].Height, c.height7);
    EXPECT_EQ(group.Glyphs[1].Colour, c.colour1);
    const TOptionButton option = panel.OptionButton();
    EXPECT_EQ(option.Visible, *c.option != 0);
    EXPECT_EQ(option.Caption, c.option);
    EXPECT_EQ(option.Down, c.optionDown);
  }
}

TEST(PenPanel, ConnectorModeShowsArrowsOnSizesTwoToFiveAndTheOptionFollowsIt) {
  TTmExePanelF panel;
  ShowPen(panel, 6, 1, 0);
  EXPECT_FALSE(panel.OptionButton().Down);
  // The figure pen's own button turns on connector mode (bit 1), which the option button then
  // shows as down.
  panel.PenTypeBtnClick(B::PenType6Btn);
  EXPECT_TRUE(panel.OptionButton().Down);
  TSizeGroup group = panel.SizeGroup();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // Glyphs 2 to 5 show arrow images 0 to 3 with no caption, and the others keep text captions.
    const bool arrow = i >= 2 && i <= 5;
    EXPECT_EQ(group.Glyphs[i].ArrowImage, arrow ? i - 2 : -1);
    EXPECT_EQ(group.Glyphs[i].Caption.empty(), arrow);
  }
  // The option button turns it off again, and the arrows go.
  panel.PenOptionBtnClick();
  EXPECT_EQ(panel.PenOptions & 2, 0);
  group = panel.SizeGroup();
  EXPECT_EQ(group.Glyphs[2].Caption, "□");
  EXPECT_EQ(group.Glyphs[2].ArrowImage, -1);
  EXPECT_FALSE(panel.CloseRequested);
}

TEST(PenPanel, TheOptionButtonSetsItsKindsBit) {
  struct Case {
    std::int32_t kind, options, after;
    bool downAfter;
  };
  // Pressure is bit 0, connectors bit 1; repeat off is bit 2, set while the
  // button is up. Kinds without the button keep their options.
  for (const Case c : {Case{1, 0, 1, true}, Case{1, 1, 0, false}, Case{5, 0, 4, false}, Case{10, 4, 0, true},
                       Case{6, 0x500, 0x502, true}, Case{2, 0, 0, false}, Case{8, 1, 1, false}}) {
    // Kind 5 with options 0 gives 4 (repeat off, button up), and kind 10 with 4 gives 0 (button
    // down). Kind 6 keeps its width bits 0x500 and adds bit 1. Kinds 2 and 8 have no option button
    // and keep their options.
    SCOPED_TRACE(c.kind);
    TTmExePanelF panel;
    ShowPen(panel, c.kind, 1, c.options);
    panel.PenOptionBtnClick();
    EXPECT_EQ(panel.PenOptions, c.after);
    EXPECT_EQ(panel.OptionButton().Down, c.downAfter);
    EXPECT_FALSE(panel.CloseRequested);
  }
}

TEST(PenPanel, AColourClickCommitsAndCloses) {
  TTmExePanelF panel;
  ShowPen(panel, 1, 1, 0, 0x000000);
  // The marker is chosen first so the test can check that the colour click leaves the kind alone.
  panel.PenTypeBtnClick(B::PenType2Btn);
  // The right button chooses nothing.
  panel.Shape1MouseDown(3, TPanelMouseButton::Right);
  EXPECT_FALSE(panel.ColourPressed);
  // A release whose press came elsewhere chooses nothing.
  panel.Shape1MouseUp(3);
  EXPECT_FALSE(panel.CloseRequested);
  EXPECT_EQ(panel.Choice, 0);

  // A middle-button press is accepted, unlike the right; the press sets Choice and Colour at once,
  // and the release over the same cell commits and closes.
  panel.Shape1MouseDown(3, TPanelMouseButton::Middle);
  EXPECT_EQ(panel.Choice, 0x00FF00);  // column 3: green at its fourth level
  EXPECT_EQ(panel.Colour, TTmExePanelF::CellColour(3));
  EXPECT_FALSE(panel.CloseRequested);
  panel.Shape1MouseUp(3);
  EXPECT_TRUE(panel.CloseRequested);
  EXPECT_EQ(panel.Choice, TTmExePanelF::CellColour(3));
  EXPECT_EQ(panel.PenKind, 2);
}

TEST(PenPanel, CloseRestoresKindSizeAndOptionAndCommitsNothing) {
  TTmExePanelF panel;
  ShowPen(panel, 5, 7, 0);
  panel.PenTypeBtnClick(B::PenType4Btn);
  panel.PenTypeBtnClick(B::PenType6Btn);
  panel.PenTypeBtnClick(B::PenSize3Btn);
  panel.PenOptionBtnClick();
  // Cancel brings back the kind, size and options the panel was shown with, sets Choice to -1 and
  // closes.
  panel.PenConfigCancelBtnClick();
  EXPECT_EQ(panel.PenKind, 5);
  EXPECT_EQ(panel.PenSize, 7);
  EXPECT_EQ(panel.PenOptions, 0);
  EXPECT_EQ(panel.Choice, -1);
  EXPECT_TRUE(panel.CloseRequested);

  TTmExePanelF ok;
  ShowPen(ok, 1, 1, 0, 0x00FF00);
  // OK commits the current colour as Choice and closes.
  ok.PenOKBtnClick();
  EXPECT_TRUE(ok.CloseRequested);
  EXPECT_EQ(ok.Choice, 0x00FF00);
}

TEST(PenPanel, TheColourGridAndTheMarkerMapTheSixtyFourColoursOneToOne) {
  std::set<std::int32_t> colours;
  for (int cell = 0; cell < 64; ++cell) {
    SCOPED_TRACE(cell);
    const std::int32_t colour = TTmExePanelF::CellColour(cell);
    colours.insert(colour);
    // Each channel is a multiple of 0x55, one of the four levels 0, 0x55, 0xAA and 0xFF, so 4 x 4
    // x 4 gives the 64 distinct colours counted below.
    for (int shift : {0, 8, 16}) EXPECT_EQ((colour >> shift & 0xFF) % 0x55, 0);
    // Cells lie eight to a row at kCellPitch; both the top-left and the bottom-right pixel of a
    // cell must map back to it.
    const int x = cell % 8 * TTmExePanelF::kCellPitch, y = cell / 8 * TTmExePanelF::kCellPitch;
    EXPECT_EQ(TTmExePanelF::ColourCellAt(x, y), cell);
    EXPECT_EQ(TTmExePanelF::ColourCellAt(x + TTmExePanelF::kCellSide - 1, y + TTmExePanelF::kCellSide - 1), cell);
    // The marker lies inside the cell that holds the colour.
    TTmExePanelF panel;
    panel.Colour = colour;
    const TDesktopPoint marker = panel.ColourMarker();
    const int left = TTmExePanelF::kGridLeft + x, top = TTmExePanelF::kGridTop + y;
    EXPECT_GE(marker.x, left);
    EXPECT_GE(marker.y, top);
    EXPECT_LE(marker.x + TTmExePanelF::kMarkerSide, left + TTmExePanelF::kCellSide);
    EXPECT_LE(marker.y + TTmExePanelF::kMarkerSide, top + TTmExePanelF::kCellSide);
  }
  EXPECT_EQ(colours.size(), 64u);
  EXPECT_EQ(TTmExePanelF::CellColour(0), 0x000000);
  EXPECT_EQ(TTmExePanelF::CellColour(63), 0xFFFFFF);
  // The gaps between the cells and the outside hold no cell.
  for (auto [x, y] : {std::pair{30, 0}, {0, 31}, {-1, 5}, {5, 256}, {256, 5}})
    EXPECT_EQ(TTmExePanelF::ColourCellAt(x, y), -1);
}

TEST(PenPanel, AColourOffTheFourLevelsPlacesTheMarkerByTheTopTwoBits) {
  TTmExePanelF panel;
  // Red 0xC0 (row 3), green 0x7F (column 1), blue 0x40 (bit 6: the right half).
  panel.Colour = 0x407FC0;
  // From these expectations, the column is the green level plus 4 when blue bit 6 is set (1 + 4 =
  // 5), and the row is the red level plus 4 when blue bit 7 is set. So 0xC0 gives row 3, red 0x3F
  // with blue 0x80 gives row 0 + 4 = 4, and green 0xFE gives column 3.
  EXPECT_EQ(panel.ColourMarker().x, 5 * 32 + TTmExePanelF::kGridLeft + 6);
  EXPECT_EQ(panel.ColourMarker().y, 3 * 32 + 14);
  // Blue 0x80 (bit 7: the lower half), red 0x3F (row 0), green 0xFE.
  panel.Colour = 0x80FE3F;
  EXPECT_EQ(panel.ColourMarker().x, 3 * 32 + TTmExePanelF::kGridLeft + 6);
  EXPECT_EQ(panel.ColourMarker().y, 4 * 32 + 14);
}

class MouseCheck : public testing::Test {
 protected:
  // The fixture shows the pen panel and takes the clock's current time as the show time; Tick
  // gives elapsed times relative to it.
  MouseCheck() {
    ShowPen(panel, 1, 1, 0);
    shown = clock.Now();
  }
  void Tick(int x, int y, int elapsed) { panel.DialogMouseCheckTimerTimer({x, y}, kBounds, shown + elapsed); }

  // The bounds run from 100 to 300 across and from 100 to 250 down.
  static constexpr TDesktopRect kBounds{100, 100, 300, 250};
  TFakeClock clock;
  TRecordingDesktop desktop;
  TTmExePanelF panel;
  int shown = 0;
};

TEST_F(MouseCheck, LeavingByMoreThan32PixelsAfter750MsCloses) {
  Tick(150, 150, 700);  // too early to count, even inside
  EXPECT_FALSE(panel.PointerEntered);
  Tick(500, 500, 800);  // never entered: stays
  EXPECT_FALSE(panel.CloseRequested);
  Tick(150, 150, 900);
  EXPECT_TRUE(panel.PointerEntered);
  // Past the right edge at 300, 331 still counts as near, as does 281 below the bottom at 250; 332
  // is beyond and closes.
  Tick(331, 150, 1000);  // 32 pixels out: still near
  Tick(150, 281, 1100);
  EXPECT_FALSE(panel.CloseRequested);
  Tick(332, 150, 1200);
  EXPECT_TRUE(panel.CloseRequested);
  // Pen mode commits on such a close.
  EXPECT_EQ(panel.Choice, 0x123456);
}

TEST_F(MouseCheck, ARightClickClosesOnceThePointerCameIn) {
  desktop.mouseButtons.right.pressedSince = true;  // before it came in
  // A press made before the pointer entered does not close the panel; a fresh press after entering
  // does.
  Tick(150, 150, 800);
  EXPECT_FALSE(panel.CloseRequested);
  desktop.mouseButtons.right.pressedSince = true;
  Tick(150, 150, 900);
  EXPECT_TRUE(panel.CloseRequested);
}

TEST_F(MouseCheck, TheLeftButtonHeldOrJustPressedKeepsItOpen) {
  Tick(150, 150, 800);
  // While the left button is down, or has been pressed since the last tick, a pointer far away
  // does not close the panel; the next tick with neither does.
  desktop.mouseButtons.left.down = true;
  Tick(600, 600, 900);
  EXPECT_FALSE(panel.CloseRequested);
  desktop.mouseButtons.left.down = false;
  desktop.mouseButtons.left.pressedSince = true;
  Tick(600, 600, 1000);
  EXPECT_FALSE(panel.CloseRequested);
  Tick(600, 600, 1100);
  EXPECT_TRUE(panel.CloseRequested);
  // Four ticks give four readings of the button state.
  EXPECT_EQ(desktop.mouseButtonReadings, 4);
}

TEST(EraserPanel, SizeCancelAndClearButtons) {
  TTmExePanelF panel;
  // In eraser mode the size button matching PenSize is shown pressed; clicking a size stores it
  // and closes without committing a choice.
  panel.ClearChoice();
  panel.Mode = TTmExePanelF::kEraserMode;
  panel.PenSize = 4;
  panel.FormShow();
  EXPECT_EQ(panel.EraseSizeDown(), 4);
  panel.EraseSizeBtnClick(9);
  EXPECT_EQ(panel.PenSize, 9);
  EXPECT_EQ(panel.Choice, -1);
  EXPECT_TRUE(panel.CloseRequested);

  panel.FormShow();
  EXPECT_FALSE(panel.CloseRequested);
  // AnimConfigBtnClick sets Choice to its argument, and CloseBtnClick afterwards resets it to -1.
  panel.AnimConfigBtnClick(5);
  EXPECT_EQ(panel.Choice, 5);
  panel.FormShow();
  panel.CloseBtnClick();
  EXPECT_EQ(panel.Choice, -1);
  EXPECT_TRUE(panel.CloseRequested);

  // A clear button dragged off: inside the window it acts, outside nothing.
  struct Case {
    int x, y;
    std::int32_t choice;
  };
  // The window is 340 x 300, so points within 0..339 and 0..299 act as button 3, while 340, 300
  // and -1 lie outside and choose nothing; every case closes.
  for (const Case c : {Case{0, 0, 3}, Case{339, 299, 3}, Case{340, 10, -1}, Case{10, 300, -1}, Case{-1, 10, -1}}) {
    panel.FormShow();
    panel.BtnEndDrag(3, c.x, c.y, 340, 300);
    EXPECT_EQ(panel.Choice, c.choice) << c.x << ", " << c.y;
    EXPECT_TRUE(panel.CloseRequested);
  }
  // No eraser button matches size 10, so none is pressed.
  panel.PenSize = 10;
  EXPECT_EQ(panel.EraseSizeDown(), -1);
}

}  // namespace
