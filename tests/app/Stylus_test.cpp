/*
 * Tests the stylus module behind the main window's pointer router by feeding it tablet contacts
 * through StylusDown, Packets, InAirPackets, StylusUp and StylusOutOfRange, or window mouse events
 * through FormMouseDown and FormMouseUp. Each test then checks the module's input source, pressure
 * and pen state, the router's held buttons and the ink left on the page. The fixture makes the
 * module before every test, so each test starts with a module whose real-time tablet input is on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/InputFixture.h"
#include "app/PointerRouting.h"

namespace {

class Stylus : public InputTest {
 protected:
  Stylus() {
    main.Pointer().EnsureStylusModule();
    dm.PenByPressure = 0;
  }
  // Dereferences without a check; this relies on the constructor's EnsureStylusModule having made
  // the module.
  TStylusDM& stylus() { return *main.Pointer().StylusModule(); }
};

// A second EnsureStylusModule must hand back the same module, and that module is the global
// StylusDM. With UseStylus at 0, asking to enable real-time input still leaves it off.
TEST_F(Stylus, TheModuleIsMadeOnceAndIsTheGlobalOne) {
  TStylusDM* made = main.Pointer().StylusModule();
  main.Pointer().EnsureStylusModule();
  EXPECT_EQ(main.Pointer().StylusModule(), made);
  EXPECT_EQ(StylusDM, made);
  EXPECT_TRUE(stylus().RtsEnabled);
  dm.UseStylus = 0;
  stylus().EnableRealTimeStylus(true);
  EXPECT_FALSE(stylus().RtsEnabled) << "the configuration turns tablet input off";
}

TEST_F(Stylus, PressureIsScaledTo4096AndMissingRangesGiveNone) {
  struct Case {
    double pressure, range;
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Pressure over range, scaled to 4096 and held within 0 to 4096: 512 of 1024 gives 2048, 2 of 1
  // is held at 4096 and -1 of 1 at 0. A range that is zero, negative, NaN or infinite, or a NaN
  // pressure, gives -1.
  const Case cases[] = {{0.5, 1, 2048}, {1, 1, 4096}, {512, 1024, 2048}, {2, 1, 4096},   {-1, 1, 0},
                        {0.5, 0, -1},   {0.5, -5, -1}, {0.5, nan, -1},    {nan, 1, -1},  {0.5, inf, -1}};
  for (const Case& c : cases) {
    stylus().StylusDown(Contact(100, 100, 1, c.pressure, c.range));
    EXPECT_EQ(stylus().Pressure, c.expected) << c.pressure << " of " << c.range;
    // Lifting after each case keeps one case's contact from carrying into the next.
    stylus().StylusUp(Contact(100, 100, 1, c.pressure, c.range));
  }
}

// The steps run in order and each relies on the state the one before leaves.
TEST_F(Stylus, TheSourceFollowsTheDeviceThatPresses) {
  // A finger: contacts without pressure.
  stylus().StylusDown(Contact(50, 50, 20));
  EXPECT_EQ(stylus().InputSource, kSourceTouch);
  EXPECT_EQ(stylus().PrimaryCursor, 20);
  stylus().StylusUp(Contact(50, 50, 20));
  // A pen with pressure takes over.
  stylus().StylusDown(Contact(50, 50, 1, 0.5, 1));
  EXPECT_EQ(stylus().InputSource, kSourcePen);
  EXPECT_EQ(stylus().PrimaryCursor, 1);
  EXPECT_TRUE(stylus().PenDown);
  stylus().StylusUp(Contact(50, 50, 1, 0.5, 1));
  EXPECT_FALSE(stylus().PenDown);
  // A right press switches tablet input off until every button is up.
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Right, 0, 50, 50);
  EXPECT_EQ(stylus().InputSource, kSourceDisabled);
  stylus().StylusDown(Contact(80, 80, 1, 0.5, 1));
  EXPECT_FALSE(stylus().PenDown);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Right, 0, 50, 50);
  EXPECT_EQ(stylus().InputSource, kSourceUndecided);
  // Without tablet input the mouse decides.
  stylus().EnableRealTimeStylus(false);
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 50, 50);
  EXPECT_EQ(stylus().InputSource, kSourceMouse);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 50, 50);
}

TEST_F(Stylus, APenStrokeDrawsOnceAndTheWindowsOwnCopyIsDropped) {
  PenStroke(stylus(), Line(50, 100, 300, 100), 1, 1);
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_TRUE(main.Pointer().PenEventsSeen());
  const int afterPen = Inked();
  // The mouse events the desktop makes up from the pen come while the pen is
  // in range: they draw nothing.
  MouseDrag(Line(50, 200, 300, 200));
  EXPECT_EQ(Inked(), afterPen);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  // Once the pen has left, the mouse draws again (through the module).
  stylus().StylusOutOfRange();
  MouseDrag(Line(50, 200, 300, 200));
  EXPECT_TRUE(InkedAt(150, 200));
}

TEST_F(Stylus, AnInactiveWindowsOwnEventsAreRoutedOnce) {
  main.Pointer().SetWindowActive(false);
  // A Shift press is held back until 32 pixels of travel: routed twice, the
  // second copy would go through at once.
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, kShiftKey, 100, 100);
  EXPECT_EQ(main.Pointer().AxisLockState(), 1);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, kShiftKey, 100, 100);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  MouseDrag(Line(50, 100, 300, 100));
  EXPECT_TRUE(InkedAt(150, 100));
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

TEST_F(Stylus, PressureScalesThePressurePensWidth) {
  // The last arguments make the first pen slot pressure-sensitive, as the trailing comment says.
  Pen(ToolButtonCode::Pen0, 1, 6, 1);  // pressure-sensitive
  int widths[2] = {};
  int n = 0;
  for (double pressure : {0.2, 1.0}) {
    dm.ClearPageDrawingIfAny();
    PenStroke(stylus(), Line(50, 150, 350, 150), pressure, 1);
    int w = 0;
    // Width is counted as inked pixels down the column at x 200, across 60 pixels around the
    // stroke's row; each true InkedAt adds one.
    for (int y = 120; y <= 180; ++y) w += InkedAt(200, y);
    widths[n++] = w;
  }
  EXPECT_GT(widths[0], 0);
  EXPECT_GT(widths[1], widths[0]) << "a firmer pen draws wider";
}

TEST_F(Stylus, SubPixelPositionsReachTheEngine) {
  stylus().StylusDown(Contact(100.75, 50.25, 1, 1, 1));
  // The router's press point is whole pixels, truncated from 100.75 and 50.25, while the engine's
  // press point keeps the fractions.
  EXPECT_EQ(main.Pointer().PressPoint().x, 100);
  EXPECT_EQ(main.Pointer().PressPoint().y, 50);
  EXPECT_DOUBLE_EQ(dm.PressPoint.x, 100.75);
  EXPECT_DOUBLE_EQ(dm.PressPoint.y, 50.25);
  stylus().Packets(Contact(140.5, 50.125, 1, 1, 1));
  EXPECT_DOUBLE_EQ(dm.LastPointerPos.x, 140.5);
  EXPECT_DOUBLE_EQ(dm.LastPointerPos.y, 50.125);
  stylus().StylusUp(Contact(140.5, 50.125, 1, 1, 1));
  EXPECT_DOUBLE_EQ(dm.ReleasePoint.x, 140.5);
  // A sample of the window's own, taken by the module, goes on unchanged.
  stylus().StylusOutOfRange();
  // This overload takes a TPenSample, so the fractional position reaches the engine without
  // passing through whole pixels.
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, TPenSample{60.5, 70.5});
  EXPECT_DOUBLE_EQ(dm.PressPoint.x, 60.5) << "a sample is handed on as it came";
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 60, 70);
}

TEST_F(Stylus, TheEraserEndSelectsTheEraserAndTheTipTheLastPen) {
  Choose(ToolButtonCode::Pen2);
  PenStroke(stylus(), Line(50, 100, 300, 100), 1, 1);
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Pen2) << "the first report only records the end";
  // The final true marks the contact as the eraser end; an in-air report with it is enough to
  // select the eraser.
  stylus().InAirPackets(Contact(100, 200, 1, 0, 1, true));
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Eraser);
  // Erasing with the eraser end.
  PenStroke(stylus(), Line(150, 80, 150, 120), 1, 1, true);
  EXPECT_FALSE(InkedAt(150, 100));
  EXPECT_TRUE(InkedAt(100, 100));
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Eraser);
  stylus().StylusDown(Contact(100, 200, 1, 1, 1, false));
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Pen2);
  stylus().StylusUp(Contact(100, 200, 1, 1, 1, false));
}

TEST_F(Stylus, ASecondFingerWithPinchZoomTakesTheStrokeBackAndStartsAGesture) {
  dm.PinchZoom = 1;
  stylus().StylusDown(Contact(50, 100, 11));
  for (const auto& [x, y] : Line(50, 100, 250, 100)) stylus().Packets(Contact(x, y, 11));
  ASSERT_TRUE(InkedAt(150, 100));
  // Contact 12 is a second finger while 11 is still down; with PinchZoom on, this ends the stroke
  // and takes back its ink.
  stylus().StylusDown(Contact(300, 200, 12));
  EXPECT_EQ(stylus().InputSource, kSourceGesture);
  EXPECT_FALSE(stylus().PenDown);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
  EXPECT_FALSE(InkedAt(150, 100)) << "the stroke is taken back";
  // Moving both fingers draws nothing; lifting both ends the gesture.
  stylus().Packets(Contact(60, 100, 11));
  stylus().Packets(Contact(320, 220, 12));
  EXPECT_EQ(Inked(), 0);
  stylus().StylusUp(Contact(60, 100, 11));
  // The gesture lasts until the last contact lifts, not the first.
  EXPECT_EQ(stylus().InputSource, kSourceGesture);
  stylus().StylusUp(Contact(320, 220, 12));
  EXPECT_EQ(stylus().InputSource, kSourceUndecided);
  EXPECT_TRUE(main.Pointer().PenContacts().empty());
}

TEST_F(Stylus, ASecondFingerWithoutPinchZoomDoesNotDisturbTheStroke) {
  dm.PinchZoom = 0;
  stylus().StylusDown(Contact(50, 100, 11));
  for (const auto& [x, y] : Line(50, 100, 250, 100)) stylus().Packets(Contact(x, y, 11));
  stylus().StylusDown(Contact(300, 200, 12));
  // Without pinch zoom the second contact leaves the source at touch and the first finger's stroke
  // goes on.
  EXPECT_EQ(stylus().InputSource, kSourceTouch);
  EXPECT_TRUE(stylus().PenDown);
  stylus().StylusUp(Contact(250, 100, 11));
  EXPECT_TRUE(InkedAt(150, 100));
}

TEST_F(Stylus, FarOffAndBrokenContactsDoNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  // A NaN in either coordinate must never put the pen down.
  for (const auto& [x, y] : {std::pair{nan, 10.0}, std::pair{10.0, nan}}) {
    stylus().StylusDown(Contact(x, y, 1, 1, 1));
    stylus().Packets(Contact(x, y, 1, 1, 1));
    stylus().StylusUp(Contact(x, y, 1, 1, 1));
  }
  EXPECT_FALSE(stylus().PenDown);
  // Positions far beyond the window, in either direction, must leave no ink and no held button.
  stylus().StylusDown(Contact(huge, -huge, 1, 1, 1));
  stylus().Packets(Contact(-huge, huge, 1, 1, 1));
  stylus().InAirPackets(Contact(huge, huge, 1, 1, 1));
  stylus().StylusUp(Contact(huge, huge, 1, 1, 1));
  EXPECT_EQ(Inked(), 0);
  EXPECT_EQ(main.Pointer().ButtonsDown(), 0);
}

}  // namespace
