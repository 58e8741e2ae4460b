#include "app/qt/QtCameraClientHost.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/CameraDevice.h"

TQtCameraClientHost::TQtCameraClientHost(QWidget& window, std::string executable)
    : Window(window), Executable(std::move(executable)) {
  // The camera lists of this board name the cameras its servers capture.
  LoadDesktopCamerasWhenAsked();
}

bool TQtCameraClientHost::MainWindowShown() { return Window.isVisible(); }

std::uint32_t TQtCameraClientHost::StartCameraServer(const std::string& startSwitch) {
  qint64 pid = 0;
  // Detached: the server outlives no one's wait and leaves no zombie.
  if (!QProcess::startDetached(QString::fromStdString(Executable), {QString::fromStdString(startSwitch)}, QString(),
                               &pid))
    return 0;
  return static_cast<std::uint32_t>(pid);
}
