#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The sockets of live sharing: IPv4 only, every socket non-blocking, and every
// read or write preceded by a readiness test with a zero time-out, so that no
// call ever waits. -1 stands for no socket. Text addresses are dotted IPv4
// (never looked up by name); numeric addresses are in network byte order;
// ports are in host order.
//
// The process keeps one client socket (the joined board's connection to the
// serving board) and one listening socket; every other socket belongs to its
// caller. Failures come back only as results: -1 for an error or no socket,
// 0 for nothing ready, an empty text for an address that cannot be read.

// A stream call moves at most this many bytes; callers loop over more.
inline constexpr int kSockChunk = 65536;

// ---- The client socket ----
void SockClientConnect(const std::string& host, int port);
void SockClientAdopt(int socket);
std::string SockClientPeerAddress();
bool SockClientIsOpen();
// The descriptor of the client socket, for watching its readiness; -1 for none.
int SockClientSocket();
// A non-blocking connect counts as done only when the socket is writable and
// no error is pending (a refused connect also reports writable).
bool SockClientIsConnected();
void SockClientClose();
// -1 without a socket, on error or once the peer has closed its end; 0 when
// nothing is there; otherwise the bytes read. Without a buffer, 1 while data
// (or the peer's close) wait.
int SockClientRecv(std::uint8_t* buffer, int size);
// -1 without a socket; a failing send closes the client socket.
int SockClientSend(const std::uint8_t* data, int length);

// ---- The listening socket ----
// 0 when listening; SockServerIsOpen tells whether it worked.
int SockServerListen(int port);
int SockServerClose();
bool SockServerIsOpen();
// The descriptor of the listening socket, for watching its readiness; -1 for none.
int SockServerSocket();
int SockServerPort();
// A new non-blocking socket, or -1 when none is pending.
int SockServerAccept();
std::string SockLastAcceptedAddress();

// ---- Sockets of the caller ----
int SockConnect(const std::string& host, int port);
// 1 when writable with no pending error, else 0.
int SockIsWritable(int socket);
// A non-blocking connect is still under way: the socket is not yet writable
// (once it is, the connect has succeeded or failed).
bool SockConnectPending(int socket);
int SockRecv(int socket, std::uint8_t* buffer, int size);
// As SockClientSend, but the socket stays open on a failure.
int SockSend(int socket, const std::uint8_t* data, int length);
void SockClose(int socket);
void SockCloseIfOpen(int socket);
std::string SockLocalAddress(int socket);
std::string SockPeerAddress(int socket);
int SockLocalPort(int socket);

// ---- Datagrams ----
// Port -1 means the listening port (-1 when not listening).
int SockUdpOpen(int port);
int SockUdpOpenBroadcast();
int SockUdpSendTo(int socket, std::uint32_t address, int port, const std::uint8_t* data, int length);
// One datagram to every board of the LAN: to each of SockBroadcastDestinations
// for this computer's interfaces. The number of sends the system took; one
// failing (the limited broadcast has no route where no default route exists)
// keeps none of the others from going.
int SockUdpBroadcast(int socket, int port, const std::uint8_t* data, int length);
struct TSockSender {
  std::uint32_t Address = 0;  // network byte order
  int Port = 0;
};
// -1 when nothing is pending or on error; 1 when a datagram waits and no
// buffer is given (it stays queued); otherwise the datagram's size.
int SockUdpRecvFrom(int socket, std::uint8_t* buffer, int size, TSockSender* sender);
// Sets the receive buffer (unless size is -1) and answers the size granted.
int SockUdpReceiveBuffer(int socket, int size);

// ---- This computer ----
struct TLocalHost {
  std::string Name;
  std::string Address;  // dotted text; empty when no address was found
  std::uint32_t Numeric = 0;  // network byte order
  std::array<int, 4> Octets{};
};
// The host name and the first interface that is up, not loopback, with an
// IPv4 address (the host name itself resolves to a loopback address on many
// systems). 0 when an address was found.
int SockGetLocalHost(TLocalHost& out);

// One IPv4 address of an interface; addresses in network byte order.
struct TSockInterface {
  bool Up = false;
  bool Loopback = false;
  // The interface can broadcast (not a point-to-point link).
  bool CanBroadcast = false;
  std::uint32_t Address = 0;
  std::uint32_t Netmask = 0;
  // The broadcast address configured with it; 0 where none was given (a
  // plain `ip addr add a/24` sets none).
  std::uint32_t Broadcast = 0;
};
// The IPv4 addresses of this computer's interfaces; empty when they cannot
// be read.
std::vector<TSockInterface> SockInterfaces();
// Where a datagram for every board of the LAN goes: the limited broadcast
// address, which has a route only where a default route exists, then the
// directed broadcast address of each interface that is up, can broadcast and
// is not loopback (its configured one, else the subnet's highest address),
// each address once. A subnet of one or two addresses has none.
std::vector<std::uint32_t> SockBroadcastDestinations(const std::vector<TSockInterface>& interfaces);

// Dotted text of a numeric address, and back (0 for text that is no address).
std::string SockAddressText(std::uint32_t address);
std::uint32_t SockAddressOf(const std::string& text);
