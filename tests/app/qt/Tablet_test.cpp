/*
 * Drives the main window with made-up tablet, touch, mouse, key and wheel events and checks what
 * reaches the board. It covers pressure-scaled ink, the eraser end switching tools, and mouse
 * events being ignored while a pen is in use. It also covers two-finger gestures that take back a
 * finger's stroke, move and turn a part or zoom the board, keys typed into a table cell, and
 * far-off input that changes nothing. The Tablet fixture builds the modules and the window, runs
 * three start ticks and sets pen slots 1 to 5 before each test. Ink is read back from the drawing
 * plane through InkedColumn and Inked.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/GlobalModules.h"
#include "app/BoardRepaint.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "app/StylusDM.h"
#include "app/qt/KeyCodes.h"
#include "app/qt/MainView.h"
#include "app/qt/OwnHomeTest.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/table/TableObjData.h"
#include "platform/qt/QtDesktop.h"
#include "script/run/SimMain.h"
#include "support/TempDir.h"

namespace {

// The pen and the eraser are both built with this id; the pressureless pen in
// BadInputIsHandledWithoutEffect takes the next one.
constexpr std::int64_t kTabletId = 4100;
// Stored as the colour of every pen slot the fixture sets.
constexpr std::int32_t kRed = 0xFF0000;

// The program's main window on an edited board of 640 x 480, with its tablet
// module, pens drawing red and no tool buttons.
class Tablet : public OwnHomeTest {
 protected:
  Tablet() {
    // With Qt's mouse synthesis for unhandled tablet and touch events turned off, tablet and touch
    // events reach the view only as themselves. Any mouse event a test wants is sent explicitly,
    // with its source.
    QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTabletEvents, false);
    QCoreApplication::setAttribute(Qt::AA_SynthesizeMouseForUnhandledTouchEvents, false);
    // The modules come first because the view is built on the form they create; the destructor
    // resets them in the opposite order.
    modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "***** 640 480 Pic");
    view = std::make_unique<TMainView>(*MainForRunF);
    desktop.SetMainForm(view.get());
    view->show();
    // Three start ticks finish the start-up, as MainWindowTest::Started does, before the stylus
    // module is ensured.
    for (int tick = 0; tick < 3; ++tick) view->StartTick();
    form().Pointer().EnsureStylusModule();
    TTmExeDM& dm = *TmExeDM;
    dm.ButtonCount = 0;
    dm.ToolBar().ToolButtonsVisible = false;
    dm.PenByPressure = 0;
    // Only slots 1 to 5 are set; slot 0 keeps what the modules gave it.
    for (std::size_t i = 1; i <= 5; ++i) {
      dm.PenKind[i] = 1;
      dm.PenSize[i] = 6;
      dm.PenColor[i] = kRed;
      dm.PenOptions[i] = 1;  // width follows the pressure
    }
    // Both the current tool and the remembered pen slot are set, so leaving the eraser returns to
    // Pen0 unless a test sets another slot.
    dm.CurrentTool = dm.LastPenSlot = ToolButtonCode::Pen0;
  }
  // The form is detached from the desktop before the view goes, and the view is destroyed before
  // the modules it was built on.
  ~Tablet() override {
    desktop.SetMainForm(nullptr);
    view.reset();
    modules.reset();
  }

  static TMainForRunF& form() { return *MainForRunF; }
  static TTmExeDM& dm() { return *TmExeDM; }

  // sendEvent delivers at once, so each event's effect on the board can be checked on the next
  // line.
  void Send(QEvent& event) { QApplication::sendEvent(view.get(), &event); }
  void TabletEvent(QEvent::Type type, const QPointingDevice& device, QPointF at, double pressure,
                   Qt::MouseButtons buttons) {
    // Only a press or a release names the left button as the event's button; a move names none,
    // and the held buttons come from the caller.
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    // Tilt, tangential pressure, rotation and z are all zero, so only position and pressure vary
    // between events.
    QTabletEvent event(type, &device, at, view->mapToGlobal(at), pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button,
                       buttons);
    Send(event);
  }
  // A pen stroke from (x0, y) to (x1, y).
  void PenStroke(const QPointingDevice& device, double x0, double x1, double y, double pressure) {
    TabletEvent(QEvent::TabletPress, device, {x0, y}, pressure, Qt::LeftButton);
    // Moves go every 4 px; from 100 to 500 that is 101 moves, the last exactly at 500.
    for (double x = x0; x <= x1; x += 4) TabletEvent(QEvent::TabletMove, device, {x, y}, pressure, Qt::LeftButton);
    TabletEvent(QEvent::TabletRelease, device, {x1, y}, pressure, Qt::NoButton);
  }
  void MouseEvent(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::MouseEventSource source) {
    // The source lets a test mark the event as made up by the system or by Qt.
    QMouseEvent event(type, at, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier, source);
    Send(event);
  }
  void MouseDrag(double x0, double x1, double y, Qt::MouseEventSource source) {
    MouseEvent(QEvent::MouseButtonPress, {x0, y}, Qt::LeftButton, Qt::LeftButton, source);
    // As with the pen, each move names no button of its own while the left one is held.
    for (double x = x0; x <= x1; x += 4) MouseEvent(QEvent::MouseMove, {x, y}, Qt::NoButton, Qt::LeftButton, source);
    MouseEvent(QEvent::MouseButtonRelease, {x1, y}, Qt::LeftButton, Qt::NoButton, source);
  }
  // Drawing-plane pixels inked in the column under client x.
  int InkedColumn(int clientX) const {
    const TTmExeDM& d = dm();
    // Client x is scaled to a plane column by DrawWidth / BoardWidth, with the product taken in 64
    // bits before the divide. For example, if DrawWidth were 1280 and BoardWidth 640, client 300
    // would read column 600.
    const std::int64_t x = std::int64_t{clientX} * d.DrawWidth / d.BoardWidth;
    int n = 0;
    // A pixel counts as inked when its value is at least 64.
    for (std::int64_t y = 0; y < d.DrawHeight; ++y) n += d.DrawBuffer[y * d.DrawWidth + x] >= 64;
    return n;
  }
  int Inked() const {
    const TTmExeDM& d = dm();
    int n = 0;
    // The same threshold is applied over the whole plane, with width times height taken in 64
    // bits.
    for (std::int64_t i = 0; i < std::int64_t{d.DrawWidth} * d.DrawHeight; ++i) n += d.DrawBuffer[i] >= 64;
    return n;
  }
  static std::unique_ptr<QPointingDevice> Device(QPointingDevice::PointerType type, bool pressure,
                                                 std::int64_t id = kTabletId) {
    // Position is always a capability; pressure is added only when asked for, which gives the
    // pressureless pen used in BadInputIsHandledWithoutEffect.
    QInputDevice::Capabilities caps = QInputDevice::Capability::Position;
    if (pressure) caps |= QInputDevice::Capability::Pressure;
    // The unique id is made from the same number as the system id, so devices built with different
    // ids differ in both.
    return std::make_unique<QPointingDevice>("pen", id, QInputDevice::DeviceType::Stylus, type, caps, 1, 3, QString(),
                                             QPointingDeviceUniqueId::fromNumericId(id));
  }

  TQtDesktop desktop;
  std::unique_ptr<TGlobalModules> modules;
  std::unique_ptr<TMainView> view;
  // These members are destroyed only after the destructor body has already reset the view and the
  // modules.
  std::unique_ptr<QPointingDevice> pen = Device(QPointingDevice::PointerType::Pen, true);
  std::unique_ptr<QPointingDevice> eraser = Device(QPointingDevice::PointerType::Eraser, true);
};

TEST_F(Tablet, TheBoardIsReadyForPenInput) {
  ASSERT_EQ(form().PaintState(), 0);
  ASSERT_TRUE(form().EditorMode());
  ASSERT_NE(StylusDM, nullptr);
  // InkedColumn treats client x as board x, which holds when the client width equals the board
  // width as checked here.
  EXPECT_EQ(form().Viewport().ClientW, dm().BoardWidth);
}

TEST_F(Tablet, PressureScalesTheWidth) {
  // At pressure 0.2 and then 1.0, the firm stroke must ink at least three times as many pixels in
  // column 300, mid-way along both strokes.
  PenStroke(*pen, 100, 500, 240, 0.2);
  const int light = InkedColumn(300);
  // Clearing between strokes keeps the firm count from adding onto the light one.
  dm().ClearPageDrawingIfAny();
  PenStroke(*pen, 100, 500, 240, 1.0);
  const int firm = InkedColumn(300);
  EXPECT_GT(light, 0);
  EXPECT_GE(firm, 3 * light) << light << " then " << firm;
  // After tablet input, the stylus module records the pen as its input source.
  EXPECT_EQ(StylusDM->InputSource, kSourcePen);
}

TEST_F(Tablet, TheEraserEndSelectsTheEraserAndTheTipTheLastPen) {
  dm().CurrentTool = dm().LastPenSlot = ToolButtonCode::Pen1;
  PenStroke(*pen, 100, 500, 240, 1.0);
  ASSERT_GT(InkedColumn(300), 0);
  // A hover of the eraser end, with no pressure and no button, is enough to switch the tool.
  TabletEvent(QEvent::TabletMove, *eraser, {300, 100}, 0, Qt::NoButton);
  EXPECT_EQ(dm().CurrentTool, ToolButtonCode::Eraser);
  // A zero-length stroke at x 300, then a vertical drag from y 200 to 280 that crosses the line
  // drawn at y 240.
  PenStroke(*eraser, 300, 300, 240, 1.0);
  TabletEvent(QEvent::TabletPress, *eraser, {300, 200}, 1, Qt::LeftButton);
  TabletEvent(QEvent::TabletMove, *eraser, {300, 280}, 1, Qt::LeftButton);
  TabletEvent(QEvent::TabletRelease, *eraser, {300, 280}, 1, Qt::NoButton);
  EXPECT_EQ(InkedColumn(300), 0) << "the eraser end erased across the line";
  EXPECT_GT(InkedColumn(200), 0);
  // The tip's hover brings back the last pen slot, Pen1, not the fixture's Pen0.
  TabletEvent(QEvent::TabletMove, *pen, {300, 100}, 0, Qt::NoButton);
  EXPECT_EQ(dm().CurrentTool, ToolButtonCode::Pen1);
}

TEST_F(Tablet, TheMouseEventsMadeUpFromAPenDrawNothing) {
  PenStroke(*pen, 100, 500, 240, 1.0);
  const int afterPen = Inked();
  ASSERT_GT(afterPen, 0);
  // Drags at y 100 and 120, marked as made up by the system and by Qt, must leave the ink count
  // unchanged.
  MouseDrag(100, 500, 100, Qt::MouseEventSynthesizedBySystem);
  MouseDrag(100, 500, 120, Qt::MouseEventSynthesizedByQt);
  EXPECT_EQ(Inked(), afterPen);
  // While the pen is in range even the window's own mouse is left alone.
  MouseDrag(100, 500, 140, Qt::MouseEventNotSynthesized);
  EXPECT_EQ(Inked(), afterPen);
  // Once it has left, the mouse draws again.
  QTabletEvent leave(QEvent::TabletLeaveProximity, pen.get(), {}, {}, 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton,
                     Qt::NoButton);
  QApplication::sendEvent(qApp, &leave);
  MouseDrag(100, 500, 400, Qt::MouseEventNotSynthesized);
  EXPECT_GT(Inked(), afterPen);
}

TEST_F(Tablet, ASecondTouchWithPinchZoomStartsAGesture) {
  dm().PinchZoom = 1;
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  QTest::touchEvent(view.get(), screen).press(0, QPoint(100, 240), view.get());
  // One finger moves right from 104 to 300 in 4 px steps; with no second finger, its touch is
  // taken as a stroke and inks column 200.
  for (int x = 104; x <= 300; x += 4) QTest::touchEvent(view.get(), screen).move(0, QPoint(x, 240), view.get());
  ASSERT_EQ(StylusDM->InputSource, kSourceTouch);
  ASSERT_GT(InkedColumn(200), 0);
  // With PinchZoom on, a second finger turns the source into a gesture, and the first finger's ink
  // is removed.
  QTest::touchEvent(view.get(), screen).stationary(0).press(1, QPoint(400, 300), view.get());
  EXPECT_EQ(StylusDM->InputSource, kSourceGesture);
  EXPECT_EQ(InkedColumn(200), 0) << "the finger's stroke is taken back";
  QTest::touchEvent(view.get(), screen).move(0, QPoint(320, 240), view.get()).move(1, QPoint(420, 320), view.get());
  EXPECT_EQ(Inked(), 0);
  QTest::touchEvent(view.get(), screen).release(0, QPoint(320, 240), view.get()).release(1, QPoint(420, 320), view.get());
  // Lifting both fingers returns the source to undecided, so the next contact's kind is decided
  // afresh.
  EXPECT_EQ(StylusDM->InputSource, kSourceUndecided);
}

// Two fingers on a part that turns and scales by gestures: they move, scale
// and turn it; lifting one ends the gesture for both.
TEST_F(Tablet, TwoFingersOnAPartMoveScaleAndTurnIt) {
  dm().PinchZoom = 1;
  TObj* board = form().ShownBoard();
  // A 300 x 200 image part on page 0 whose frame 0 is filled with one opaque colour, so there is
  // content under the fingers.
  TObj* part = new TObj(board, "part", kKindImage, 0);
  part->Width = 300, part->Height = 200;
  TImg picture(300, 200);
  std::fill(picture.Pixels, picture.Pixels + 300 * 200, 0xFF3050E0u);
  part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  part->MouseFlags = 4;
  // Applying page 0's positions places the new part on the board before any touch.
  board->ApplyPagePosition(0, nullptr);
  // Client pixels of a board point.
  const auto at = [](double x, double y) {
    const TViewPoint client = form().Viewport().BoardToClient(x, y);
    return QPoint(static_cast<int>(std::lround(client.x)), static_cast<int>(std::lround(client.y)));
  };
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  // The fingers start at board x -50 and 50, 100 apart along y 0.
  QTest::touchEvent(view.get(), screen).press(0, at(-50, 0), view.get());
  QTest::touchEvent(view.get(), screen).stationary(0).press(1, at(50, 0), view.get());
  ASSERT_EQ(StylusDM->InputSource, kSourceGesture);
  // Twice as far apart: twice the size.
  QTest::touchEvent(view.get(), screen).stationary(0).move(1, at(150, 0), view.get());
  EXPECT_NEAR(part->ScaleX, 2, 0.05);
  EXPECT_NEAR(part->ScaleY, 2, 0.05);
  EXPECT_NEAR(part->X, 50, 2);
  // The second finger straight below the first: a quarter turn.
  QTest::touchEvent(view.get(), screen).stationary(0).move(1, at(-50, -100), view.get());
  EXPECT_NEAR(std::fabs(part->Angle), M_PI / 2, 0.05);
  EXPECT_NEAR(part->ScaleX, 1, 0.05);
  // Lifting one finger ends it: the other one moves nothing any more.
  QTest::touchEvent(view.get(), screen).release(0, at(-50, 0), view.get()).stationary(1);
  const double angle = part->Angle, x = part->X, scale = part->ScaleX;
  QTest::touchEvent(view.get(), screen).move(1, at(100, 100), view.get());
  EXPECT_DOUBLE_EQ(part->Angle, angle);
  EXPECT_DOUBLE_EQ(part->X, x);
  EXPECT_DOUBLE_EQ(part->ScaleX, scale);
  QTest::touchEvent(view.get(), screen).release(1, at(100, 100), view.get());
  EXPECT_EQ(StylusDM->InputSource, kSourceUndecided);
}

// A pinch of the board that changes the fingers' distance by less than 5 %
// leaves the zoom; a wider one zooms.
TEST_F(Tablet, APinchUnderFivePercentLeavesTheZoom) {
  dm().PinchZoom = 1;
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  // Both rounds start 200 px apart: 8 px more is a 4 % change and must leave the zoom, while 60 px
  // more is 30 % and must change it.
  for (const auto& [spread, zooms] : {std::pair{8, false}, std::pair{60, true}}) {
    // The same call is made before and after, and only whether its result changed is checked.
    const double before = dm().ZoomToFactor(-1, 0, 0, 0, 0);
    QTest::touchEvent(view.get(), screen).press(0, QPoint(220, 240), view.get());
    QTest::touchEvent(view.get(), screen).stationary(0).press(1, QPoint(420, 240), view.get());
    ASSERT_EQ(StylusDM->InputSource, kSourceGesture);
    QTest::touchEvent(view.get(), screen).stationary(0).move(1, QPoint(420 + spread, 240), view.get());
    QTest::touchEvent(view.get(), screen).release(0, QPoint(220, 240), view.get()).release(1, QPoint(420 + spread, 240), view.get());
    for (int tick = 0; tick < 3; ++tick) view->StartTick();
    const double after = dm().ZoomToFactor(-1, 0, 0, 0, 0);
    EXPECT_EQ(after != before, zooms) << spread << " px: " << before << " -> " << after;
  }
}

// A pen that touches down while two fingers zoom the board cuts the pinch
// short: the view the fingers reached is applied at once, and the title
// follows it.
TEST_F(Tablet, APinchCutShortByThePenLeavesTheViewTheFingersReached) {
  dm().PinchZoom = 1;
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QPointingDevice* screen = device.get();
  QTest::touchEvent(view.get(), screen).press(0, QPoint(220, 240), view.get());
  QTest::touchEvent(view.get(), screen).stationary(0).press(1, QPoint(420, 240), view.get());
  ASSERT_EQ(StylusDM->InputSource, kSourceGesture);
  // The spread grows from 200 to 260 and then to 320 px, a 60 % widening.
  QTest::touchEvent(view.get(), screen).stationary(0).move(1, QPoint(480, 240), view.get());
  QTest::touchEvent(view.get(), screen).stationary(0).move(1, QPoint(540, 240), view.get());
  // The view the fingers reached is the pending rectangle while a move still waits, and otherwise
  // the applied one.
  const TRect reached = dm().ViewMovePending ? dm().PendingViewRect : dm().ViewRect;
  ASSERT_NE(reached, dm().FrontImage->Bounds) << "the fingers zoomed";
  // The view-changed mark is taken here, so the later check sees only what the pen's press sets.
  form().Repaint().TakeViewChanged();
  // The press lets the event loop run, and on a busy machine the periodic
  // check may come due in it and take the mark at once (updating the title):
  // it is held off until the mark has been seen.
  form().HoldPeriodicCheck(true);

  // The press must end the gesture, apply the reached view at once with nothing left pending, and
  // set ZoomCaptured.
  TabletEvent(QEvent::TabletPress, *pen, {100, 100}, 0.5, Qt::LeftButton);
  EXPECT_NE(StylusDM->InputSource, kSourceGesture);
  EXPECT_FALSE(dm().ViewMovePending);
  EXPECT_EQ(dm().ViewRect, reached);
  EXPECT_NE(dm().ZoomCaptured, 0);
  EXPECT_TRUE(form().Repaint().ViewChanged()) << "the title follows the view";
  // The hold is lifted before the pen is raised, so the periodic check runs as usual again.
  form().HoldPeriodicCheck(false);
  TabletEvent(QEvent::TabletRelease, *pen, {100, 100}, 0.5, Qt::NoButton);
}

// Typing over a table of the running board: the key goes to the cell under
// the pointer, character and all.
TEST_F(Tablet, TypingOverATableWritesTheCellUnderThePointer) {
  TObj* board = form().ShownBoard();
  TObj* part = new TObj(board, "marks", kKindTable, 0);
  part->Width = 200, part->Height = 100;
  TTableObjData& table = *part->GetTypeData<TTableObjData>();
  table.SetTableSize(1, 2, false);
  // Two cells: the upper one, (0, 0), holds 60 and the lower one, (0, 1), holds 85.
  table.Cells = {"60", "85"};
  board->ApplyPagePosition(0, nullptr);
  // The upper cell's centre in client pixels.
  const TViewPoint centre = form().Viewport().BoardToClient(0, 25);
  const QPoint at(static_cast<int>(std::lround(centre.x)), static_cast<int>(std::lround(centre.y)));
  // A hover, with no button, is what places the pointer over the cell that the keys go to.
  MouseEvent(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::MouseEventNotSynthesized);
  // Return's text is a carriage return. The upper cell then reads 42, so the typed digits replaced
  // the 60 rather than being added to it, and the lower cell stays 85.
  for (const auto& [key, text] : {std::pair{Qt::Key_4, "4"}, std::pair{Qt::Key_2, "2"}, std::pair{Qt::Key_Return, "\r"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    Send(press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    Send(release);
  }
  EXPECT_EQ(table.GetCellText(0, 0), "42");
  EXPECT_EQ(table.GetCellText(0, 1), "85");
}

TEST_F(Tablet, BadInputIsHandledWithoutEffect) {
  // Far off the window, and a pen without a pressure range.
  TabletEvent(QEvent::TabletPress, *pen, {1e9, -1e9}, 1, Qt::LeftButton);
  TabletEvent(QEvent::TabletMove, *pen, {-1e9, 1e12}, 1, Qt::LeftButton);
  TabletEvent(QEvent::TabletRelease, *pen, {1e12, 1e12}, 1, Qt::NoButton);
  auto bare = Device(QPointingDevice::PointerType::Pen, false, kTabletId + 1);
  // Pressure 0.7 from a device without the pressure capability must leave the module's pressure at
  // -1.
  TabletEvent(QEvent::TabletPress, *bare, {100, 100}, 0.7, Qt::LeftButton);
  EXPECT_EQ(StylusDM->Pressure, -1);
  TabletEvent(QEvent::TabletRelease, *bare, {100, 100}, 0, Qt::NoButton);
  const int before = Inked();
  MouseEvent(QEvent::MouseButtonPress, {-1e12, 3e9}, Qt::LeftButton, Qt::LeftButton, Qt::MouseEventNotSynthesized);
  MouseEvent(QEvent::MouseMove, {1e12, -3e9}, Qt::NoButton, Qt::LeftButton, Qt::MouseEventNotSynthesized);
  MouseEvent(QEvent::MouseButtonRelease, {-1e12, -3e9}, Qt::LeftButton, Qt::NoButton, Qt::MouseEventNotSynthesized);
  // Keys the table does not know.
  for (int key : {0x01FFFFFF, int(Qt::Key_unknown), int(Qt::Key_Hyper_L)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, "x");
    Send(press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    Send(release);
  }
  // A wheel angle delta of 1 << 30 in y, far beyond a real wheel's steps; the speed must still
  // read 100 afterwards.
  QWheelEvent wheel({10, 10}, view->mapToGlobal(QPointF(10, 10)), {}, {0, 1 << 30}, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  Send(wheel);
  EXPECT_EQ(Inked(), before);
  EXPECT_EQ(form().Speed(), 100);
  // No button may stay recorded as held after the far-off presses and releases.
  EXPECT_EQ(form().Pointer().ButtonsDown(), 0);
}

// The scan code can decide the result: Backslash gives 0xE2 with scan 97 and 0xDC with 132, and At
// and QuoteLeft both give 0xC0 with scan 34. Colon gives 0xBA with scan 48 and with 0.
TEST(KeyCodes, QtKeysAndJapanesePunctuationBecomeVirtualKeys) {
  struct Case {
    int key;
    std::uint32_t scan;
    int vk;
  };
  const Case cases[] = {
      {Qt::Key_A, 38, 'A'},          {Qt::Key_Z, 0, 'Z'},          {Qt::Key_5, 0, '5'},
      {Qt::Key_F1, 0, kVkF1},        {Qt::Key_F11, 0, kVkF11},     {Qt::Key_Return, 0, kVkReturn},
      {Qt::Key_Enter, 0, kVkReturn}, {Qt::Key_Pause, 0, kVkPause}, {Qt::Key_Left, 0, kVkLeft},
      {Qt::Key_PageDown, 0, kVkPageDown}, {Qt::Key_Backtab, 0, kVkTab},
      // The punctuation keys by their place, whatever Shift made of them.
      {Qt::Key_At, 34, 0xC0},        {Qt::Key_QuoteLeft, 34, 0xC0}, {Qt::Key_Colon, 48, 0xBA},
      {Qt::Key_Asterisk, 48, 0xBA},  {Qt::Key_Plus, 47, 0xBB},    {Qt::Key_AsciiCircum, 21, 0xDE},
      {Qt::Key_Backslash, 97, 0xE2}, {Qt::Key_Backslash, 132, 0xDC}, {Qt::Key_Underscore, 97, 0xE2},
      {Qt::Key_Colon, 0, 0xBA},
      // Keys the board does not know.
      {Qt::Key_unknown, 0, 0},       {0x01FFFFFF, 0, 0},           {Qt::Key_Hyper_L, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.key, c.scan), c.vk) << std::hex << c.key << " " << c.scan;
  // Two modifiers and a held right button combine into one set of shift-state bits.
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::RightButton),
            kShiftKey | kCtrlKey | kRightButtonHeld);
}

}  // namespace
