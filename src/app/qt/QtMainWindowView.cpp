#include "app/qt/QtMainWindowView.h"

#include <algorithm>
#include <csignal>
#include <unistd.h>

#include <QApplication>
#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include "app/MainForRun.h"
#include "app/BoardEnding.h"
#include "core/Img.h"
#include "platform/Desktop.h"
#include "platform/qt/ClosedWindowWatch.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/WindowFrame.h"

namespace {

TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

std::vector<TMonitor> TQtMainWindowView::Monitors() {
  std::vector<TMonitor> monitors;
  for (QScreen* screen : QGuiApplication::screens())
    monitors.push_back({FromQRect(screen->geometry()), FromQRect(screen->availableGeometry())});
  return monitors;
}

// The frame of a window that just lost its border may still be reported
// until the window system has answered; a borderless window has none. A
// window not framed yet counts with the frame it will get, so that the board
// is fitted to the room the frame leaves.
TRect TQtMainWindowView::Bounds() {
  return FromQRect(Borderless() ? Window.geometry() : ExpectedFrameGeometry(Window));
}

void TQtMainWindowView::SetBounds(const TRect& bounds) {
  const QRect rect(bounds.left, bounds.top, std::max(1, bounds.Width()), std::max(1, bounds.Height()));
  if (Borderless())
    Window.setGeometry(rect);
  else
    SetFrameGeometry(Window, rect);
}

TIntPoint TQtMainWindowView::BoardScreenOrigin() {
  const QPoint origin = Window.mapToGlobal(QPoint(Area.left, Area.top));
  return {origin.x(), origin.y()};
}

bool TQtMainWindowView::OwnWindowOver(int x, int y) {
  const QWidget* top = QApplication::topLevelAt(Window.mapToGlobal(QPoint(Area.left + x, Area.top + y)));
  return top && top != Window.window();
}

int TQtMainWindowView::ClientWidth() { return Window.width(); }
int TQtMainWindowView::ClientHeight() { return Window.height(); }
bool TQtMainWindowView::Borderless() { return Window.windowFlags().testFlag(Qt::FramelessWindowHint); }

void TQtMainWindowView::ChangeFlags(Qt::WindowFlags on, Qt::WindowFlags off) {
  const Qt::WindowFlags before = Window.windowFlags();
  const Qt::WindowFlags after = (before | on) & ~off;
  if (after == before) return;
  const bool shown = Window.isVisible();
  Window.setWindowFlags(after);
  if (shown) Window.show();
}

void TQtMainWindowView::SetBorderless(bool on) {
  if (on)
    ChangeFlags(Qt::FramelessWindowHint, {});
  else
    ChangeFlags({}, Qt::FramelessWindowHint);
}

void TQtMainWindowView::SetStayOnTop(bool on) {
  if (on)
    ChangeFlags(Qt::WindowStaysOnTopHint, {});
  else
    ChangeFlags({}, Qt::WindowStaysOnTopHint);
}

// A compositor shows the window see-through; without one it stays opaque.
void TQtMainWindowView::SetOpacity(int alpha) { Window.setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0); }

void TQtMainWindowView::Raise() { Window.raise(); }
bool TQtMainWindowView::Minimized() { return Window.isMinimized(); }
void TQtMainWindowView::Minimize() { Window.showMinimized(); }
bool TQtMainWindowView::Maximized() { return Window.isMaximized(); }
void TQtMainWindowView::Maximize() {
  Window.setWindowState((Window.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}
void TQtMainWindowView::ShowNormal() {
  if (Window.isMaximized() || Window.isMinimized()) Window.showNormal();
}

bool TQtMainWindowView::HasSizeBoxes() { return Window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint); }

void TQtMainWindowView::SetSizeBoxes(bool on) {
  if (on)
    ChangeFlags(Qt::WindowMinMaxButtonsHint, {});
  else
    ChangeFlags({}, Qt::WindowMinMaxButtonsHint);
}

void TQtMainWindowView::SetCaption(const std::string& caption) {
  Window.setWindowTitle(QString::fromStdString(caption));
}

void TQtMainWindowView::CloseWindow() { RequestWindowClose(Window); }

void TQtMainWindowView::CloseOtherWindows() {
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != &Window && other->isVisible() && other->isEnabled()) other->close();
}

void TQtMainWindowView::SetBoardArea(const TRect& area, std::uint32_t colour) {
  if (area == Area && colour == Colour) return;
  Area = area;
  Colour = colour;
  Window.update();
}

void TQtMainWindowView::UpdateRect(const TRect& rect) {
  const QRect area(rect.left + Area.left, rect.top + Area.top, rect.Width(), rect.Height());
  if (Gathering)
    Gathered += area;
  else
    Window.update(area);
}

QRegion TQtMainWindowView::TakeGatheredUpdates() {
  Gathering = false;
  QRegion gathered;
  gathered.swap(Gathered);
  return gathered;
}

void TQtMainWindowView::SetCursor(int cursor) { CurrentDesktop().SetControlCursor(ControlRef(&Window), cursor); }

bool TQtMainWindowView::SetSeeThrough(bool on) {
  // The window has an alpha channel from its making when a compositor runs
  // (TMainView); without one nothing shows through it.
  if (on && !Window.testAttribute(Qt::WA_TranslucentBackground)) return false;
  SeeThrough = on;
  Window.update();
  return true;
}

void TQtMainWindowView::SetPointerArea(const TImg* picture) {
  if (!picture || !picture->HasPixels()) {
    Window.clearMask();
    return;
  }
  // The shape clips what the window shows too, which changes nothing: the
  // pixels left out are fully transparent.
  QImage bits(picture->Width, picture->Height, QImage::Format_MonoLSB);
  // Index 1 is the mask's set colour: the pixels that take the pointer.
  bits.setColorCount(2);
  bits.setColor(0, QColor(Qt::white).rgb());
  bits.setColor(1, QColor(Qt::black).rgb());
  bits.fill(0);
  for (int y = 0; y < picture->Height; ++y) {
    const std::uint32_t* row = picture->Pixels + static_cast<std::int64_t>(y) * picture->Width;
    uchar* line = bits.scanLine(y);
    for (int x = 0; x < picture->Width; ++x)
      if (row[x] != 0) line[x >> 3] |= static_cast<uchar>(1u << (x & 7));
  }
  QRegion area(QBitmap::fromImage(bits, Qt::MonoOnly));
  area.translate(Area.left, Area.top);
  Window.setMask(area);
}

namespace {

int gSignalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  // Only the write is safe in a signal handler; the main thread does the rest.
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

void EndSession() {
  if (MainForRunF) MainForRunF->Ending().OnQueryEndSession();
}

}  // namespace

void InstallSessionEndHandlers() {
  // The session manager ends the process itself once the data are committed.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [](QSessionManager&) { EndSession(); },
                   Qt::DirectConnection);
  if (gSignalPipe[0] >= 0 || pipe(gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte;
    [[maybe_unused]] const ssize_t got = read(gSignalPipe[0], &byte, 1);
    EndSession();
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
}
