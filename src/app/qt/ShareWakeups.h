#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

#include "net/NetWakeups.h"

// Sharing's sockets and alarm on the event loop: a socket that becomes ready
// or the alarm that is due runs the main loop's tick at once, so that a
// message is handled as it arrives and an idle board that shares sleeps.
// Registered with live sharing while it exists.
class TQtShareWakeups : public QObject, public TNetWakeups {
 public:
  explicit TQtShareWakeups(std::function<void()> tick);
  ~TQtShareWakeups() override;
  TQtShareWakeups(const TQtShareWakeups&) = delete;
  TQtShareWakeups& operator=(const TQtShareWakeups&) = delete;

  void Watch(int socket, bool read, bool write) override;
  void WakeAfter(int ms) override;

 private:
  struct TNotifiers {
    std::unique_ptr<QSocketNotifier> Read;
    std::unique_ptr<QSocketNotifier> Write;
  };
  void Ready(int socket);
  void Due();
  // Enables the notifier of that type, made on first use, or disables it.
  void Follow(std::unique_ptr<QSocketNotifier>& notifier, int socket, QSocketNotifier::Type type, bool on);

  std::function<void()> Tick;
  std::unordered_map<int, TNotifiers> Sockets;
  QTimer Alarm;
};
