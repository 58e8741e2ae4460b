#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

// A non-blocking TCP socket listening on 127.0.0.1 at a port the kernel
// picks, which port is set to; -1 when none could be made.
inline int LoopbackListener(int& port) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    close(listener);
    return -1;
  }
  port = ntohs(a.sin_port);
  return listener;
}

// Two ends of one TCP connection over 127.0.0.1, both non-blocking, made on a
// port the kernel picks: {the accepted end, the connecting end}.
inline std::pair<int, int> LoopbackPair() {
  int port = 0;
  const int listener = LoopbackListener(port);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const int near = socket(AF_INET, SOCK_STREAM, 0);
  connect(near, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int far = accept(listener, nullptr, nullptr);
  close(listener);
  for (int fd : {near, far}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return {far, near};
}
