/*
 * Wraps IPv4 POSIX sockets so that no call blocks: every socket is made non-blocking, and each
 * read, write or accept first asks Ready for a zero-time-out poll, so a socket that is not ready
 * gives 0 or -1 at once. One process-wide TSockState holds the client socket, the listening
 * socket, its port and the last accepted peer; the SockClient and SockServer calls act only on
 * that state, while the other calls act on a descriptor the caller passes and owns. Datagram
 * sockets and the interface list built from getifaddrs serve LAN broadcasts to every board.
 */
#include "net/Sock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The sockets the process holds itself; -1 means none, and ServerPort keeps the last port asked of
// SockServerListen even when listening failed.
struct TSockState {
  int Client = -1;
  int Server = -1;
  int ServerPort = -1;
  std::string LastAccepted;
};

// A function-local static, built on the first call and shared by every function below.
TSockState& State() {
  static TSockState state;
  return state;
}

// Keeps the descriptor's other flags; false when either fcntl call fails.
bool MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// The readiness of one socket with a zero time-out: 1 ready, 0 not, -1 error.
int Ready(int fd, short events) {
  // A time-out of 0 makes poll answer at once instead of waiting.
  pollfd p{fd, events, 0};
  const int n = poll(&p, 1, 0);
  if (n < 0) return -1;
  if (n == 0) return 0;
  if (p.revents & POLLNVAL) return -1;
  // An error or hang-up also counts as ready, so that the recv or send that follows reports the
  // failure or the close instead of the socket looking idle forever.
  return (p.revents & (events | POLLERR | POLLHUP)) ? 1 : 0;
}

// The address is taken as already in network order; only the port is converted, and callers check
// its range before the cast to 16 bits.
sockaddr_in AddressOf(std::uint32_t address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = address;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

std::string TextOf(const sockaddr_in& a) {
  char text[INET_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET, &a.sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

// Without readiness this gives 0 (nothing yet) or -1 (poll error); with no buffer it gives 1, a
// test that reads nothing. The size is clamped to 0..kSockChunk, so a size of 100000 reads at most
// 65536 bytes.
int Receive(int fd, std::uint8_t* buffer, int size) {
  if (fd < 0) return -1;
  const int ready = Ready(fd, POLLIN);
  if (ready <= 0 || !buffer) return ready;
  const int n = static_cast<int>(recv(fd, buffer, static_cast<std::size_t>(std::clamp(size, 0, kSockChunk)), 0));
  // These errors mean only that nothing can be read right now, not that the socket failed.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  // A readable socket that yields nothing has been closed by its peer: a
  // board whose peer was killed notices at once instead of after the idle
  // limit.
  if (n == 0 && size > 0) return -1;
  return n;
}

// MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE and ending
// the process.
int Send(int fd, const std::uint8_t* data, int length) {
  if (fd < 0) return -1;
  const int ready = Ready(fd, POLLOUT);
  if (ready <= 0 || !data) return ready;
  const int n =
      static_cast<int>(send(fd, data, static_cast<std::size_t>(std::clamp(length, 0, kSockChunk)), MSG_NOSIGNAL));
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
  return n;
}

}  // namespace

// The port plays no part in the text, so 0 is passed.
std::string SockAddressText(std::uint32_t address) { return TextOf(AddressOf(address, 0)); }

std::uint32_t SockAddressOf(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1 ? a.s_addr : 0;
}

// The returned socket's connect may still be under way; SockConnectPending and SockIsWritable tell
// when it has ended and whether it worked.
int SockConnect(const std::string& host, int port) {
  const std::uint32_t address = SockAddressOf(host);
  if (address == 0 || port <= 0 || port > 65535) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (!MakeNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  const sockaddr_in a = AddressOf(address, port);
  // EINPROGRESS is the normal answer of a non-blocking connect that has started but not finished.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// A poll error also yields false here, so the caller moves on to SockIsWritable, which then
// answers 0.
bool SockConnectPending(int socket) { return socket >= 0 && Ready(socket, POLLOUT) == 0; }

int SockIsWritable(int socket) {
  if (socket < 0 || Ready(socket, POLLOUT) != 1) return 0;
  int error = 0;
  socklen_t length = sizeof error;
  // A pending SO_ERROR, such as a refused connect, means the writable state reports a failure, not
  // a connection.
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return 0;
  // Reading the error clears it; a connect that failed earlier stays without
  // a peer.
  sockaddr_in peer{};
  socklen_t peerLength = sizeof peer;
  return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 ? 1 : 0;
}

int SockRecv(int socket, std::uint8_t* buffer, int size) { return Receive(socket, buffer, size); }

int SockSend(int socket, const std::uint8_t* data, int length) { return Send(socket, data, length); }

void SockClose(int socket) {
  if (socket >= 0) close(socket);
}

// The same as SockClose: a negative descriptor is ignored.
void SockCloseIfOpen(int socket) { SockClose(socket); }

std::string SockLocalAddress(int socket) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0) return {};
  return TextOf(a);
}

// The port in host order, or -1 without a socket or when it cannot be read.
int SockLocalPort(int socket) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0) return -1;
  return ntohs(a.sin_port);
}

