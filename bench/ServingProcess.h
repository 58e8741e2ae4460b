#pragma once

// A serving board in a process of its own, run as the program runs it: its
// sockets and alarm on a Qt event loop (the program's own wake-ups), and a
// paced tick while sharing has work that no socket announces.

#include <unistd.h>

#include <QCoreApplication>

#include <functional>

#include "app/qt/PacedTimer.h"
#include "app/qt/ShareWakeups.h"
#include "model/Obj.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "net/TestNetView.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"

namespace bench_share {

// Pumps sharing as the main loop's tick does.
inline void Pump(TNetF& net) {
  net.PumpServer();
  net.PumpClient();
}

// Runs an event loop for net until it is killed: readiness and the alarm
// pump at once; the paced tick every 10 ms while sharing asks for it.
[[noreturn]] inline void RunSharing(TNetF& net) {
  TQtShareWakeups wakeups([&net] { Pump(net); });
  TPacedTimer tick({10}, [&net] { return net.NeedsPump() ? TTickPace::Running : TTickPace::Stopped; },
                   [&net] { Pump(net); });
  // The pump names its sockets to the loop now watching them.
  Pump(net);
  QCoreApplication::exec();
  _exit(0);
}

// Forks the serving board's process: the board that fill makes, serving on
// port with the settings that settle gives. Answers its pid once it listens.
inline pid_t StartServingBoard(int port, const std::function<void(TObj&)>& fill,
                               const std::function<void(TShareSettings&)>& settle = {}) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid != 0) {
    close(ready[1]);
    char byte = 0;
    const bool ok = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return ok ? pid : -1;
  }
  close(ready[0]);
  int argc = 1;
  char name[] = "serving-board";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  TFileM files{64};
  TProgF prog;
  TPrintF print;
  TTestNetView view;
  view.Share.Ports = {port, FreePort(), FreePort(), FreePort()};
  if (settle) settle(view.Share);
  TObj board(nullptr, "board", kKindControl, 0);
  fill(board);
  TNetF net;
  net.StartForBoard(&board);
  while (!net.IsServing())
    if (Pump(net), net.State == TShareState::Failed) _exit(1);
  (void)!write(ready[1], "R", 1);
  close(ready[1]);
  RunSharing(net);
}

}  // namespace bench_share
