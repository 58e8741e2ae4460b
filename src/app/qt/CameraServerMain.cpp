/*
 * Runs the camera server as a windowless process on the Qt core event loop. After the cameras are
 * installed and the server starts on its listener, a socket notifier serves waiting requests and a
 * 5 ms timer runs the capture tick; either quits the loop once the server reports Ended.
 */
#include "app/qt/CameraServerMain.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

#include "media/camera/CameraServerLoop.h"
#include "media/camera/CaptureServerF.h"
#include "platform/CameraDevice.h"
#include "platform/CameraLink.h"

namespace {

constexpr int kTickMs = 5;

}  // namespace

int RunCameraServerInstance(const std::string& fields) {
  // A server shows no window: a missing camera plug-in leaves the test
  // pattern only, and the reason goes to the terminal.
  if (const std::string missing = InstallDesktopCameras(); !missing.empty())
    std::fprintf(stderr, "tarmola camera server: %s\n", missing.c_str());
  TCaptureServerF server;
  TCameraListener listener;
  // Exit code 1 when the server cannot start, 0 when it ended during start-up, before any loop
  // runs.
  if (!StartCameraServer(fields, server, listener)) return 1;
  if (server.Ended) return 0;
  // The notifier and timer are locals, living only as long as exec() runs.
  QSocketNotifier notifier(listener.Handle(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    server.ServeListener(listener);
    if (server.Ended) QCoreApplication::quit();
  });
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    server.CaptureServerTimerTimer();
    if (server.Ended) QCoreApplication::quit();
  });
  tick.start(kTickMs);
  return QCoreApplication::exec();
}
