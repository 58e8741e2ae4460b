/*
 * Keeps sharing's socket watches and alarm on the Qt event loop: Watch holds at most one read and
 * one write notifier per socket, made on demand; a readiness disables that socket's notifiers,
 * tells the network and runs the tick, and the single-shot alarm does the same through Due.
 */
#include "app/qt/ShareWakeups.h"

#include "net/Net.h"

TQtShareWakeups::TQtShareWakeups(std::function<void()> tick) : Tick(std::move(tick)) {
  Alarm.setSingleShot(true);
  Alarm.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Alarm, &QTimer::timeout, this, &TQtShareWakeups::Due);
  SetNetWakeups(this);
}

// Unregisters only if still the one registered, so a newer instance is left in place.
TQtShareWakeups::~TQtShareWakeups() {
  if (NetWakeups() == this) SetNetWakeups(nullptr);
}

void TQtShareWakeups::Follow(std::unique_ptr<QSocketNotifier>& notifier, int socket, QSocketNotifier::Type type,
                             bool on) {
  // A notifier never made has nothing to disable.
  if (!notifier && !on) return;
  if (!notifier) {
    notifier = std::make_unique<QSocketNotifier>(socket, type);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, this, [this, socket] { Ready(socket); });
  }
  notifier->setEnabled(on);
}

void TQtShareWakeups::Watch(int socket, bool read, bool write) {
  if (socket < 0) return;
  if (!read && !write) {
    const auto it = Sockets.find(socket);
    if (it == Sockets.end()) return;
    // The pump that forgets a socket may run inside its notifier's signal:
    // the notifiers go once the loop is back.
    for (std::unique_ptr<QSocketNotifier>* n : {&it->second.Read, &it->second.Write}) {
      if (!*n) continue;
      (*n)->setEnabled(false);
      (*n).release()->deleteLater();
    }
    Sockets.erase(it);
    return;
  }
  TNotifiers& n = Sockets[socket];
  Follow(n.Read, socket, QSocketNotifier::Read, read);
  Follow(n.Write, socket, QSocketNotifier::Write, write);
}

// A negative delay cancels the alarm; any other delay restarts it, replacing a pending one.
void TQtShareWakeups::WakeAfter(int ms) {
  if (ms < 0)
    Alarm.stop();
  else
    Alarm.start(ms);
}

void TQtShareWakeups::Ready(int socket) {
  // The watch ends with this readiness: sharing asks again after its pump.
  if (const auto it = Sockets.find(socket); it != Sockets.end()) {
    if (it->second.Read) it->second.Read->setEnabled(false);
    if (it->second.Write) it->second.Write->setEnabled(false);
  }
  // The tick runs even when there is no network object.
  if (NetF) NetF->SocketReady(socket);
  Tick();
}

void TQtShareWakeups::Due() {
  if (NetF) NetF->AlarmDue();
  Tick();
}
