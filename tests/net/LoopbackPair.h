#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

// Two ends of one TCP connection over 127.0.0.1, both non-blocking, made on a
// port the kernel picks: {the accepted end, the connecting end}.
inline std::pair<int, int> LoopbackPair() {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  const int near = socket(AF_INET, SOCK_STREAM, 0);
  connect(near, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const int far = accept(listener, nullptr, nullptr);
  close(listener);
  for (int fd : {near, far}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return {far, near};
}
