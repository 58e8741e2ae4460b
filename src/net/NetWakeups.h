#pragma once

// How live sharing is woken: the event loop watches the sockets sharing names
// and keeps its one alarm, and runs sharing's pumps when a watched socket is
// ready or the alarm is due. Sharing names again, after every pump, what is
// to wake it; between pumps nothing of sharing runs.
//
// A watch holds until the socket is first ready: the implementation then
// tells TNetF::SocketReady before it runs the pumps, and watches the socket
// again only when sharing asks again. A socket that stays ready without being
// read so never keeps the loop awake.
class TNetWakeups {
 public:
  virtual ~TNetWakeups() = default;
  // Which readiness of the socket wakes sharing; neither forgets the socket.
  virtual void Watch(int socket, bool read, bool write) = 0;
  // One wake-up in ms milliseconds (0: on the loop's next pass), in place of
  // the one asked before; -1 for none. Once due, the implementation tells
  // TNetF::AlarmDue before it runs the pumps.
  virtual void WakeAfter(int ms) = 0;
};

// Registered by the desktop at start-up; none in a program without an event
// loop, whose main loop then pumps sharing on every tick while it shares.
void SetNetWakeups(TNetWakeups* wakeups);
TNetWakeups* NetWakeups();
