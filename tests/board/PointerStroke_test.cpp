/*
 * Drives pointer presses, moves and releases through the fixture's handlers and checks what each
 * tool leaves behind: plane pixels, pointer mode, the current tool, queued window commands, hub
 * reports and new parts. PointerTest builds each board the same way, with a fourteen-button bar
 * along the top edge and slots Pen0 to Pen4 set to a plain red pen, so pressing at (50 i + 25, 25)
 * presses button i. Stroke and Path turn polylines into timed samples on the fake clock, and Plane
 * and InkedPixels read the drawing. SelectedPartTest places a selected part in the window's
 * middle, and BucketTest makes Pen0 a bucket. Calling Board again inside a loop gives a fresh
 * board, while the clock and the hub's lists run on unless a test clears them.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "board/EngineFixture.h"
#include "board/PenSlots.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "support/FakeClock.h"

namespace {

// Packed as 0xRRGGBB; LayerCode turns it into 0xC3, and figure pens store it as 0xFFFF0000 with a
// full alpha byte.
constexpr std::int32_t kRed = 0xFF0000;

using Tool = ToolButtonCode;
using Mode = TPointerMode;

// An engine on a board with a tool-button bar along the top edge: slot i
// covers x = 50 i .. 50 i + 50, y = 0 .. 50.
class PointerTest : public EngineTest {
 protected:
  // Builds and attaches a board of the given size and sets up the bar; a later call replaces the
  // board, so each loop pass that calls it starts clean.
  TObj* Board(std::int32_t width, std::int32_t height, bool highResolution) {
    TObj* board = NewBoard(width, height);
    dm.AttachBoard(board);
    // At high resolution the plane is twice the board's size: a 400-wide board gives DrawWidth
    // 800, so plane coordinates are board coordinates doubled.
    dm.HighResolutionDrawing = highResolution ? 1 : 0;
    // The window area given is the board's own size, so a window point is the same board point
    // until a test zooms through ViewRect.
    dm.ResizeBoard(nullptr, {0, 0, width, height}, width, height);
    // Index i of this list is slot i of the bar, so order matters: Magnifier at 1 is pressed at x
    // 75, Undo at 3 at 175, Eraser at 7 at 375, Pen0 at 8 at 425, Pen1 at 9 at 475 and PageDown at
    // 13 at 675.
    const std::vector<Tool> codes{Tool::Dialog, Tool::Magnifier, Tool::Record,     Tool::Undo,    Tool::Redo,
                                  Tool::Scissors, Tool::Arrow,   Tool::Eraser,     Tool::Pen0,    Tool::Pen1,
                                  Tool::Pen2,     Tool::PageUp,  Tool::PageNumber, Tool::PageDown};
    // Only this many entries of ButtonCodes and ButtonRects count: 14 here.
    dm.ButtonCount = static_cast<std::int32_t>(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
      dm.ButtonCodes[i] = CodeNumber(codes[i]);
      // Slot i is 50 x 50 pixels with its left edge at 50 i, all at y 0..50.
      dm.ToolBar().ButtonRects[i] = {static_cast<std::int32_t>(50 * i), 0, static_cast<std::int32_t>(50 * i + 50), 50};
    }
    dm.ToolBar().ToolButtonsVisible = true;
    dm.ArrowDragPaging = 1;
    // Base option bits; tests OR further bits such as 0x20 or 0x40 onto them after Board, so they
    // must come after this assignment.
    dm.OptionFlags = 0x1400;
    // Kind 1 size 2 is, by the width table below, a 2-pixel pen at board resolution and 4 pixels
    // at high resolution.
    for (Tool pen : {Tool::Pen0, Tool::Pen1, Tool::Pen2, Tool::Pen3, Tool::Pen4}) Pen(pen, 1, 2, kRed);
    return board;
  }
  // Options are always written as 0 here; a test wanting options sets PenOptions afterwards at the
  // slot's index, which these tests use as 0 for the eraser, 1 for Pen0 and 2 for Pen1.
  void Pen(Tool tool, int kind, int size, std::int32_t color) { SetPenSlot(dm, tool, kind, size, color, 0); }
  // Sets the tool without running its button, so no panel opens and no command is queued.
  void Choose(Tool code) { HoldTool(dm, code); }
  // Press at the first point, move through the others, hold, release at the
  // last; a tablet pen's samples carry its pressure (-1: a mouse).
  void Stroke(const std::vector<std::pair<double, double>>& points, int holdMs = 100, int pressure = -1) {
    // A negative pressure marks the sample as coming from the mouse; any other value makes it a
    // pen sample carrying that pressure.
    const auto sample = [pressure](double x, double y, int buttons) {
      TPenSample s = TPenSample::Now(x, y, buttons);
      s.Pressure = pressure;
      s.Device = pressure < 0 ? TPenDevice::Mouse : TPenDevice::Pen;
      return s;
    };
    // A one-point list presses and releases at the same spot with no moves in between: a click
    // held for holdMs.
    dm.PointerDown(sample(points.front().first, points.front().second, 1), nullptr);
    for (std::size_t i = 1; i < points.size(); ++i) {
      // 5 ms between moves, so a path of n points takes 5 (n - 1) ms before the hold begins.
      clock.Advance(5);
      dm.PointerMove(sample(points[i].first, points[i].second, 1), nullptr);
    }
    clock.Advance(holdMs);
    // Buttons 0 on release: nothing held any more.
    dm.PointerUp(sample(points.back().first, points.back().second, 0), nullptr);
  }
  // A polyline sampled every 4 pixels.
  static std::vector<std::pair<double, double>> Path(const std::vector<std::pair<double, double>>& corners) {
    // The first corner is added once; each segment then adds its own points without repeating its
    // start.
    std::vector<std::pair<double, double>> points{corners.front()};
    for (std::size_t i = 1; i < corners.size(); ++i) {
      const auto [x0, y0] = corners[i - 1];
      const auto [x1, y1] = corners[i];
      // Roughly 4-pixel steps, never fewer than one: a 200-pixel segment gives 50 points, a
      // 3-pixel segment one point at its end.
      const int steps = std::max(1, static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 4));
      for (int s = 1; s <= steps; ++s) points.push_back({x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps});
    }
    return points;
  }
  std::uint8_t Plane(std::int32_t x, std::int32_t y) const {
    // Row-major with DrawWidth as stride; the row is widened to 64 bits before the multiply.
    return dm.DrawBuffer[static_cast<std::int64_t>(y) * dm.DrawWidth + x];
  }
  int InkedPixels() const {
    int n = 0;
    // A byte of 64 or more has its top two bits nonzero; opaque codes such as 0xC3 and 0xF0 count,
    // an empty byte does not.
    for (std::uint8_t b : Drawing()) n += b >= 64;
    return n;
  }

  // Moves only when a test advances it, so every hold, tap limit and gap between clicks comes from
  // explicit Advance calls.
  TFakeClock clock;
};

// ---- The press: who owns it ----

TEST_F(PointerTest, ThePressRoutingTable) {
  // One row: the tool in hand, whether a part is selected, the press point and buttons (1 primary,
  // 2 secondary, 3 both), and the tool and pointer mode expected just after the press.
  struct Case {
    const char* what;
    Tool tool;
    bool selected;
    double x, y;
    int buttons;
    Tool toolAfter;
    Mode modeAfter;
  };
  const Case cases[] = {
      {"both buttons: next pen-or-eraser slot", Tool::Pen0, false, 300, 300, 3, Tool::Pen1, Mode::None},
      {"both buttons on the last pen wrap to the eraser", Tool::Pen2, false, 300, 300, 3, Tool::Eraser, Mode::None},
      {"right click on a pen: the eraser", Tool::Pen1, false, 300, 300, 2, Tool::Eraser, Mode::None},
      {"right click with the eraser: back to the last pen", Tool::Eraser, false, 300, 300, 2, Tool::Pen1, Mode::None},
      {"right click with the arrow: nothing", Tool::Arrow, false, 300, 300, 2, Tool::Arrow, Mode::None},
      {"right click with the magnifier: nothing", Tool::Magnifier, false, 300, 300, 2, Tool::Magnifier, Mode::None},
      {"right click on a tool button: nothing", Tool::Pen0, false, 425, 25, 2, Tool::Pen0, Mode::None},
      {"second click on the current pen: its panel on release",
        Tool::Pen0, false, 425, 25, 1, Tool::Pen0, Mode::ButtonAction},
      {"another pen's button", Tool::Pen0, false, 475, 25, 1, Tool::Pen1, Mode::OtherButton},
      {"the page-down button", Tool::Pen0, false, 675, 25, 1, Tool::Pen0, Mode::PageDownButton},
      {"the dialog button", Tool::Pen0, false, 25, 25, 1, Tool::Pen0, Mode::DialogButton},
      {"undo with nothing to undo", Tool::Pen0, false, 175, 25, 1, Tool::Pen0, Mode::Handled},
      {"a pen on the board", Tool::Pen0, false, 300, 300, 1, Tool::Pen0, Mode::Pen0},
      {"a pen while a part is selected erases", Tool::Pen0, true, 300, 300, 1, Tool::Pen0, Mode::Eraser},
      {"the eraser on the board", Tool::Eraser, false, 300, 300, 1, Tool::Eraser, Mode::Eraser},
      {"the arrow on the board", Tool::Arrow, false, 300, 300, 1, Tool::Arrow, Mode::None},
  };
  // A new board per row keeps one row's tool and bar state out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* board = Board(800, 600, true);
    // The part exists only for rows that ask for a selection, and is selected at the sim below.
    TObj* part = c.selected ? new TObj(board, "Part", kKindImage, 0) : nullptr;
    Choose(c.tool);
    // Set after Choose, so the row returning from the eraser lands on Pen1 whatever HoldTool
    // recorded.
    dm.LastPenSlot = Tool::Pen1;
    sim.SelectedPart = part;
    // Rows whose press goes to drawing (pen or eraser mode) or to the arrow may return false;
    // every other row must report the press as taken.
    EXPECT_TRUE(dm.PointerDown(c.x, c.y, c.buttons, nullptr) || c.modeAfter == Mode::Pen0 ||
                c.modeAfter == Mode::Eraser || c.tool == Tool::Arrow);
    EXPECT_EQ(dm.CurrentTool, c.toolAfter);
    EXPECT_EQ(dm.Press().PointerMode, c.modeAfter);
    // Whatever mode the press opened, button modes included, the release must close it and leave
    // no press state.
    dm.PointerUp(c.x, c.y, 0, nullptr);
    EXPECT_EQ(dm.Press().PointerMode, Mode::None);
    EXPECT_EQ(dm.Press().PressState, 0);
    sim.SelectedPart = nullptr;
  }
}

TEST_F(PointerTest, ASecondClickOnTheCurrentPenOpensItsPanelUnlessButtonsDoNotOpenDialogs) {
  Board(800, 600, true);
  Choose(Tool::Pen0);
  // x 425 is Pen0's own button: the current pen pressed again.
  dm.PointerDown(425, 25, 1, nullptr);
  dm.PointerUp(425, 25, 0, nullptr);
  // Exactly one command, queued on release.
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::OpenToolPanel);

  main.CommandQueue.clear();
  // Bit 0x20 turns the same press into an ordinary OtherButton press whose release queues nothing.
  dm.OptionFlags |= 0x20;
  dm.PointerDown(425, 25, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::OtherButton);
  dm.PointerUp(425, 25, 0, nullptr);
  EXPECT_TRUE(main.CommandQueue.empty());
  EXPECT_EQ(dm.CurrentTool, Tool::Pen0);
}

TEST_F(PointerTest, TheEraserButtonWithClearByClickClearsThePageAndKeepsTheTool) {
  Board(400, 300, false);
  Choose(Tool::Pen0);
  // A 100-pixel horizontal line gives something to clear.
  Stroke(Path({{100, 100}, {200, 100}}));
  ASSERT_GT(InkedPixels(), 0);
  // With clear mode 2 a click on the eraser button at x 375 clears the page instead of taking the
  // eraser.
  dm.EraserClearMode = 2;
  dm.PointerDown(375, 25, 1, nullptr);
  dm.PointerUp(375, 25, 0, nullptr);
  EXPECT_EQ(InkedPixels(), 0);
  EXPECT_EQ(dm.CurrentTool, Tool::Pen0);
  // The stroke returns, which shows the clear saved a snapshot before wiping.
  dm.RestoreDrawSnapshot();  // the clearing kept a one-step snapshot
  EXPECT_GT(InkedPixels(), 0);
}

TEST_F(PointerTest, ARightClickTakesBackTheLastFigurePointOrTheWholeFigure) {
  TObj* board = Board(400, 300, false);
  Choose(Tool::Pen0);
  Pen(Tool::Pen0, 6, 6, kRed);  // the figure pen placing a polygon point by point
  const std::size_t before = board->Children.size();
  // Press, hold 100 ms, release, wait 900 ms: clicks land 1000 ms apart, so each adds a point
  // instead of closing the figure as a quick repeat would.
  auto click = [&](double x, double y, int buttons) {
    dm.PointerDown(x, y, buttons, nullptr);
    clock.Advance(100);
    dm.PointerUp(x, y, 0, nullptr);
    clock.Advance(900);
  };
  click(100, 100, 1);
  click(150, 100, 1);
  click(150, 150, 1);
  // Still open after three clicks, with its pen as its only child.
  TObj* figure = dm.Figure.InProgress();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->Kind, kKindFigure);
  ASSERT_EQ(figure->Children.size(), 1u);
  EXPECT_EQ(figure->Children[0]->Kind, kKindPen);
  // Three units of 0.03125, the unit the folded-line test also uses for pen scale.
  EXPECT_DOUBLE_EQ(figure->Children[0]->ScaleX, 0.09375);
  // kRed with a full alpha byte added on top.
  EXPECT_EQ(figure->Children[0]->GetTypeData<TPenObjData>()->Color, 0xFFFF0000u);
  auto* data = figure->GetTypeData<TDrawObjData>();
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->Points.size(), 3u);  // one where each click came
  // PointIndex follows the placed points and drops with each removal.
  EXPECT_EQ(dm.Figure.PointIndex(), 3);

  // A right press removes the last point placed.
  dm.PointerDown(200, 200, 2, nullptr);
  // The right press alone takes the point back, before any release.
  EXPECT_EQ(data->Points.size(), 2u);
  EXPECT_EQ(dm.Figure.PointIndex(), 2);
  EXPECT_EQ(dm.Figure.InProgress(), figure);
  dm.PointerUp(200, 200, 0, nullptr);
  // Discarding the open figure removes it from the board, so the child count is as before the
  // first click.
  dm.Figure.Discard();
  ASSERT_EQ(board->Children.size(), before);

  // One point left: the figure goes.
  click(100, 100, 1);
  // A single click starts a new figure with one point.
  ASSERT_TRUE(dm.Figure.InProgress());
  dm.PointerDown(200, 200, 2, nullptr);
  // Removing its only point discards the figure itself, and no child is left on the board.
  EXPECT_FALSE(dm.Figure.InProgress());
  EXPECT_EQ(board->Children.size(), before);
  dm.PointerUp(200, 200, 0, nullptr);
  // The right presses went to the figure, so the pen was not swapped for the eraser as a plain
  // right click would.
  EXPECT_EQ(dm.CurrentTool, Tool::Pen0);
}

// ---- Pen widths and colours ----

TEST_F(PointerTest, PenWidthsFollowKindSizeAndHighResolution) {
  // One board for every row; PenWidth reads the slot settings afresh on each call.
  Board(400, 300, false);
  struct Case {
    int kind, size, options;
    bool highResolution;
    double width;
  };
  // Kind, size, options, high resolution, expected width: kind 1 size 2 gives 2 and 4 at high
  // resolution; kind 5 gives 2 with options 0 and 20 with 0x300.
  const Case cases[] = {
      {1, 2, 0, false, 2},    {1, 2, 0, true, 4},    {9, 7, 0, false, 30},  {3, 6, 0, false, 40},
      {6, 0, 0, true, 2},     {5, 0, 0, false, 2},   {5, 0, 0x300, false, 20}, {10, 0, 0x900, true, 90},
      {8, 5, 0, true, 3},     {2, 99, 0, false, 30},
      // A stored kind that is no pen kind draws as a plain pen.
      {200, 2, 0, false, 2},
  };
  for (const Case& c : cases) {
    Pen(Tool::Pen1, c.kind, c.size, kRed);
    // Index 2 is Pen1's slot, the index SetPenSlot reached through PenSlotIndex.
    dm.PenOptions[2] = c.options;
    dm.HighResolutionDrawing = c.highResolution;
    EXPECT_DOUBLE_EQ(dm.PenWidth(Tool::Pen1), c.width) << "kind " << c.kind << " size " << c.size;
  }
  // Eraser level 4 at high resolution gives width 24.
  dm.PenSize[0] = 4;  // the eraser's level
  dm.HighResolutionDrawing = 1;
  EXPECT_DOUBLE_EQ(dm.PenWidth(Tool::Eraser), 24);
  // The arrow is no pen, yet it still gets a width: 3.
  EXPECT_DOUBLE_EQ(dm.PenWidth(Tool::Arrow), 3);
  // Each channel's top two bits go to a bit pair under 0xC0: red to bits 0-1, green to 2-3, blue
  // to 4-5; 0x3F80C0 gives red 0, green 2, blue 3.
  EXPECT_EQ(TTmExeDM::LayerCode(0xFF0000), 0xC3);
  EXPECT_EQ(TTmExeDM::LayerCode(0x0000FF), 0xF0);
  EXPECT_EQ(TTmExeDM::LayerCode(0x3F80C0), 0xC0 | 0 | (2 << 2) | (3 << 4));
}

// ---- Strokes into the drawing ----

TEST_F(PointerTest, APenStrokeDrawsAlongThePathInPlanePixels) {
  Board(400, 300, true);
  // A 400-wide board at high resolution: 800 plane pixels.
  ASSERT_EQ(dm.DrawWidth, 800);
  Choose(Tool::Pen0);
  // Window (50,100) to (250,100) to (250,200) lands in the plane at (100,200) to (500,200) to
  // (500,400), all doubled.
  Stroke(Path({{50, 100}, {250, 100}, {250, 200}}));
  const std::uint8_t red = TTmExeDM::LayerCode(kRed);
  for (int x = 110; x <= 490; x += 20) EXPECT_EQ(Plane(x, 200), red) << x;
  for (int y = 210; y <= 390; y += 20) EXPECT_EQ(Plane(500, y), red) << y;
  // Plane (300,300) is inside the bend of the L and (100,100) is above the line: both untouched.
  EXPECT_EQ(Plane(300, 300), 0);
  EXPECT_EQ(Plane(100, 100), 0);
  // The release cleared the changed flags of the stroke.
  for (int x = 100; x <= 500; x += 5) EXPECT_EQ(dm.DrawBuffer[200LL * dm.DrawWidth + x + dm.ChangedPlaneOffset], 0);
  EXPECT_FALSE(hub.Reports.empty());
  EXPECT_EQ(dm.Press().PointerMode, Mode::None);
}

// The window holds a move's drawing reports until the move's paint is done:
// the change hub hears of every change of the stroke, in the same order and
// with the same rectangles as without the hold, and of none while it lasts.
TEST_F(PointerTest, HeldDrawingReportsReachTheHubInOrderOnceTheHoldEnds) {
  // Segments of 200, 100 and about 158 pixels: 1 + 50 + 25 + 39 = 115 points.
  const auto points = Path({{50, 100}, {250, 100}, {250, 200}, {100, 250}});
  // One run on a fresh board, with or without the hold, returning everything the hub heard.
  const auto stroke = [&](bool held) {
    Board(400, 300, false);
    Choose(Tool::Pen0);
    hub.Reports.clear();
    dm.PointerDown(TPenSample::Now(points.front().first, points.front().second, 1), nullptr);
    for (std::size_t i = 1; i < points.size(); ++i) {
      clock.Advance(5);
      // Each move two run steps after the last: each reports the change
      // collected before it.
      sim.StepCount += 2;
      // The count before this move, so a held move can be shown to add nothing while the hold
      // lasts.
      const std::size_t before = hub.Reports.size();
      {
        // A null pointer makes the hold do nothing, so both runs take the same path; the hold ends
        // at the closing brace, which is when held reports reach the hub.
        const TDrawingReportHold hold(held ? &dm : nullptr);
        dm.PointerMove(TPenSample::Now(points[i].first, points[i].second, 1), nullptr);
        if (held) {
          EXPECT_EQ(hub.Reports.size(), before) << i;
        }
      }
    }
    {
      // The release reports what is left after what waited.
      const TDrawingReportHold hold(held ? &dm : nullptr);
      dm.PointerUp(TPenSample::Now(points.back().first, points.back().second, 0), nullptr);
    }
    // Returned by value; the next run clears the hub's list after building its board.
    return hub.Reports;
  };
  const std::vector<TDrawingHub::TReport> direct = stroke(false);
  const std::vector<TDrawingHub::TReport> held = stroke(true);
  // More reports than half the points proves the step counter split the stroke, so the order check
  // is not trivial.
  ASSERT_GT(direct.size(), points.size() / 2);
  ASSERT_EQ(held.size(), direct.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(held[i].Page, direct[i].Page) << i;
    EXPECT_EQ(held[i].WholePage, direct[i].WholePage) << i;
    EXPECT_EQ(held[i].Rect, direct[i].Rect) << i;
  }
}

TEST_F(PointerTest, TheEraserClearsWhatItCrosses) {
  // Board (50..350, 100) is plane (100..700, 200) at high resolution.
  Board(400, 300, true);
  Choose(Tool::Pen0);
  Stroke(Path({{50, 100}, {350, 100}}));
  Choose(Tool::Eraser);
  dm.PenSize[0] = 3;
  // Vertical at board x 200, which is plane x 400 on the line.
  Stroke(Path({{200, 60}, {200, 140}}));
  EXPECT_EQ(Plane(400, 200), 0);
  // Plane x 200 and 600 are board x 100 and 300, away from the eraser: still red.
  EXPECT_EQ(Plane(200, 200), TTmExeDM::LayerCode(kRed));
  EXPECT_EQ(Plane(600, 200), TTmExeDM::LayerCode(kRed));
}

// The one-step restore of a stroke must not touch earlier strokes, with the
// drawing at twice the board's size and with the view zoomed.
TEST_F(PointerTest, RestoringTheLastStrokeKeepsTheEarlierOnes) {
  // A fresh board each pass; the zoomed pass shows the board's middle 200 x 150 at twice its size.
  for (bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "not zoomed");
    Board(400, 300, true);
    if (zoomed) dm.ViewRect = {100, 75, 300, 225};
    Choose(Tool::Pen0);
    Stroke(Path({{250, 220}, {380, 220}}));
    // The drawing after the first stroke only; the second stroke's snapshot must hold exactly
    // this.
    const TBytes first = Drawing();
    Stroke(Path({{20, 80}, {120, 80}}));
    ASSERT_NE(Drawing(), first);
    // One step back: only the second stroke goes.
    dm.RestoreDrawSnapshot();
    EXPECT_EQ(Drawing(), first);
  }
}

TEST_F(PointerTest, TheStraightPenFillsTheAreaItEncloses) {
  Board(400, 300, false);
  Choose(Tool::Pen0);
  Pen(Tool::Pen0, 3, 7, 0x0000FF);  // straight line, area size
  // The outline ends 10 pixels below its start at (100,100), which is still taken as closed and
  // filled.
  Stroke(Path({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 110}}));
  const std::uint8_t blue = TTmExeDM::LayerCode(0x0000FF);
  EXPECT_EQ(Plane(150, 150), blue);
  EXPECT_EQ(Plane(120, 180), blue);
  EXPECT_EQ(Plane(250, 150), 0);
  EXPECT_EQ(Plane(150, 250), 0);

  // An open stroke fills its rectangle instead: a straight marker blends.
  Choose(Tool::Pen1);
  // Kind 4, open: from (250,220) to (350,260).
  Pen(Tool::Pen1, 4, 7, 0x0000FF);
  Stroke(Path({{250, 20 + 200}, {350, 260}}));
  // A blended byte: top bits 1 rather than the 3 of opaque codes, while blue's bit pair keeps 3.
  const std::uint8_t inside = Plane(300, 240);
  EXPECT_EQ(inside >> 6, 1);
  EXPECT_EQ((inside >> 4) & 3, 3);
  // y 280 is below the stroke's rectangle, 220..260.
  EXPECT_EQ(Plane(300, 280), 0);
}

// A press starts from a clear trace whatever the last stroke wrote into it:
// its centre line, a closed straight line's fill from the corner, an open
// one's rectangle.
TEST_F(PointerTest, APressStartsFromAClearTraceAfterEveryKindOfStroke) {
  // Name, pen kind and size, and the corners of a stroke that leaves trace behind.
  struct TCase {
    const char* What;
    int Kind, Size;
    std::vector<std::pair<double, double>> Corners;
  };
  const TCase cases[] = {
      {"pen", 1, 2, {{60, 80}, {300, 90}, {320, 250}}},
      {"closed straight line", 3, 7, {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 110}}},
      {"open straight marker", 4, 7, {{250, 220}, {350, 260}}},
  };
  // One high-resolution board for all cases, so each case starts from the trace the case before
  // left.
  Board(400, 300, true);
  // Trace bytes set away from the next press's point (plane pixels of the
  // high-resolution plane: twice the board's).
  const auto traced = [&] {
    // Counts nonzero trace bytes, skipping those within 8 plane pixels of (780,580), the next
    // press point (390,290) doubled, so the press's own mark does not count.
    const TStrokeTrace& trace = dm.GestureFaces().Trace();
    std::size_t n = 0;
    for (std::int32_t y = 0; y < dm.DrawHeight; ++y)
      for (std::int32_t x = 0; x < dm.DrawWidth; ++x)
        n += trace[static_cast<std::size_t>(y) * dm.DrawWidth + x] != 0 &&
             (std::abs(x - 780) > 8 || std::abs(y - 580) > 8);
    return n;
  };
  for (const TCase& c : cases) {
    Choose(Tool::Pen0);
    Pen(Tool::Pen0, c.Kind, c.Size, kRed);
    Stroke(Path(c.Corners));
    // Each stroke must leave trace, or the check after the press would prove nothing.
    ASSERT_GT(traced(), 0u) << c.What;
    // The next press, far from the stroke.
    dm.PointerDown(TPenSample::Now(390, 290, 1), nullptr);
    // After only the press, the old trace is gone.
    EXPECT_EQ(traced(), 0u) << c.What;
    dm.PointerUp(TPenSample::Now(390, 290, 0), nullptr);
  }
}

// ---- Gestures at the release ----

TEST_F(PointerTest, EraserTapsOpenThePenButtonsOnlyWithin750Ms) {
  // A 750 ms hold still counts as a tap and offers kind 2; 751 ms offers kind 0: the limit is
  // inclusive.
  for (const auto& [hold, kind] : {std::pair{750, 2}, std::pair{751, 0}}) {
    Board(400, 300, false);
    // Bit 0x40 is set in each test here that expects quick buttons from a tap.
    dm.OptionFlags |= 0x40;
    Choose(Tool::Eraser);
    dm.PointerDown(200, 200, 1, nullptr);
    clock.Advance(hold);
    dm.PointerUp(200, 200, 0, nullptr);
    EXPECT_EQ(QuickKindNumber(dm.QuickButtons.Kind), kind) << hold;
    // Hidden so the next pass starts with none shown.
    dm.HideQuickButtons();
  }
}

TEST_F(PointerTest, AnArrowSwipeOfAThirdOfTheWidthWithin33Point75DegreesTurnsThePage) {
  struct Case {
    double length, degrees;
    int direction;  // 1 the next page, 2 the previous one, -1 no turn
  };
  // A third of 600 is 200, so 210 pixels turn and 190 do not; 33 degrees off the horizontal turn
  // while 35, 36 and 90 do not. Leftward (180) gives direction 1, rightward (0) direction 2.
  const Case cases[] = {
      {210, 180, 1}, {210, 0, 2}, {210, 180 - 33, 1}, {210, 33, 2}, {210, 180 + 33, 1},
      {210, 35, -1}, {210, 180 - 36, -1}, {190, 180, -1}, {300, 90, -1},
  };
  for (const Case& c : cases) {
    Board(600, 400, false);
    Choose(Tool::Arrow);
    const double rad = c.degrees * std::numbers::pi / 180;
    dm.PointerDown(300, 200, 1, nullptr);
    // Ten moves reach the end; the turn must show during the drag, before any release.
    for (int s = 1; s <= 10; ++s)
      dm.PointerMove(300 + c.length * std::cos(rad) * s / 10, 200 + c.length * std::sin(rad) * s / 10, 1, nullptr);
    EXPECT_EQ(dm.PageTurnShown().Direction, c.direction) << c.length << " at " << c.degrees;
    EXPECT_EQ(dm.Press().PointerMode == Mode::PageTurn, c.direction != -1) << c.length << " at " << c.degrees;
    dm.PointerUp(300, 200, 0, nullptr);
  }
}

TEST_F(PointerTest, ASwipeThatGoesOnTurnsThePageAndSteeperOrShorterOnesDoNot) {
  struct Case {
    double length, degrees;
    int pageAfter;
  };
  // From page 1 of 3 on a board 600 wide: a third of the width is 200 pixels.
  const Case cases[] = {
      {260, 180, 2},      {260, 0, 0},  {260, 180 - 33, 2}, {260, 33, 0}, {260, 180 - 36, 1},
      {260, 36, 1},       {190, 180, 1}, {190, 0, 1},        {260, 90, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " at " << c.degrees);
    // Fresh board padded to three pages and placed on the middle one, so either direction can
    // succeed.
    TObj* board = Board(600, 400, false);
    while (board->PageCount() < 3) board->Pages.push_back(TPageEntry{});
    board->SetPagePosition(1);
    ASSERT_EQ(board->CurPage, 1);
    main.CommandQueue.clear();
    Choose(Tool::Arrow);
    const double rad = c.degrees * std::numbers::pi / 180;
    // The end point; 13 moves reach it.
    const double ex = 300 + c.length * std::cos(rad), ey = 200 + c.length * std::sin(rad);
    dm.PointerDown(300, 200, 1, nullptr);
    for (int s = 1; s <= 13; ++s)
      dm.PointerMove(300 + (ex - 300) * s / 13, 200 + (ey - 200) * s / 13, 1, nullptr);
    EXPECT_EQ(dm.Press().PointerMode == Mode::PageTurn, c.pageAfter != 1);
    dm.PointerUp(ex, ey, 0, nullptr);
    EXPECT_EQ(dm.Press().PointerMode, Mode::None);
    // The release hands the end of the turn to the window's command queue,
    // which has the engine turn the page.
    while (!main.CommandQueue.empty()) {
      // Plays the queue as the window would; only page turns may be in it.
      const TPostedCommand command = main.CommandQueue.front();
      main.CommandQueue.pop_front();
      ASSERT_EQ(command.Code, TCommandCode::TurnPageBySwipe);
      // Nonzero chooses the direction; 260 pixels at 180 degrees ends on page 2, at 0 degrees on
      // page 0.
      dm.TurnPageBySwipe(command.Argument.Number != 0);
    }
    EXPECT_EQ(board->CurPage, c.pageAfter);
  }
}

TEST_F(PointerTest, ATurnDraggedBackPastItsStartStaysOnThePage) {
  // Two pages, standing on the first, so a leftward turn can begin.
  TObj* board = Board(600, 400, false);
  board->Pages.push_back(TPageEntry{});
  Choose(Tool::Arrow);
  dm.PointerDown(400, 200, 1, nullptr);
  // 13 steps of 20 pixels from x 400 end at 140: 260 pixels, over a third of 600.
  for (int s = 1; s <= 13; ++s) dm.PointerMove(400 - 20 * s, 200, 1, nullptr);
  ASSERT_EQ(dm.Press().PointerMode, Mode::PageTurn);
  // A positive DragPos: the turn shows a partial drag.
  EXPECT_GT(dm.PageTurnShown().DragPos, 0);
  // Back past the point where the turn began.
  dm.PointerMove(220, 200, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::None);
  // PagePos is back at 0: no partial position is left behind.
  EXPECT_EQ(board->PagePos, 0);
  // Given back, the turn does not begin again in the same press.
  for (int s = 1; s <= 13; ++s) dm.PointerMove(220 - 10 * s, 200, 1, nullptr);
  // These moves end at x 90, 310 pixels from the press, yet the turn stays given up for this
  // press.
  EXPECT_EQ(dm.Press().PointerMode, Mode::None);
  dm.PointerUp(220, 200, 0, nullptr);
  // Nothing queued, so the release turns no page.
  EXPECT_TRUE(main.CommandQueue.empty());
  EXPECT_EQ(board->CurPage, 0);
}

TEST_F(PointerTest, AZoomedViewNeverSwipes) {
  Board(600, 400, false);
  // A view a quarter of the board's area.
  dm.ViewRect = {0, 0, 300, 200};
  Choose(Tool::Arrow);
  dm.PointerDown(300, 200, 1, nullptr);
  // 250 pixels leftward, more than a third of 600, still no turn.
  for (int s = 1; s <= 10; ++s) dm.PointerMove(300 - 25 * s, 200, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::None);
  EXPECT_EQ(dm.PageTurnShown().Direction, -1);
}

TEST_F(PointerTest, ALoopHeldForAtLeast750MsIsACutGesture) {
  struct Case {
    int hold;
    double endX;
    int kind;
  };
  // A loop around (200, 150) of 120 x 100 pixels, ending 10 or 60 pixels
  // from its start.
  const Case cases[] = {{800, 110, 4}, {750, 110, 4}, {300, 110, 0}, {800, 160, 0}};
  for (const Case& c : cases) {
    Board(400, 300, false);
    Choose(Tool::Pen0);
    // Round the box 100..220 by 100..200, back up to (100,110), then on to (endX,110): endX 110
    // ends near the start, 160 well past it.
    const auto path = Path({{100, 100}, {220, 100}, {220, 200}, {100, 200}, {100, 110}, {c.endX - 100 + 100, 110}});
    dm.PointerDown(path.front().first, path.front().second, 1, nullptr);
    // No clock advance during the moves: the path takes no time, so only the hold counts towards
    // 750 ms.
    for (std::size_t i = 1; i < path.size(); ++i) dm.PointerMove(path[i].first, path[i].second, 1, nullptr);
    clock.Advance(c.hold);
    dm.PointerUp(path.back().first, path.back().second, 0, nullptr);
    // A held loop ending near its start offers kind 4; a 300 ms hold or an end at 160 offers kind
    // 0.
    EXPECT_EQ(QuickKindNumber(dm.QuickButtons.Kind), c.kind) << c.hold << " ms, ending at " << c.endX;
    dm.HideQuickButtons();
  }
}

TEST_F(PointerTest, AFoldedLineOverFiftyPixelsBecomesAFigure) {
  struct Case {
    double length, bump;
    int kind;
  };
  // Length, bump and expected kind: 100 pixels straight out and back offers 5; a 15-pixel bump at
  // the fold or a 30-pixel length offers 0.
  const Case cases[] = {{100, 0, 5}, {100, 15, 0}, {30, 0, 0}};
  for (const Case& c : cases) {
    TObj* board = Board(400, 300, false);
    Choose(Tool::Pen0);
    // Out from (100,150) through the midpoint to (100 + length,150), then back to (104,150): a
    // folded line.
    Stroke(Path({{100, 150}, {100 + c.length / 2, 150 - c.bump}, {100 + c.length, 150}, {104, 150}}));
    EXPECT_EQ(QuickKindNumber(dm.QuickButtons.Kind), c.kind) << c.length << " bump " << c.bump;
    dm.HideQuickButtons();
    // Only the folded case goes on to make the figure.
    if (c.kind != 5) continue;
    // The next press keeps the line; the folded-line button turns it into a figure.
    const std::size_t before = board->Children.size();
    // A click elsewhere; the line must survive it for the button to use.
    Stroke({{300, 250}});
    dm.FoldedLineToFigure();
    ASSERT_EQ(board->Children.size(), before + 1);
    // The figure is the board's newest child.
    TObj* figure = board->Children.back();
    EXPECT_EQ(figure->Kind, kKindFigure);
    EXPECT_EQ(figure->Name, "Draw");
    // The pen and, for the first button, the arrow's head.
    ASSERT_EQ(figure->Children.size(), 2u);
    // The test does not fix the order of the two children, so it picks the pen by kind.
    TObj* pen = figure->Children[0]->Kind == kKindPen ? figure->Children[0] : figure->Children[1];
    TObj* head = figure->Children[0] == pen ? figure->Children[1] : figure->Children[0];
    EXPECT_EQ(pen->Name, "Pen");
    EXPECT_DOUBLE_EQ(pen->ScaleX, 4 * 0.03125);  // a 2-pixel pen, twice in board pixels
    // The figure's page keeps the width: a turn away and back takes it from there.
    figure->InsertPage(1, "", -1);
    figure->SetPagePosition(1);
    figure->SetPagePosition(0);
    EXPECT_DOUBLE_EQ(pen->ScaleX, 4 * 0.03125);
    ASSERT_NE(pen->GetTypeData<TPenObjData>(), nullptr);
    EXPECT_EQ(pen->GetTypeData<TPenObjData>()->Color, 0xFFFF0000u);
    EXPECT_EQ(head->Name, "Arrow");
    auto* data = figure->GetTypeData<TDrawObjData>();
    ASSERT_EQ(data->Points.size(), 2u);
    // The two points lie 100 board units apart, within 2, like the drawn line.
    EXPECT_NEAR(data->Points[1].X - data->Points[0].X, 100, 2);  // the line as drawn, in board units
    // The stream at the figure's path plus "!0" must hold data.
    EXPECT_FALSE(Stream(board, figure->GetPath() + "!0").empty());
  }
}

TEST_F(PointerTest, FoldedLineToFigureWithoutALineDoesNothing) {
  TObj* board = Board(400, 300, false);
  Choose(Tool::Pen0);
  const std::size_t before = board->Children.size();
  // No folded line was drawn on this board, so the button adds no child.
  dm.FoldedLineToFigure();
  EXPECT_EQ(board->Children.size(), before);
}

TEST_F(PointerTest, APenClickAwayFromDrawingOffersTheEraserButtons) {
  Board(400, 300, false);
  dm.OptionFlags |= 0x40;
  Choose(Tool::Pen0);
  // A 100 ms click on blank board with 0x40 set offers the pen-tap buttons.
  Stroke({{200, 200}}, 100);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::PenTap);
  // A click beside them (not on them) closes them and opens nothing new.
  Stroke({{205, 200}}, 100);
  // This click was 5 pixels from the first: beside the buttons, not on them.
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::None);
  // A click away from them finds them gone already, and offers them anew.
  Stroke({{100, 300}}, 100);
  // (100,300) lies on the board's bottom edge, far from where the buttons were.
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::PenTap);
}

TEST_F(PointerTest, AClickOverInkOrWithTheAreaEraserCursorOffersNoEraserButtons) {
  struct Case {
    const char* what;
    std::uint8_t drawingHover;
    const char* cursor;
    int kind;
  };
  // Only a click on plain board with the marker cursor offers kind 3; ink under the pointer or the
  // area-eraser cursor offers kind 0.
  const Case cases[] = {
      {"on the plain board", 0, "CURMARKER", 3},
      {"over ink", 1, "CURMARKER", 0},
      {"with the area eraser cursor", 0, "CURTMERAA", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board(400, 300, false);
    dm.OptionFlags |= 0x40;
    Choose(Tool::Pen0);
    // Set directly before the click, as hover tracking would leave them.
    dm.Pointer().DrawingHover = c.drawingHover;
    dm.Pointer().WindowCursor = c.cursor;
    Stroke({{200, 200}}, 100);
    EXPECT_EQ(QuickKindNumber(dm.QuickButtons.Kind), c.kind);
    dm.HideQuickButtons();
  }
}

TEST_F(PointerTest, AnEraserPressKeepsASnapshotOverBlankBoardInkOrAPart) {
  // Nothing under the pointer, ink under it, and a part under it.
  for (const auto& [partHover, drawingHover] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {0, 1}, {1, 0}}) {
    Board(400, 300, false);
    Choose(Tool::Eraser);
    // One red pixel, so the snapshot has something in it.
    Draw(10, 10, 0xC3);
    // Saved beforehand; after the press a valid snapshot must remain in each of the three cases.
    dm.SaveDrawSnapshot();
    dm.Pointer().PartHover = partHover;
    dm.Pointer().DrawingHover = drawingHover;
    dm.PointerDown(200, 200, 1, nullptr);
    EXPECT_NE(dm.Snapshot().SnapshotValid, 0) << int{partHover} << int{drawingHover};
    dm.PointerUp(200, 200, 0, nullptr);
  }
}

TEST_F(PointerTest, ToolChangesByTheButtonsSetTheCursorAndTheScissorsTint) {
  Board(800, 600, true);
  Choose(Tool::Pen0);
  // Unlike Choose, SetCurrentTool runs the change itself, and picking scissors tints the cutter.
  dm.SetCurrentTool(Tool::Scissors);
  EXPECT_NE(dm.ToolBar().CutterTint, 0);
  // Both buttons: the next pen-or-eraser slot of the bar after the scissors.
  dm.PointerDown(300, 300, 3, nullptr);
  // After scissors at slot 5 comes Arrow at 6, which is no pen-or-eraser slot, so both buttons
  // reach Eraser at 7; the tint goes and the eraser cursor is set.
  EXPECT_EQ(dm.CurrentTool, Tool::Eraser);
  EXPECT_EQ(dm.ToolBar().CutterTint, 0);
  EXPECT_EQ(dm.Pointer().WindowCursor, "CURTMERA");
  dm.PointerUp(300, 300, 0, nullptr);
  // From the eraser the next such slot is Pen0, whose cursor differs.
  dm.PointerDown(300, 300, 3, nullptr);
  EXPECT_EQ(dm.CurrentTool, Tool::Pen0);
  EXPECT_NE(dm.Pointer().WindowCursor, "CURTMERA");
  dm.PointerUp(300, 300, 0, nullptr);
  // A right click on the pen: the eraser and its cursor.
  dm.PointerDown(300, 300, 2, nullptr);
  // A right click on a pen gives the eraser, with its cursor.
  EXPECT_EQ(dm.CurrentTool, Tool::Eraser);
  EXPECT_EQ(dm.Pointer().WindowCursor, "CURTMERA");
  dm.PointerUp(300, 300, 0, nullptr);
}

TEST_F(PointerTest, TabletPressureScalesThePenWidth) {
  // Fresh board per call; counts inked rows in plane column 200, which is how thick the line is
  // there.
  auto lineWidth = [this](int pressure) {
    Board(400, 300, false);
    Choose(Tool::Pen0);
    Pen(Tool::Pen0, 1, 5, kRed);
    // Index 1 is Pen0's slot; value 1 makes the stroke read the tablet's pressure.
    dm.PenOptions[1] = 1;  // pressure from the tablet
    Stroke(Path({{100, 150}, {300, 150}}), 100, pressure);
    int inked = 0;
    for (std::int32_t y = 0; y < dm.DrawHeight; ++y) inked += Plane(200, y) >= 64;
    return inked;
  };
  // Pressure 1024 against 4096; the firm line must be more than twice as thick.
  const int light = lineWidth(1024), firm = lineWidth(4096);
  EXPECT_GT(light, 0);
  EXPECT_GT(firm, 2 * light);
  // Without the option the tablet's pressure is ignored.
  Board(400, 300, false);
  Choose(Tool::Pen0);
  Pen(Tool::Pen0, 1, 5, kRed);
  // Pressure 1024 again, without the option: thicker than the light line, so the pressure was not
  // applied.
  Stroke(Path({{100, 150}, {300, 150}}), 100, 1024);
  int plain = 0;
  for (std::int32_t y = 0; y < dm.DrawHeight; ++y) plain += Plane(200, y) >= 64;
  EXPECT_GT(plain, light);
}

// ---- The drop pen ----

// The drop pen's ink left at the release runs on in the stroke's last
// direction as moves of the stroke, thinning out within 16 steps; a release
// that reaches the board late (its time long before the tail's) refills the
// ink at the first step and still ends there.
TEST_F(PointerTest, TheInkTailRunsOnAndThinsOutWithinSixteenSteps) {
  Board(400, 300, false);
  Choose(Tool::Pen2);
  // Kind 9, size 5, on Pen2.
  Pen(Tool::Pen2, 9, 5, kRed);
  // The second pass releases with a time 2000 ms older than the clock; the advance at the end of
  // each pass keeps the passes apart.
  for (const int late : {0, 2000}) {
    SCOPED_TRACE(late);
    dm.PointerDown(100, 100, 1, nullptr);
    for (int i = 1; i <= 10; ++i) {
      clock.Advance(30);
      // Ten moves of 12 pixels every 30 ms, from x 100 to 220, level at y 100.
      dm.PointerMove(100 + 12 * i, 100, 1, nullptr);
    }
    clock.Advance(30);
    TPenSample release = TPenSample::Now(220, 100, 0);
    // Moving the sample's time back makes it reach the handler late, as the comment above
    // describes.
    release.Time -= static_cast<std::uint32_t>(late);
    dm.PointerUp(release, nullptr);
    // The points past the release, in tenths of plane pixels.
    std::vector<std::int32_t> tail;
    const std::vector<std::int32_t>& points = dm.LastStrokePoints();
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
      // Points at or before the release x 220, 2200 in tenths, are the stroke itself and are
      // skipped.
      if (points[i] <= 2200) continue;
      tail.push_back(points[i]);
      // Each tail point stays at y 100, 1000 tenths: the tail runs on horizontally like the last
      // moves.
      EXPECT_EQ(points[i + 1], 1000);
    }
    ASSERT_FALSE(tail.empty());
    if (late == 0) {
      // The undelayed tail stops short of 16 points.
      EXPECT_LT(tail.size(), 16u);
      // Steps of the last velocity, unchanged while no time passes.
      for (std::size_t i = 1; i < tail.size(); ++i) EXPECT_EQ(tail[i] - tail[i - 1], tail[0] - 2200) << i;
    } else {
      // The late release refills the ink, so the tail runs the full 16 steps.
      EXPECT_EQ(tail.size(), 16u);
    }
    clock.Advance(1000);
  }
}

TEST_F(PointerTest, TheDropPenSwellsWhileItDwellsAndThinsWhenFast) {
  Board(800, 300, false);
  Choose(Tool::Pen0);
  Pen(Tool::Pen0, 9, 5, kRed);  // width 5 x 1.5
  dm.PointerDown(50, 100, 1, nullptr);
  for (int i = 1; i <= 10; ++i) {  // slow: 4 pixels in 100 ms
    clock.Advance(100);
    dm.PointerMove(50 + 4 * i, 100, 1, nullptr);
  }
  // Ink energy after the slow part, x 50 to 90.
  const int slowEnergy = dm.Stroke.InkEnergy();
  for (int i = 1; i <= 10; ++i) {  // fast: 60 pixels in 10 ms
    clock.Advance(10);
    // The fast part runs from x 150 to 690.
    dm.PointerMove(90 + 60 * i, 100, 1, nullptr);
  }
  EXPECT_GT(slowEnergy, 2048);
  // All ink spent by the fast part.
  EXPECT_EQ(dm.Stroke.InkEnergy(), 0);
  dm.PointerUp(690, 100, 0, nullptr);
  // No ink left: no tail past the release.
  const std::vector<std::int32_t>& points = dm.LastStrokePoints();
  // 6900 tenths is the release x 690: no point lies past it.
  for (std::size_t i = 0; i < points.size(); i += 2) EXPECT_LE(points[i], 6900);
  EXPECT_EQ(Plane(80, 100), TTmExeDM::LayerCode(kRed));
  // 4 pixels off the line's centre: still red at x 80 where the pen dwelt; at x 350, in the fast
  // part, nothing at the same offset.
  EXPECT_EQ(Plane(80, 104), TTmExeDM::LayerCode(kRed));  // swollen
  EXPECT_EQ(Plane(350, 104), 0);                          // thinned away
}

}  // namespace

namespace {

// A board of 400 x 300 shown at scale 1 with its centre in the middle of
// the window, holding a selected 100 x 100 part in the middle.
class SelectedPartTest : public PointerTest {
 protected:
  // Board 400 x 300 at high resolution; with origin (-200,-150) board (0,0) shows at window
  // (200,150), and the 100 x 100 part there covers window 150..250 by 100..200.
  TObj* SelectMiddlePart() {
    TObj* board = Board(400, 300, true);
    main.ShownBoard = board;
    main.Viewport.BoardOriginX = -200;
    main.Viewport.BoardOriginY = -150;
    TObj* part = new TObj(board, "Part", kKindImage, 0);
    part->Width = part->Height = 100;
    sim.SelectedPart = part;
    return part;
  }
};

TEST_F(SelectedPartTest, AnEraserStrokeThatReachesTheSelectedPartDragsItAndGivesBackTheDrawing) {
  SelectMiddlePart();
  // Unselected for the pen stroke, which would otherwise erase as the routing table shows.
  sim.SelectedPart = nullptr;
  Choose(Tool::Pen0);
  // A line at y 120 from x 20 to 120.
  Stroke(Path({{20, 20 + 100}, {120, 120}}));
  const TBytes drawn = Drawing();
  // The board's last child is selected again before the eraser goes in.
  sim.SelectedPart = dm.BoardPart->Children.back();
  Choose(Tool::Eraser);
  dm.PenSize[0] = 5;
  // Eraser level 5 pressed at (60,80), above the line.
  dm.PointerDown(60, 80, 1, nullptr);
  // Down across the line at y 120.
  for (const auto& [x, y] : Path({{60, 80}, {60, 160}})) dm.PointerMove(x, y, 1, nullptr);
  ASSERT_NE(Drawing(), drawn);  // the eraser went through the line
  // Then right towards (170,150), into the part whose left edge is at window x 150.
  for (const auto& [x, y] : Path({{60, 160}, {170, 150}})) dm.PointerMove(x, y, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::PartDrag);
  // Once the part is dragged, the line the eraser crossed is back as it was.
  EXPECT_EQ(Drawing(), drawn);
  dm.PointerUp(170, 150, 0, nullptr);
}

TEST_F(SelectedPartTest, AnArrowDragFromTheSelectedPartIsNoSwipeAndCarriesACopyOutOfIt) {
  TObj* part = SelectMiddlePart();
  TObj* board = dm.BoardPart;
  Choose(Tool::Arrow);
  const std::size_t before = board->Children.size();
  // Pressed at the part's centre.
  dm.PointerDown(200, 150, 1, nullptr);
  // 20 steps of 9 pixels end at x 20, 180 pixels left: over a third of 400, yet no page turn.
  for (int s = 1; s <= 20; ++s) dm.PointerMove(200 - 9 * s, 150, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::CarriedCopy);
  EXPECT_EQ(dm.PageTurnShown().Direction, -1);
  ASSERT_EQ(board->Children.size(), before + 1);
  TObj* copy = dm.PartDrag.CarriedCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, part);
  // 180 pixels of travel at scale 1 from board x 0.
  EXPECT_DOUBLE_EQ(copy->X, -180);
  EXPECT_DOUBLE_EQ(copy->Y, 0);
  dm.PointerUp(20, 150, 0, nullptr);
  // No copy carried once released.
  EXPECT_FALSE(dm.PartDrag.CarriedCopy());
  ASSERT_FALSE(main.CommandQueue.empty());
  // The release queues a join with the copy as data and the original part as argument.
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::JoinCarriedConnectors);
  EXPECT_EQ(main.CommandQueue.back().Data.Part.Get(), copy);
  EXPECT_EQ(main.CommandQueue.back().Argument.Part.Get(), part);
}

}  // namespace

namespace {

TEST_F(PointerTest, DraggingThePageDownButtonCountsPagesButNeverPastTheLast) {
  // Five pages: a drag 160 pixels down from the page-down button reaches page 3; with three pages
  // the same drag stops at page 2, the last.
  for (const auto& [pages, target] : {std::pair{5, 3}, std::pair{3, 2}}) {
    TObj* board = Board(800, 600, false);
    while (board->PageCount() < pages) board->Pages.push_back(TPageEntry{});
    dm.PointerDown(675, 25, 1, nullptr);
    dm.PointerMove(675, 25 + 64 + 96, 1, nullptr);
    EXPECT_EQ(dm.Press().PointerMode, Mode::PageDownDragged);
    EXPECT_EQ(dm.Bar.DraggedToPage(), target);
    dm.PointerUp(675, 25 + 64 + 96, 0, nullptr);
    // The release goes to the dragged page and resets the dragged target to -1.
    EXPECT_DOUBLE_EQ(board->PagePos, target);
    EXPECT_EQ(dm.Bar.DraggedToPage(), -1);
  }
}

TEST_F(PointerTest, ASecondaryClickOnThePageDownButtonGoesOnePageBack) {
  Board(800, 600, false);
  TObj* board = dm.BoardPart;
  board->Pages.push_back(TPageEntry{});
  board->Pages.push_back(TPageEntry{});
  // Three pages, standing on the last.
  board->SetPagePosition(2);
  Choose(Tool::Arrow);
  // Secondary button on page-down at x 675.
  dm.PointerDown(675, 25, 2, nullptr);
  dm.PointerUp(675, 25, 0, nullptr);
  EXPECT_DOUBLE_EQ(board->PagePos, 1);
}

TEST_F(PointerTest, TheUndoButtonRunsItsCommandOnReleaseAndGivesTheToolBack) {
  Board(800, 600, false);
  Choose(Tool::Pen1);
  // Undo is enabled and redo not, so the undo button has work.
  dm.SetUndoRedoState(true, false);
  // x 175 is the Undo slot, 3.
  dm.PointerDown(175, 25, 1, nullptr);
  // While pressed, the undo button is the current tool and shows down.
  EXPECT_EQ(dm.CurrentTool, Tool::Undo);
  EXPECT_EQ(dm.IsButtonDown(Tool::Undo), 1);
  dm.PointerUp(175, 25, 0, nullptr);
  // The release gives back Pen1, the tool held before the press.
  EXPECT_EQ(dm.CurrentTool, Tool::Pen1);
  EXPECT_EQ(dm.IsButtonDown(Tool::Undo), 0);
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::RunButtonCommand);
  EXPECT_EQ(main.CommandQueue.back().Argument.Number, 66);
}

TEST_F(PointerTest, TheHubHearsOneMergedRectanglePerRunStep) {
  Board(400, 300, false);
  Choose(Tool::Pen0);
  // 300 pixels: 76 points, all within one run step.
  const auto path = Path({{50, 100}, {350, 100}});
  dm.PointerDown(path.front().first, path.front().second, 1, nullptr);
  // The step counter does not move, so no report reaches the hub before the release.
  for (const auto& [x, y] : path) dm.PointerMove(x, y, 1, nullptr);
  EXPECT_TRUE(hub.Reports.empty());
  dm.PointerUp(path.back().first, path.back().second, 0, nullptr);
  // One merged rectangle spanning at least x 50..350.
  ASSERT_EQ(hub.Reports.size(), 1u);
  EXPECT_LE(hub.Reports[0].Rect.left, 50);
  EXPECT_GE(hub.Reports[0].Rect.right, 350);

  // Two steps apart, segments are reported one by one.
  hub.Reports.clear();
  // 50 pixels lower, clear of the first line.
  dm.PointerDown(path.front().first, path.front().second + 50, 1, nullptr);
  for (const auto& [x, y] : path) {
    // Two run steps per move, so moves report one by one.
    sim.StepCount += 2;
    dm.PointerMove(x, y + 50, 1, nullptr);
  }
  EXPECT_GT(hub.Reports.size(), path.size() / 2);
  dm.PointerUp(path.back().first, path.back().second + 50, 0, nullptr);
}

TEST_F(PointerTest, TheMagnifierPansAZoomedViewWithinTheBoard) {
  Board(400, 300, false);
  // The board's middle 200 x 150, shown at twice its size.
  dm.ViewRect = {100, 75, 300, 225};
  Choose(Tool::Magnifier);
  dm.PointerDown(200, 150, 1, nullptr);
  // 100 window pixels leftward move the view 50 board pixels right: {150,75,350,225}.
  dm.PointerMove(100, 150, 1, nullptr);
  EXPECT_TRUE(dm.ViewMovePending);
  EXPECT_EQ(dm.PendingViewRect, (TRect{150, 75, 350, 225}));
  // A far drag stops where the view meets the board's right and bottom edges, 400 and 300.
  dm.PointerMove(-300, -300, 1, nullptr);
  EXPECT_EQ(dm.PendingViewRect, (TRect{200, 150, 400, 300}));
  dm.PointerUp(-300, -300, 0, nullptr);
  // The magnifier leaves the drawing empty.
  EXPECT_EQ(Drawing(), TBytes(Drawing().size(), 0));
}

TEST_F(PointerTest, TheTextPenAsksForTextWhereItWasDrawn) {
  Board(400, 300, false);
  Choose(Tool::Pen3);
  // Kind 8, size 5, colour 0x123456.
  Pen(Tool::Pen3, 8, 5, 0x123456);
  // 30 pixels wide and 200 tall.
  Stroke(Path({{100, 50}, {130, 250}}));
  EXPECT_EQ(Drawing(), TBytes(Drawing().size(), 0));  // the stroke only marked the place
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  // Colour in bits 0-23, size in bits 24-29, and flags in bits 30 and 31.
  const auto packed = static_cast<std::uint32_t>(main.CommandQueue.back().Data.Number);
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::EditTextPart);
  EXPECT_EQ(packed & 0xFFFFFF, 0x123456u);
  EXPECT_EQ((packed >> 24) & 0x3F, 5u);
  EXPECT_TRUE(packed & 0x80000000u);
  EXPECT_TRUE(packed & 0x40000000u);  // taller than wide: vertical writing
}

TEST_F(PointerTest, HidingPenStrokesBecomeCutRegions) {
  Board(400, 300, false);
  dm.OptionFlags |= 0x40;
  Choose(Tool::Pen0);
  // Kind 5, size 0, green.
  Pen(Tool::Pen0, 5, 0, 0x00FF00);
  Stroke({{200, 200}});
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::PenTap);  // a short click
  dm.HideQuickButtons();

  // An open drag: the rectangle of the stroke, as an L-shaped cut.
  Stroke(Path({{50, 50}, {150, 60}}));
  // The drag leaves no ink in the drawing.
  EXPECT_EQ(Drawing(), TBytes(Drawing().size(), 0));
  ASSERT_FALSE(main.CommandQueue.empty());
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::CutOpenStroke);
  // The rectangle is the stroke's bounds, 50..150 by 50..60.
  EXPECT_EQ(dm.CutRegion().Rect, (TRect{50, 50, 150, 60}));

  // A closed loop: the enclosed area, grown by the pen width.
  Stroke(Path({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 105}}));
  EXPECT_EQ(main.CommandQueue.back().Code, TCommandCode::CutClosedStroke);
  EXPECT_EQ(main.CommandQueue.back().Argument.Number, 3);
  // The loop's box 100..200 grown by 2 pixels on each side: 98..202.
  EXPECT_EQ(dm.CutRegion().Rect, (TRect{98, 98, 202, 202}));
  // One mask byte per trace byte; at board resolution the stride is 400, so 150 * 400 + 150 is
  // (150,150), inside, and (250,250) is outside.
  ASSERT_EQ(dm.CutRegion().Mask.size(), dm.GestureFaces().Trace().size());
  EXPECT_TRUE(dm.CutRegion().Mask[150 * 400 + 150] & 0x80);
  EXPECT_FALSE(dm.CutRegion().Mask[250 * 400 + 250] & 0x80);
}

}  // namespace

namespace {

TEST_F(PointerTest, PositionsFarOutsideTheWindowOrNotNumbersChangeNothing) {
  Board(400, 300, true);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (Tool tool : {Tool::Magnifier, Tool::Scissors, Tool::Arrow, Tool::Eraser, Tool::Pen0, Tool::Pen3}) {
    Choose(tool);
    // Pen3 becomes kind 9 on each pass, which matters only for the Pen3 pass.
    Pen(Tool::Pen3, 9, 3, kRed);
    // Huge, NaN and infinite coordinates, alone or beside a normal one, for each tool.
    for (const auto& [x, y] :
         {std::pair{1e12, -1e12}, std::pair{-3e7, 5.0}, std::pair{5.0, 9e7}, std::pair{nan, 5.0}, std::pair{5.0, inf}}) {
      dm.PointerDown(x, y, 1, nullptr);
      // Twice an infinite value stays infinite and twice NaN stays NaN, so the move is as extreme
      // as the press.
      dm.PointerMove(x * 2, y * 2, 1, nullptr);
      dm.PointerMove(x, y, 1, nullptr);
      dm.PointerUp(x, y, 0, nullptr);
      // Each press must end fully closed.
      EXPECT_EQ(dm.Press().PressState, 0);
      EXPECT_EQ(Drawing(), TBytes(Drawing().size(), 0)) << CodeNumber(tool) << " at " << x << ", " << y;
    }
  }
}

TEST_F(PointerTest, AStrokeToFarOutsideTheWindowDrawsToTheEdgeInItsDirection) {
  Board(400, 300, false);
  Choose(Tool::Pen0);
  dm.PointerDown(100, 100, 1, nullptr);
  // Direction (4e7, 2e7): slope one half.
  dm.PointerMove(100 + 4e7, 100 + 2e7, 1, nullptr);
  dm.PointerUp(100 + 4e7, 100 + 2e7, 0, nullptr);
  const std::uint8_t red = TTmExeDM::LayerCode(kRed);
  // On the 400 x 300 board, x 120..360 gives y = 100 + (x - 100) / 2, that is 110..230, all inside
  // the board.
  for (int x = 120; x < 400; x += 40) EXPECT_EQ(Plane(x, 100 + (x - 100) / 2), red) << x;
  // (300,250) is 50 pixels below the line at x 300.
  EXPECT_EQ(Plane(300, 250), 0);
}

}  // namespace

namespace {

TEST_F(PointerTest, TheMagnifierButtonClickedAgainUnzoomsOrDraggedTogglesTheGrid) {
  TObj* board = Board(800, 600, false);
  Choose(Tool::Magnifier);
  // A zoomed view of 400 x 300 inside the 800 x 600 board.
  dm.ViewRect = {100, 100, 500, 400};
  // x 75 is the magnifier's slot, clicked while the magnifier is in hand.
  dm.PointerDown(75, 25, 1, nullptr);
  EXPECT_EQ(dm.Press().PointerMode, Mode::ButtonAction);
  dm.PointerUp(75, 25, 0, nullptr);
  // The release shows the whole board again.
  EXPECT_EQ(dm.ViewRect, (TRect{0, 0, 800, 600}));
  ASSERT_FALSE(hub.Views.empty());
  EXPECT_EQ(hub.Views.back().Rect, (TRect{0, 0, 800, 600}));
  // Reported as the user's, so that it is undone, shared and recorded.
  EXPECT_EQ(hub.ViewSources.back(), nullptr);

  // The bar was placed anew: the magnifier is pressed where it is now.
  const TRect lens = dm.ToolBar().ButtonRects[1];
  const double x = (lens.left + lens.right) / 2.0, y = (lens.top + lens.bottom) / 2.0;
  const std::uint8_t grid = dm.GridOn;
  // Emptied first so that afterwards the grid toggle can be seen to have written it.
  PutStream(board, "TmExeConfig.dat", {});
  dm.PointerDown(x, y, 1, nullptr);
  // A drag of 100 pixels down off the button toggles the grid instead of unzooming.
  dm.PointerMove(x, y + 100, 1, nullptr);
  dm.PointerUp(x, y + 100, 0, nullptr);
  EXPECT_NE(dm.GridOn, grid);
  EXPECT_FALSE(Stream(board, "TmExeConfig.dat").empty());
  EXPECT_TRUE(main.CommandQueue.empty());
}

TEST_F(PointerTest, APenButtonDraggedOntoTheBoardOpensNoPanel) {
  Board(800, 600, false);
  Choose(Tool::Pen0);
  // Pen0's own button at x 425, dragged down onto the board.
  dm.PointerDown(425, 25, 1, nullptr);
  dm.PointerMove(425, 200, 1, nullptr);
  dm.PointerUp(425, 200, 0, nullptr);
  EXPECT_TRUE(main.CommandQueue.empty());
  EXPECT_EQ(dm.CurrentTool, Tool::Pen0);
  // Pen0 stays in hand and pressed, and no panel command is queued.
  EXPECT_EQ(dm.IsButtonDown(Tool::Pen0), 1);
}


// ---- Endings of the magnifier, scissors, bucket and figure ----

TEST_F(PointerTest, MagnifierZoomsIntoTheDraggedBoxAtMostTenfold) {
  // 1000 x 600: the zoomed view keeps the board's 5:3 ratio.
  Board(1000, 600, false);
  struct Case {
    const char* what;
    std::pair<double, double> from, to;
    std::int32_t width, height;  // of the view; 0: not zoomed
    std::int32_t right, bottom;  // the view's, when it had to be moved inside (else 0)
  };
  // The release closes the stroke with a loop of a pixel around the press,
  // so the stroke is 1 pixel wider and taller than the drag.
  const Case cases[] = {
      {"under 32 x 32: no zoom", {300, 300}, {320, 320}, 0, 0, 0, 0},
      {"half the width", {300, 200}, {800, 300}, 501, 300, 0, 0},
      {"a small box: tenfold", {500, 300}, {540, 340}, 100, 60, 0, 0},
      {"at the edge: moved inside", {940, 500}, {999, 590}, 151, 91, 1000, 0},
  };
  // Half the width: a 500 x 100 box gives 501 wide and 501 x 0.6 = 300.6, so 300 tall. A 40 x 40
  // box is held to tenfold: 100 x 60. At the edge 59 x 90 gives 91 tall and 151 wide, shifted so
  // its right is 1000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts unzoomed from the front image's bounds.
    dm.ViewRect = dm.FrontImage->Bounds;
    Choose(Tool::Magnifier);
    Stroke(Path({c.from, c.to}));
    if (c.width == 0) {
      EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
      continue;
    }
    EXPECT_EQ(dm.ViewRect.Width(), c.width);
    EXPECT_EQ(dm.ViewRect.Height(), c.height);
    EXPECT_GE(dm.ViewRect.left, 0);
    EXPECT_LE(dm.ViewRect.right, 1000);
    EXPECT_LE(dm.ViewRect.bottom, 600);
    if (c.right) {
      EXPECT_EQ(dm.ViewRect.right, c.right);
    }
    // The dragged box's centre stays in the middle unless the view was moved.
    if (!c.right) {
      // The view's centre within 2 pixels of the box's: 550 in the half-width row.
      EXPECT_NEAR((dm.ViewRect.left + dm.ViewRect.right) / 2.0, (c.from.first + c.to.first) / 2, 2);
    }
    EXPECT_EQ(dm.CurrentTool, Tool::Magnifier);
  }
}

TEST_F(PointerTest, MagnifierClickGivesTheToolBack) {
  Board(400, 300, false);
  Choose(Tool::Pen1);
  dm.PointerDown(75, 25, 1, nullptr);  // the magnifier's button
  dm.PointerUp(75, 25, 0, nullptr);
  // The first click took the magnifier through its button.
  ASSERT_EQ(dm.CurrentTool, Tool::Magnifier);
  // A plain click on the board: no zoom, and the pen held before comes back.
  dm.PointerDown(200, 200, 1, nullptr);
  dm.PointerUp(200, 200, 0, nullptr);
  EXPECT_EQ(dm.CurrentTool, Tool::Pen1);
  EXPECT_EQ(dm.ViewRect, dm.FrontImage->Bounds);
}

TEST_F(PointerTest, ScissorsClickSelectsAPartElseGivesTheArrow) {
  TObj* board = Board(400, 300, false);
  // A control on the current page, passed in as the part hit by press and release.
  TObj* part = new TObj(board, "p", kKindControl, board->CurPage);
  Choose(Tool::Scissors);
  dm.PointerDown(200, 200, 1, part);
  dm.PointerUp(200, 200, 0, part);
  // The scissors select the hit part and stay in hand, with the part's quick buttons and no cut
  // mask.
  EXPECT_EQ(sim.SelectedPart, part);
  EXPECT_EQ(dm.CurrentTool, Tool::Scissors);
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Part);
  EXPECT_TRUE(dm.CutRegion().Mask.empty());

  dm.HideQuickButtons();
  sim.SelectPart(nullptr);
  dm.PointerDown(300, 250, 1, nullptr);
  dm.PointerUp(300, 250, 0, nullptr);
  // Scissors on empty board switch to the arrow, shown pressed, and leave no mask.
  EXPECT_EQ(dm.CurrentTool, Tool::Arrow);
  EXPECT_EQ(dm.IsButtonDown(Tool::Arrow), 1);
  EXPECT_TRUE(dm.CutRegion().Mask.empty());
}

TEST_F(PointerTest, ScissorsStrokesPostTheirCut) {
  Board(400, 300, false);
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> corners;
    TCommandCode code;
  };
  // A loop closing near its start, a nearly straight line and an L, each with the command its cut
  // posts.
  const Case cases[] = {
      {"a loop", {{100, 100}, {250, 100}, {250, 250}, {100, 250}, {102, 104}}, TCommandCode::CutClosedStroke},
      {"a straight line", {{60, 100}, {360, 110}}, TCommandCode::SplitPartsAlongLine},
      {"an L", {{100, 100}, {100, 250}, {300, 250}}, TCommandCode::CutOpenStroke},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Choose(Tool::Scissors);
    main.CommandQueue.clear();
    Stroke(Path(c.corners));
    ASSERT_FALSE(main.CommandQueue.empty());
    EXPECT_EQ(main.CommandQueue.back().Code, c.code);
    EXPECT_FALSE(dm.CutRegion().Mask.empty());
    // Cleared so the next case's mask check depends only on its own stroke.
    dm.CutRegion().Mask.clear();
  }
}

TEST_F(PointerTest, AScissorsLoopAroundADrawnCircleCutsItOffThePage) {
  for (const bool highResolution : {false, true}) {
    SCOPED_TRACE(highResolution ? "high resolution" : "board resolution");
    TObj* board = Board(400, 300, highResolution);
    SelectPart(nullptr);
    dm.HideQuickButtons();
    Choose(Tool::Pen0);
    std::vector<std::pair<double, double>> circle;
    // 65 points at steps of 0.0982 radians: 64 steps just over a full turn, a closed circle of
    // radius 30 around (200,150).
    for (int i = 0; i <= 64; ++i)
      circle.push_back({200 + 30 * std::cos(i * 0.0982), 150 + 30 * std::sin(i * 0.0982)});
    Stroke(circle);
    ASSERT_GT(InkedPixels(), 0);
    Choose(Tool::Scissors);
    main.CommandQueue.clear();
    std::vector<std::pair<double, double>> loop;
    // 41 points at radius 70: 40 steps of 0.1571 radians, a full turn around the circle.
    for (int i = 0; i <= 40; ++i) loop.push_back({200 + 70 * std::cos(i * 0.1571), 150 + 70 * std::sin(i * 0.1571)});
    Stroke(loop);
    ASSERT_FALSE(main.CommandQueue.empty());
    ASSERT_EQ(main.CommandQueue.back().Code, TCommandCode::CutClosedStroke);
    // Runs the cut the queued command names, with its argument.
    dm.CutClosedStroke(main.CommandQueue.back().Argument.Number);
    // No ink left in the drawing.
    EXPECT_EQ(InkedPixels(), 0);
    ASSERT_EQ(board->Children.size(), 1u);
    // The cut becomes the board's one child, under 80 wide: the 60-pixel circle with its line, not
    // the 140-pixel loop.
    EXPECT_LT(board->Children[0]->Width * board->Children[0]->ScaleX, 80);
  }
}

class BucketTest : public PointerTest {
 protected:
  // Each BucketTest starts on a 400 x 300 board at board resolution, with Pen0 made the bucket.
  void SetUp() override {
    Board(400, 300, false);
    Pen(Tool::Pen0, 7, 0, kRed);  // an opaque bucket into the drawing
    Choose(Tool::Pen0);
  }
  // A closed square outline of opaque blue in the drawing.
  void Square(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    // Four sides, corners included: 100..160 gives 61 pixels a side and 4 x 61 - 4 = 240 in all.
    for (std::int32_t x = l; x <= r; ++x) Draw(x, t, 0xF0), Draw(x, b, 0xF0);
    for (std::int32_t y = t; y <= b; ++y) Draw(l, y, 0xF0), Draw(r, y, 0xF0);
  }
};

TEST_F(BucketTest, ClickFillsTheEnclosedArea) {
  Square(100, 100, 160, 160);
  // The snapshot is taken before the click, as the fill expects.
  dm.SaveDrawSnapshot();
  Stroke({{130, 130}});
  EXPECT_EQ(Plane(130, 130), TTmExeDM::LayerCode(kRed));
  // (101,101) is the inside's corner: the fill reaches the outline.
  EXPECT_EQ(Plane(101, 101), TTmExeDM::LayerCode(kRed));
  // The blue outline itself is not repainted.
  EXPECT_EQ(Plane(100, 130), 0xF0);  // the outline stays
  EXPECT_EQ(Plane(200, 200), 0);
}

TEST_F(BucketTest, AnAreaOverHalfTheDrawingPaintsNothing) {
  Square(100, 100, 160, 160);
  dm.SaveDrawSnapshot();
  Stroke({{300, 250}});  // outside the square: almost the whole board
  EXPECT_EQ(Plane(300, 250), 0);
  // Only the 240 outline pixels remain inked.
  EXPECT_EQ(InkedPixels(), 4 * 60);
}

TEST_F(BucketTest, ThePensOwnColourErases) {
  // A 40 x 20 block of red.
  for (std::int32_t y = 100; y < 120; ++y)
    for (std::int32_t x = 100; x < 140; ++x) Draw(x, y, TTmExeDM::LayerCode(kRed));
  dm.SaveDrawSnapshot();
  // Red clicked with the red bucket clears the whole block, down to its corner (100,100).
  Stroke({{120, 110}});
  EXPECT_EQ(Plane(120, 110), 0);
  EXPECT_EQ(Plane(100, 100), 0);
}

TEST_F(BucketTest, ALoopFillsWhatItEncloses) {
  // A loop closing 4 pixels from its start, held 100 ms.
  Stroke(Path({{100, 100}, {200, 100}, {200, 200}, {100, 200}, {102, 104}}), 100);
  EXPECT_EQ(Plane(150, 150), TTmExeDM::LayerCode(kRed));
  EXPECT_EQ(Plane(101, 150), TTmExeDM::LayerCode(kRed));
  EXPECT_EQ(Plane(250, 150), 0);
  EXPECT_EQ(Plane(50, 50), 0);
  // The loop also offers the cut quick buttons.
  EXPECT_EQ(dm.QuickButtons.Kind, TQuickKind::Cut);
}

TEST_F(BucketTest, ALineNearTheHorizontalBecomesHorizontal) {
  // Four degrees off the horizontal.
  Stroke(Path({{100, 200}, {300, 200 + 200 * std::tan(4 * std::numbers::pi / 180)}}), 100);
  EXPECT_NE(Plane(300, 200), 0);
  EXPECT_NE(Plane(200, 200), 0);
  // Straightened: nothing at y 214 below the end.
  EXPECT_EQ(Plane(300, 214), 0);
}

// While zoomed the window shows the view scaled up: what a bucket painted is
// repainted where the window shows it, or the fill stays unseen there.
TEST_F(BucketTest, AZoomedFillIsRepaintedWhereTheWindowShowsIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> stroke;
    TRect shown;  // window pixels that must be repainted
  };
  // The view is the board's middle at twice its size: board (x, y) shows at
  // window (2 (x - 100), 2 (y - 75)). The square's inside (board 151..189,
  // 101..139) shows at window 102..180, 52..130.
  const Case cases[] = {
      {"a click fills the square", {{140, 90}}, {102, 52, 180, 130}},
      {"a loop fills what it encloses", Path({{40, 200}, {140, 200}, {140, 280}, {40, 280}, {42, 204}}),
       {40, 200, 140, 280}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp again for a fresh board per case.
    SetUp();
    Square(150, 100, 190, 140);
    dm.SaveDrawSnapshot();
    dm.ViewRect = {100, 75, 300, 225};
    // Takes and drops any dirty area from before the stroke.
    dm.TakeDirtyArea();
    Stroke(c.stroke);
    // A point 10 pixels inside the shown area, mapped to board coordinates, must already be
    // filled.
    const TPointD inside = dm.WindowToBoard(c.shown.left + 10, c.shown.top + 10);
    ASSERT_EQ(Plane(static_cast<std::int32_t>(inside.x), static_cast<std::int32_t>(inside.y)), TTmExeDM::LayerCode(kRed));
    const TDirtyPieces dirty = dm.TakeDirtyArea();
    int missed = 0;
    // Window pixels of the shown area not covered by any dirty piece; right and bottom edges of
    // pieces are exclusive.
    for (std::int32_t y = c.shown.top; y < c.shown.bottom; ++y)
      for (std::int32_t x = c.shown.left; x < c.shown.right; ++x) {
        bool covered = false;
        for (const TRect& piece : dirty.Pieces())
          covered = covered || (x >= piece.left && x < piece.right && y >= piece.top && y < piece.bottom);
        missed += covered ? 0 : 1;
      }
    EXPECT_EQ(missed, 0);
  }
}

TEST_F(BucketTest, ClickInAFigureFillsTheFigure) {
  TObj* board = dm.BoardPart;
  TObj* figure = new TObj(board, "Draw", kKindFigure, board->CurPage);
  auto* data = figure->GetTypeData<TDrawObjData>();
  ASSERT_NE(data, nullptr);
  for (auto [x, y] : {std::pair{-20.0, -20.0}, {20.0, -20.0}, {20.0, 20.0}, {-20.0, 20.0}})
    data->SetPoint(99, TPointFlag::Line, x, y);
  // The visible part under the click is the figure.
  main.VisiblePartHit = figure;
  Stroke({{200, 150}});
  TObj* paint = data->FindPaint();
  ASSERT_NE(paint, nullptr);
  // The figure's paint gets red with full alpha; no ink goes into the drawing.
  EXPECT_EQ(paint->GetTypeData<TPaintObjData>()->Color, 0xFFFF0000u);
  EXPECT_EQ(InkedPixels(), 0);
}

TEST_F(PointerTest, FigurePenDragMakesALineInTheSlotsColourAndWidth) {
  TObj* board = Board(400, 300, false);
  Pen(Tool::Pen0, 6, 1, 0x0000FF);  // figure pen, a line, thick
  Choose(Tool::Pen0);
  // Out and back to y 100 with a 20-pixel bend: it becomes a two-point line.
  Stroke(Path({{100, 100}, {200, 120}, {300, 100}}));
  EXPECT_FALSE(dm.Figure.InProgress());
  ASSERT_FALSE(board->Children.empty());
  TObj* figure = board->Children.back();
  ASSERT_EQ(figure->Kind, kKindFigure);
  auto* data = figure->GetTypeData<TDrawObjData>();
  ASSERT_EQ(data->Points.size(), 2u);
  TObj* pen = data->FindPen();
  ASSERT_NE(pen, nullptr);
  // Blue with full alpha added.
  EXPECT_EQ(pen->GetTypeData<TPenObjData>()->Color, 0xFF0000FFu);
  EXPECT_DOUBLE_EQ(data->PenSizeX, 7);  // 32 x 0.21875
  EXPECT_FALSE(Stream(board, figure->GetPath() + "!0").empty());

  // A short click makes nothing.
  const std::size_t before = board->Children.size();
  // A short click at (50,250) adds no child and leaves no figure open.
  Stroke({{50, 250}});
  EXPECT_EQ(board->Children.size(), before);
  EXPECT_FALSE(dm.Figure.InProgress());
}

TEST_F(PointerTest, PointByPointFigureClosesOnASecondClick) {
  TObj* board = Board(400, 300, false);
  Pen(Tool::Pen0, 6, 6, 0x00FF00);  // figure pen, point by point
  Choose(Tool::Pen0);
  // Three points placed 1000 ms apart, each keeping the figure open.
  for (auto [x, y] : {std::pair{100.0, 100.0}, {200.0, 100.0}, {150.0, 200.0}}) {
    Stroke({{x, y}});
    ASSERT_TRUE(dm.Figure.InProgress());
    clock.Advance(1000);
  }
  TObj* figure = dm.Figure.InProgress();
  Stroke({{150, 200}});  // the last point again, quickly
  EXPECT_FALSE(dm.Figure.InProgress());
  auto* data = figure->GetTypeData<TDrawObjData>();
  ASSERT_EQ(data->Points.size(), 3u);
  // Closing selects the figure, leaves it on the board and writes its stream.
  EXPECT_EQ(sim.SelectedPart, figure);
  EXPECT_EQ(figure->Parent, board);
  EXPECT_FALSE(Stream(board, figure->GetPath() + "!0").empty());
}

}  // namespace