std::string SockPeerAddress(int socket) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0) return {};
  return TextOf(a);
}

// ---- The client socket ----

void SockClientConnect(const std::string& host, int port) { State().Client = SockConnect(host, port); }

// The client slot takes the given descriptor as it is; whatever it held before is not closed here.
void SockClientAdopt(int socket) { State().Client = socket; }

std::string SockClientPeerAddress() { return SockPeerAddress(State().Client); }

bool SockClientIsOpen() { return State().Client != -1; }

int SockClientSocket() { return State().Client; }

// Connected means writable, no pending error, and a peer that getpeername can name.
bool SockClientIsConnected() { return SockIsWritable(State().Client) == 1; }

// Resetting to -1 makes SockClientIsOpen false and turns later client calls into no-ops returning
// -1.
void SockClientClose() {
  SockClose(State().Client);
  State().Client = -1;
}

int SockClientRecv(std::uint8_t* buffer, int size) { return Receive(State().Client, buffer, size); }

// A negative result means either no client socket or a failed send; both leave the slot at -1.
int SockClientSend(const std::uint8_t* data, int length) {
  const int n = Send(State().Client, data, length);
  if (n < 0) SockClientClose();
  return n;
}

// ---- The listening socket ----

int SockServerListen(int port) {
  // The port is recorded before anything can fail, so SockServerPort answers it even after a
  // failed listen.
  TSockState& s = State();
  s.ServerPort = port;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  s.Server = fd;
  // A restarted board finds its port again at once instead of drifting to the
  // next share port while the old connections time out.
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in a = AddressOf(htonl(INADDR_ANY), port);
  // Checked in order: non-blocking mode, port 1..65535, bind to every local address, then listen
  // with a backlog of 256; any failure clears Server again.
  if (!MakeNonBlocking(fd) || port <= 0 || port > 65535 ||
      bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 256) != 0) {
    s.Server = -1;
    return close(fd);
  }
  return 0;
}

int SockServerClose() {
  TSockState& s = State();
  if (s.Server < 0) return -1;
  const int result = close(s.Server);
  s.Server = -1;
  return result;
}

bool SockServerIsOpen() { return State().Server != -1; }

int SockServerSocket() { return State().Server; }

int SockServerPort() { return State().ServerPort; }

int SockServerAccept() {
  TSockState& s = State();
  // -1 both when no listening socket exists and when no connection is waiting.
  if (s.Server < 0 || Ready(s.Server, POLLIN) != 1) return -1;
  sockaddr_in a{};
  socklen_t length = sizeof a;
  // accept4 makes the new socket non-blocking and close-on-exec in the same call.
  const int fd = accept4(s.Server, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return -1;
  // Only a successful accept replaces the last accepted address.
  s.LastAccepted = TextOf(a);
  return fd;
}

std::string SockLastAcceptedAddress() { return State().LastAccepted; }

// ---- Datagrams ----

int SockUdpOpen(int port) {
  // Port -1 takes the listening port, and only while a listening socket is open.
  if (port == -1) {
    if (State().Server < 0 || State().ServerPort < 0) return -1;
    port = State().ServerPort;
  }
  // Port 0 is allowed and lets the system choose a free port.
  if (port < 0 || port > 65535) return -1;
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in a = AddressOf(htonl(INADDR_ANY), port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || !MakeNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

int SockUdpOpenBroadcast() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // SO_BROADCAST is what lets sends to broadcast addresses succeed; the socket is left unbound, so
  // the system picks its port on the first send.
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 || !MakeNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

int SockUdpSendTo(int socket, std::uint32_t address, int port, const std::uint8_t* data, int length) {
  // No socket gives 0 (nothing sent); a bad port or length gives -1; otherwise the byte count or
  // error of sendto.
  if (socket < 0) return 0;
  if (port <= 0 || port > 65535 || length < 0) return -1;
  const sockaddr_in a = AddressOf(address, port);
  return static_cast<int>(sendto(socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&a), sizeof a));
}

// A destination counts only when the whole datagram was taken in one send.
int SockUdpBroadcast(int socket, int port, const std::uint8_t* data, int length) {
  int taken = 0;
  for (const std::uint32_t address : SockBroadcastDestinations(SockInterfaces()))
    if (SockUdpSendTo(socket, address, port, data, length) == length) ++taken;
  return taken;
}

int SockUdpRecvFrom(int socket, std::uint8_t* buffer, int size, TSockSender* sender) {
  // -1 also means simply that no datagram is waiting; with no buffer, 1 leaves the waiting
  // datagram queued.
  if (socket < 0 || Ready(socket, POLLIN) != 1) return -1;
  if (!buffer) return 1;
  sockaddr_in a{};
  socklen_t length = sizeof a;
  const int n = static_cast<int>(recvfrom(socket, buffer, static_cast<std::size_t>(std::max(size, 0)), MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&a), &length));
  if (n < 0) return -1;
  if (sender) {
    sender->Address = a.sin_addr.s_addr;
    sender->Port = ntohs(a.sin_port);
  }
  // MSG_TRUNC answers the datagram's real size, so that one longer than the
  // buffer is not taken for one that fitted.
  return n;
}

// The granted size may differ from the requested one; Linux, for one, reports double the value
// that was set.
int SockUdpReceiveBuffer(int socket, int size) {
  if (socket < 0) return -1;
  if (size != -1 && setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) return -1;
  int granted = 0;
  socklen_t length = sizeof granted;
  if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0) return -1;
  return granted;
}

