// The main window's input events, turned into calls of the main window's
// handlers. Nothing is decided here beyond reading the events.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QRegion>
#include <QTabletEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/MainForRun.h"
#include "app/StylusDM.h"
#include "app/qt/KeyCodes.h"
#include "app/qt/MainView.h"
#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowPicture.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "script/run/SimMain.h"

namespace {

constexpr int kWheelNotch = 120;
// Touch contacts are numbered apart from the pens of the same device.
constexpr std::int64_t kTouchCursorBase = 0x10000;

// A client pixel; positions far off the window are brought within reach.
std::int32_t Pixel(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::floor(std::clamp(v, -kFarPointer, kFarPointer)));
}

bool ButtonOf(Qt::MouseButton qt, TMouseButton& button) {
  switch (qt) {
    case Qt::LeftButton: button = TMouseButton::Left; return true;
    case Qt::RightButton: button = TMouseButton::Right; return true;
    case Qt::MiddleButton: button = TMouseButton::Middle; return true;
    default: return false;
  }
}

std::uint16_t ShiftOf(const QInputEvent& event, Qt::MouseButtons buttons) {
  return ShiftStateFromQt(static_cast<int>(event.modifiers()), static_cast<int>(buttons));
}

// A mouse event as a sample: whole pixels (a mouse has no fractions to
// give), the buttons it holds, no pressure.
TPenSample SampleOf(const QMouseEvent& event, const QPointF& at) {
  std::int32_t held = 0;
  if (event.buttons() & Qt::LeftButton) held |= ButtonBit(TMouseButton::Left);
  if (event.buttons() & Qt::RightButton) held |= ButtonBit(TMouseButton::Right);
  if (event.buttons() & Qt::MiddleButton) held |= ButtonBit(TMouseButton::Middle);
  return TPenSample::Now(Pixel(at.x()), Pixel(at.y()), held);
}

// Mouse events the system made up from pen or touch input: the pen and touch
// events themselves are handled.
bool MadeUp(const QMouseEvent& event) { return event.source() != Qt::MouseEventNotSynthesized; }

TStylusPacket PacketOf(const QTabletEvent& event) {
  TStylusPacket packet;
  const QPointingDevice* device = event.pointingDevice();
  packet.Context = device ? device->systemId() : 0;
  packet.Cursor = device ? static_cast<std::int64_t>(device->uniqueId().numericId()) : 0;
  packet.X = event.position().x();
  packet.Y = event.position().y();
  // Qt gives pressure as a fraction; a pen without a pressure sensor has no
  // range at all.
  const bool pressure = device && device->capabilities().testFlag(QInputDevice::Capability::Pressure);
  packet.Pressure = event.pressure();
  packet.MaxPressure = pressure ? 1.0 : 0.0;
  packet.Inverted = event.pointerType() == QPointingDevice::PointerType::Eraser;
  return packet;
}

// Gathers the areas an input's pass paints; what was not taken (the pass
// threw) goes to the window as an ordinary update.
class TGatheredPaint {
 public:
  TGatheredPaint(TQtMainWindowView& view, QWidget& window) : View(view), Window(window) { View.GatherUpdates(); }
  ~TGatheredPaint() {
    const QRegion left = View.TakeGatheredUpdates();
    if (!left.isEmpty()) Window.update(left);
  }
  TGatheredPaint(const TGatheredPaint&) = delete;
  TGatheredPaint& operator=(const TGatheredPaint&) = delete;
  QRegion Take() { return View.TakeGatheredUpdates(); }

 private:
  TQtMainWindowView& View;
  QWidget& Window;
};

}  // namespace

void TMainView::mousePressEvent(QMouseEvent* event) {
  TMouseButton button;
  event->accept();
  if (MadeUp(*event) || !ButtonOf(event->button(), button)) return;
  const QPointF at = OnBoard(event->position());
  Form.Pointer().FormMouseDown(TPointerSender::Window, button, ShiftOf(*event, event->buttons()), SampleOf(*event, at));
}

void TMainView::mouseDoubleClickEvent(QMouseEvent* event) {
  TMouseButton button;
  event->accept();
  if (MadeUp(*event) || !ButtonOf(event->button(), button)) return;
  const QPointF at = OnBoard(event->position());
  Form.Pointer().FormMouseDown(TPointerSender::Window, button, ShiftOf(*event, event->buttons()) | kDoubleClick,
                     SampleOf(*event, at));
}

void TMainView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (MadeUp(*event)) return;
  const QPointF at = OnBoard(event->position());
  Form.Pointer().FormMouseMove(TPointerSender::Window, ShiftOf(*event, event->buttons()), SampleOf(*event, at));
}

void TMainView::mouseReleaseEvent(QMouseEvent* event) {
  TMouseButton button;
  event->accept();
  // The pointer kept after a drag taken back goes with the last button.
  if (event->buttons() == Qt::NoButton && mouseGrabber() == this) releaseMouse();
  if (MadeUp(*event) || !ButtonOf(event->button(), button)) return;
  const QPointF at = OnBoard(event->position());
  Form.Pointer().FormMouseUp(TPointerSender::Window, button, ShiftOf(*event, event->buttons()), SampleOf(*event, at));
}

QPointF TMainView::OnBoard(const QPointF& position) const {
  return position - QPointF(Adaptor.BoardArea().left, Adaptor.BoardArea().top);
}

void TMainView::FollowClickActivation() {
  // The window manager activates a window on a click unless the window says
  // it takes no focus.
  if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowDoesNotAcceptFocus, !Form.SeeThrough().OnMouseActivate());
}

