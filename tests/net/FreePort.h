#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A TCP and UDP port that nothing on this machine holds at the moment of the
// call: the kernel's choice for a socket bound to port 0, released again.
// Tests running in parallel each get their own.
inline int FreePort() {
  // The port must be free for both kinds, as a share port is bound for both.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof a;
    if (bind(tcp, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(tcp, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      close(tcp);
      continue;
    }
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    const bool both = bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(udp);
    close(tcp);
    if (both) return ntohs(a.sin_port);
  }
  return -1;
}