// ---- This computer ----

std::vector<TSockInterface> SockInterfaces() {
  std::vector<TSockInterface> interfaces;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return interfaces;
  // 0 for a missing address or one that is not IPv4.
  const auto numeric = [](const sockaddr* a) -> std::uint32_t {
    if (!a || a->sa_family != AF_INET) return 0;
    sockaddr_in in{};
    std::memcpy(&in, a, sizeof in);
    return in.sin_addr.s_addr;
  };
  // Each IPv4 address gives one entry, so an interface with several addresses appears several
  // times.
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    TSockInterface entry;
    entry.Up = (i->ifa_flags & IFF_UP) != 0;
    entry.Loopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
    entry.CanBroadcast = (i->ifa_flags & IFF_BROADCAST) != 0;
    entry.Address = numeric(i->ifa_addr);
    entry.Netmask = numeric(i->ifa_netmask);
    // The union holds the peer's address on a point-to-point link.
    if (entry.CanBroadcast) entry.Broadcast = numeric(i->ifa_broadaddr);
    interfaces.push_back(entry);
  }
  freeifaddrs(list);
  return interfaces;
}

std::vector<std::uint32_t> SockBroadcastDestinations(const std::vector<TSockInterface>& interfaces) {
  // The limited broadcast address always comes first, whatever the interfaces.
  std::vector<std::uint32_t> destinations{htonl(INADDR_BROADCAST)};
  for (const TSockInterface& i : interfaces) {
    if (!i.Up || i.Loopback || !i.CanBroadcast) continue;
    const std::uint32_t hosts = ~ntohl(i.Netmask);
    std::uint32_t directed = i.Broadcast;
    if (directed == 0 || directed == htonl(INADDR_BROADCAST)) {
      // Fewer than three host values means a /31 or /32, where no broadcast address exists.
      if (hosts < 3) continue;
      directed = htonl((ntohl(i.Address) & ~hosts) | hosts);
    }
    // Each address is added once, even when several interfaces share a subnet.
    if (std::find(destinations.begin(), destinations.end(), directed) == destinations.end())
      destinations.push_back(directed);
  }
  return destinations;
}

int SockGetLocalHost(TLocalHost& out) {
  out = TLocalHost{};
  char name[256] = {};
  // Passing one byte less keeps a terminating zero even when the name is truncated.
  if (gethostname(name, sizeof name - 1) != 0) return -1;
  out.Name = name;
  // The first match in getifaddrs order wins.
  for (const TSockInterface& i : SockInterfaces()) {
    if (!i.Up || i.Loopback) continue;
    out.Numeric = i.Address;
    out.Address = SockAddressText(i.Address);
    const std::uint32_t host = ntohl(out.Numeric);
    out.Octets = {static_cast<int>(host >> 24), static_cast<int>((host >> 16) & 255),
                  static_cast<int>((host >> 8) & 255), static_cast<int>(host & 255)};
    return 0;
  }
  // No usable interface: -1, though Name has already been filled in.
  return -1;
}
