/*
 * Connects the capture code to Qt and X11. TQtCaptureWindows reports desktop and monitor
 * rectangles, lists and resizes other X11 windows, and hides and restores the program's own
 * top-level widgets in nested layers. InstallQtCapture installs it together with an X11 recording
 * source, registers the capture views, and hooks the stop of a recording to the program being
 * brought forward from the taskbar.
 */
#include "ui/capture/qt/QtCapture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include "media/capture/ScreenRecorder.h"
#include "platform/qt/X11Screen.h"
#include "ui/capture/qt/CutterView.h"
#include "ui/capture/qt/RecScreenStartView.h"
#include "ui/capture/qt/RecScreenView.h"
#include "ui/capture/qt/X11Recording.h"
#include "ui/capture/qt/X11Windows.h"

namespace {

QRect Primary(bool workArea) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  return workArea ? screen->availableGeometry() : screen->geometry();
}

// QRect's right and bottom are inclusive, so 1 is added: a 1920x1080 screen at 0,0 becomes 0,0 to
// 1920,1080.
TDesktopRect RectOf(const QRect& rect) { return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

class TQtCaptureWindows final : public TCaptureWindows {
 public:
  TDesktopRect DesktopBounds() override {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // virtualGeometry spans every screen of the virtual desktop, not only the primary one.
    return screen ? RectOf(screen->virtualGeometry()) : TDesktopRect{};
  }
  TDesktopRect PrimaryMonitor() override { return RectOf(Primary(false)); }
  TDesktopRect PrimaryWorkArea() override { return RectOf(Primary(true)); }

  std::vector<TCaptureWindow> Windows() override {
    // Only widgets that already have a native window are taken, since winId would create one;
    // their ids go to ListX11Windows as the program's own.
    std::vector<std::uint64_t> own;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->testAttribute(Qt::WA_WState_Created)) own.push_back(widget->winId());
    return ListX11Windows(X11Connection(), own);
  }

  bool ResizeWindow(std::uint64_t id, int width, int height) override {
    // The window is looked up afresh in a new listing; an id that is no longer listed gives false.
    for (const TCaptureWindow& window : Windows())
      if (window.id == id) return ResizeX11Window(X11Connection(), window, width, height);
    return false;
  }

  void HideOwnWindows() override {
    // Without a compositor a see-through window still covers the desktop.
    const bool seeThrough = X11CompositorRuns(X11Connection());
    std::vector<THidden> hidden;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (!widget->isVisible()) continue;
      // Each widget's former opacity and its way of hiding are kept, so restoring undoes exactly
      // what was done.
      hidden.push_back({widget, widget->windowOpacity(), seeThrough});
      if (seeThrough)
        widget->setWindowOpacity(0.0);
      else
        widget->hide();
    }
    // Each call pushes one layer and each restore pops one, so nested hides are undone in reverse
    // order.
    layers_.push_back(std::move(hidden));
    // Pending events are processed so the hiding takes effect before the caller goes on.
    Settle(0);
  }

  void RestoreOwnWindows() override {
    // A restore without a matching hide does nothing.
    if (layers_.empty()) return;
    for (const THidden& entry : layers_.back()) {
      if (!entry.widget) continue;  // closed meanwhile
      if (entry.seeThrough)
        entry.widget->setWindowOpacity(entry.opacity);
      else
        entry.widget->show();
    }
    layers_.pop_back();
  }

  void Settle(int milliseconds) override {
    // Events are processed on both sides of the sleep: first to apply pending changes, then to
    // handle the repaints that arrived meanwhile.
    QCoreApplication::processEvents();
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
    QCoreApplication::processEvents();
  }

 private:
  struct THidden {
    QPointer<QWidget> widget;
    double opacity = 1.0;
    bool seeThrough = false;
  };
  std::vector<std::vector<THidden>> layers_;
};

// This single instance lives for the whole program; InstallQtCapture installs its address.
TQtCaptureWindows QtWindows;

// The program comes to the front while the pointer is on a panel of the
// desktop (the taskbar) but not on one of its own windows: its taskbar
// button was clicked.
void StopRecordingOnTaskbarClick(Qt::ApplicationState state) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (state != Qt::ApplicationActive || !screen) return;
  const QPoint pointer = QCursor::pos();
  // The pointer must be on the primary screen but outside its available area, and over none of the
  // program's widgets. For example, on a 1920x1080 screen whose available area ends at y 1040, a
  // pointer at y 1060 qualifies.
  if (screen->geometry().contains(pointer) && !screen->availableGeometry().contains(pointer) &&
      !QApplication::widgetAt(pointer))
    RequestCaptureStop();
}

}  // namespace

void InstallQtCapture() {
  SetCaptureWindows(&QtWindows);
  // The source is static so it outlives this call for the rest of the program.
  static std::unique_ptr<TRecordingSource> recording = MakeX11RecordingSource();
  SetRecordingSource(recording.get());
  // The handler runs on every change of application state but acts only on becoming active.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, StopRecordingOnTaskbarClick);
  RegisterRecScreenStartView();
  RegisterCaptureViews();
  RegisterCutterView();
}
