#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/FamilyLink.h"

// The family's requests addressed by socket path, for the camera servers:
// a server of camera N listens on a socket of its own beside the instances'
// sockets, and instances reach it there.

// The socket of the camera server of that camera number; empty without a
// runtime folder.
std::string CameraSocketPath(int camera);

// Sends the request to the listener at path and waits at most timeoutMs for
// its reply; 0 when nobody listens, it refuses or does not answer in time.
std::uint32_t SendFamilyRequestTo(const std::string& path, const TFamilyRequest& request, int timeoutMs);
// Hands the request to the listener at path without waiting for its reply
// (a peer that is busy or hung cannot hold the sender); false when nobody
// listens there.
bool PostFamilyRequestTo(const std::string& path, const TFamilyRequest& request);

// Whether a listener takes connections at path (a stale socket of a gone
// process refuses them).
bool SomeoneListensAt(const std::string& path);

// A listener at a socket path of its own, served like the family's
// (TFamilyListener::Reply answers its connections).
class TCameraListener {
 public:
  TCameraListener() = default;
  TCameraListener(const TCameraListener&) = delete;
  TCameraListener& operator=(const TCameraListener&) = delete;
  ~TCameraListener();

  bool Open(const std::string& path);
  void Close();
  int Handle() const { return Fd; }
  // As TFamilyListener::Accept.
  int Accept(TFamilyRequest& request, pid_t& sender);

 private:
  int Fd = -1;
  std::string Path;
};