void TMainView::enterEvent(QEnterEvent*) {
  FollowClickActivation();
  Form.Pointer().FormMouseEnter();
}

void TMainView::leaveEvent(QEvent*) { Form.Pointer().FormMouseLeave(); }

void TMainView::tabletEvent(QTabletEvent* event) {
  event->accept();
  if (!StylusDM) return;
  TStylusPacket packet = PacketOf(*event);
  const QPointF at = OnBoard(QPointF(packet.X, packet.Y));
  packet.X = at.x();
  packet.Y = at.y();
  switch (event->type()) {
    case QEvent::TabletPress:
      if (event->button() == Qt::LeftButton) StylusDM->StylusDown(packet);
      break;
    case QEvent::TabletRelease:
      if (event->button() == Qt::LeftButton) StylusDM->StylusUp(packet);
      break;
    case QEvent::TabletMove:
      if (event->buttons() & Qt::LeftButton)
        StylusDM->Packets(packet);
      else
        StylusDM->InAirPackets(packet);
      break;
    default:
      break;
  }
}

bool TMainView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::TabletLeaveProximity && StylusDM) StylusDM->StylusOutOfRange();
  return QWidget::eventFilter(watched, event);
}

bool TMainView::event(QEvent* event) {
  const bool input = IsInput(event->type());
  // A timer that came due meanwhile waits until the input's paint is shown.
  if (input) NoteEventLoopTurn();
  // What a move drew reaches the change hub once the move's paint is done:
  // the pen's pixels wait for no copy the journal, recorders or sharing take.
  // A touch update may also press a second contact, whose gesture reports
  // to the hub at once: touches keep every report in its place.
  const bool move = event->type() == QEvent::MouseMove || event->type() == QEvent::TabletMove;
  const TDrawingReportHold hold(move ? Form.Engine() : nullptr);
  const bool handled = Deliver(event);
  if (input) {
    // What the input changed goes to the screen now, before any timer or
    // other event the loop would take first: the areas the input's pass
    // painted are repainted at once, and any update the handler posted is
    // done here too.
    TGatheredPaint gathered(Adaptor, *this);
    Form.Picture().PresentInput();
    const QRegion painted = gathered.Take();
    if (!painted.isEmpty()) repaint(painted);
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
  }
  return handled;
}

bool TMainView::IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
      return true;
    default:
      return false;
  }
}

bool TMainView::Deliver(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* touch = static_cast<QTouchEvent*>(event);
      touch->accept();
      if (!StylusDM) return true;
      const QPointingDevice* device = touch->pointingDevice();
      const bool cancel = event->type() == QEvent::TouchCancel;
      for (const QEventPoint& point : touch->points()) {
        TStylusPacket packet;
        packet.Context = device ? device->systemId() : 0;
        packet.Cursor = kTouchCursorBase + point.id();
        const QPointF at = OnBoard(point.position());
        packet.X = at.x();
        packet.Y = at.y();
        if (point.state() == QEventPoint::Pressed)
          StylusDM->StylusDown(packet);
        else if (point.state() == QEventPoint::Released || cancel)
          StylusDM->StylusUp(packet);
        else if (point.state() == QEventPoint::Updated)
          StylusDM->Packets(packet);
      }
      if (event->type() == QEvent::TouchEnd || cancel) StylusDM->StylusOutOfRange();
      return true;
    }
    default:
      return QWidget::event(event);
  }
}

void TMainView::keyPressEvent(QKeyEvent* event) {
  const std::uint16_t shift = ShiftOf(*event, Qt::NoButton);
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  const int pressed = key;
  if (key != 0) Form.Keys().FormKeyDown(key, shift);
  // A key the board took makes no character; the others make theirs, keys
  // the board has no code for too. A table under the pointer that took the
  // key types its character.
  if (pressed != 0 && key == 0 && !(SimMainF && SimMainF->TableTookKey)) {
    event->accept();
    return;
  }
  // Tab moves the selection on its key-up; its character would read as
  // Ctrl+I, the colour dialog.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
    event->accept();
    return;
  }
  std::u32string characters;
  if ((shift & kCtrlKey) && pressed >= 'A' && pressed <= 'Z')
    characters.push_back(static_cast<char32_t>(pressed - 'A' + 1));
  else
    for (const char32_t c : event->text().toUcs4()) characters.push_back(c);
  for (char32_t character : characters) {
    if (character == 0 || character == 0x7F) continue;
    Form.Keys().FormKeyPress(character);
  }
  event->accept();
}

void TMainView::keyReleaseEvent(QKeyEvent* event) {
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  if (key != 0 && !event->isAutoRepeat()) Form.Keys().FormKeyUp(key, ShiftOf(*event, Qt::NoButton));
  event->accept();
}

void TMainView::wheelEvent(QWheelEvent* event) {
  WheelRest = std::clamp(WheelRest + event->angleDelta().y(), -16 * kWheelNotch, 16 * kWheelNotch);
  const QPointF at = OnBoard(event->position());
  const std::int32_t x = Pixel(at.x()), y = Pixel(at.y());
  const std::uint16_t shift = ShiftOf(*event, event->buttons());
  bool handled = false;
  for (; WheelRest >= kWheelNotch; WheelRest -= kWheelNotch) handled = Form.Keys().FormMouseWheelUp(shift, x, y) || handled;
  for (; WheelRest <= -kWheelNotch; WheelRest += kWheelNotch) handled = Form.Keys().FormMouseWheelDown(shift, x, y) || handled;
  event->setAccepted(handled);
}

void TMainView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) Form.Pointer().SetWindowActive(isActiveWindow());
  QWidget::changeEvent(event);
}
