#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include "net/Net.h"
#include "net/NetWakeups.h"
#include "support/WaitUntil.h"

// Sharing's wake-ups as the desktop's event loop serves them, for tests that
// drive sharing by what its sockets report: the watched sockets and the alarm
// are recorded, and a pass waits on them as the loop does (a watch ends when
// its socket is ready) and pumps once for each wake-up. The alarm runs on the
// real clock, as the loop's timers do. While the board's tick is held (a
// dialog runs inside it) a wake-up is told to sharing but pumps nothing.
class TReadinessLoop : public TNetWakeups {
 public:
  explicit TReadinessLoop(TNetF& net) : Net(net) { SetNetWakeups(this); }
  ~TReadinessLoop() override { SetNetWakeups(nullptr); }
  TReadinessLoop(const TReadinessLoop&) = delete;
  TReadinessLoop& operator=(const TReadinessLoop&) = delete;

  void Watch(int socket, bool read, bool write) override {
    if (!read && !write)
      Sockets.erase(socket);
    else
      Sockets[socket] = (read ? 1 : 0) | (write ? 2 : 0);
  }
  void WakeAfter(int ms) override {
    AlarmMs = ms;
    AlarmSet = std::chrono::steady_clock::now();
  }

  // One pass of the loop waiting at most waitMs: a tick the main loop's pace
  // asks for, a ready socket or the due alarm pumps once.
  void Pass(int waitMs) {
    if (Net.NeedsPump()) {
      ++PacedTicks;
      Pump();
      return;
    }
    std::vector<pollfd> fds;
    for (const auto& [socket, bits] : Sockets)
      fds.push_back({socket, static_cast<short>(((bits & 1) ? POLLIN : 0) | ((bits & 2) ? POLLOUT : 0)), 0});
    int timeout = waitMs;
    if (AlarmMs >= 0) {
      const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - AlarmSet);
      timeout = std::clamp(static_cast<int>(AlarmMs - since.count()), 0, waitMs);
    }
    if (poll(fds.data(), fds.size(), timeout) > 0) {
      for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        Sockets.erase(p.fd);
        Net.SocketReady(p.fd);
      }
      ++SocketWakeups;
      Pump();
      return;
    }
    if (AlarmMs >= 0 && std::chrono::steady_clock::now() - AlarmSet >= std::chrono::milliseconds(AlarmMs)) {
      AlarmMs = -1;
      ++AlarmsRung;
      Net.AlarmDue();
      Pump();
    }
  }
  // Passes until done holds or the deadline has passed; done's last answer.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline) {
    return WaitUntil(
        [&] {
          Pass(1);
          return done();
        },
        deadline);
  }

  // With the board's tick held, as while a dialog runs inside it: passes,
  // running the dialog's tick whenever it wants one, until done holds or
  // the deadline has passed; done's last answer.
  template <class Dialog>
  bool RunHeldUntil(Dialog& dialog, const std::function<bool()>& done) {
    TickHeld = true;
    return WaitUntil([&] {
      Pass(1);
      if (dialog.WantsTick()) dialog.Tick();
      return done();
    });
  }

  std::map<int, int> Sockets;
  int AlarmMs = -1;
  int SocketWakeups = 0;
  int AlarmsRung = 0;
  int PacedTicks = 0;
  bool TickHeld = false;

 private:
  void Pump() {
    if (TickHeld) return;
    Net.PumpServer();
    Net.PumpClient();
  }

  TNetF& Net;
  std::chrono::steady_clock::time_point AlarmSet;
};
