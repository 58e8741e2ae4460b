/*
 * Runs a camera server process. It checks the start switch, makes sure no other server already
 * answers on the camera's socket, opens that socket and serves it in a poll loop until the server
 * reports it has ended.
 */
#include "media/camera/CameraServerLoop.h"

#include <poll.h>

#include "media/camera/CaptureServerF.h"
#include "platform/CameraLink.h"

namespace {

constexpr int kTickMs = 5;

}  // namespace

bool StartCameraServer(const std::string& fields, TCaptureServerF& server, TCameraListener& listener) {
  const TCameraStartRequest request = ParseCameraStart(fields);
  if (!request.Valid) return false;
  const std::string path = CameraSocketPath(request.Camera);
  // A second server of one camera would take the socket from the first.
  if (SendFamilyRequestTo(path, EncodeClientMessage({}), 200) != 0) return false;
  if (!listener.Open(path)) return false;
  server.AddClientFromCommandLine(fields);
  return true;
}

int RunCameraServer(const std::string& fields) {
  TCaptureServerF server;
  TCameraListener listener;
  if (!StartCameraServer(fields, server, listener)) return 1;
  while (!server.Ended) {
    pollfd p{listener.Handle(), POLLIN, 0};
    // poll waits at most 5 ms. The timer step runs after every wait, whether or not a message was
    // served, so capture goes on while clients are silent.
    if (poll(&p, 1, kTickMs) > 0) server.ServeListener(listener);
    server.CaptureServerTimerTimer();
  }
  return 0;
}
