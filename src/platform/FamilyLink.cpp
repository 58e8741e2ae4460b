/*
 * Implements the request protocol between program instances and camera servers over Unix stream
 * sockets in the window-marker folder. A request goes out as five little-endian 32-bit words
 * (magic, kind, WParam, LParam, text length) followed by the text. A sender connects and writes
 * it, and SendFamilyRequestTo then reads a 4-byte reply. A listener accepts, checks the peer's
 * user, reads the request within kReadDeadlineMs and answers through TFamilyListener::Reply, which
 * also closes the connection. All sockets are non-blocking, and every transfer goes through
 * MoveAll with poll and a deadline. Instances are found by window-<id>.lock markers whose flock
 * someone holds.
 */
#include "platform/FamilyLink.h"

#include "platform/CameraLink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/WindowMarker.h"

namespace {

constexpr std::uint32_t kMagic = 0x544D4651;  // "TMFQ"
// How long the listener waits for the rest of a request once it connected:
// the user-interface thread waits meanwhile.
constexpr int kReadDeadlineMs = 200;
// The largest marker text read: a temporary folder path.
constexpr std::size_t kMarkerTextLimit = 4096;

// Least significant byte first: 0x01020304 is stored as 04 03 02 01, and GetU32 reads it back in
// the same order.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Accepts every value from AddActiveApp to MinimizeApp inclusive.
bool KnownKind(std::uint32_t kind) {
  return kind >= static_cast<std::uint32_t>(TFamilyMessage::AddActiveApp) &&
         kind <= static_cast<std::uint32_t>(TFamilyMessage::MinimizeApp);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating null, so a path exactly as long as sun_path is
  // refused; an empty path, as FamilySocketPath gives without a folder, is refused too.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

using TClock = std::chrono::steady_clock;

int MillisecondsLeft(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  // A deadline already passed gives 0, so poll returns at once instead of taking a negative value
  // as "wait forever".
  return left > 0 ? static_cast<int>(left) : 0;
}

// Moves exactly size bytes before the deadline, polling for events and
// moving them with move(done), which answers as recv and send do.
template <typename TMove>
bool MoveAll(int fd, short events, std::size_t size, TClock::time_point deadline, TMove move) {
  std::size_t done = 0;
  while (done < size) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout (0) ends the transfer as a failure, as does an error.
    if (ready <= 0) return false;
    const ssize_t moved = move(done);
    // The socket can still find nothing to move after poll reports ready; the loop then retries
    // until the deadline.
    if (moved < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A recv of 0 means the peer closed before size bytes arrived.
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size, TClock::time_point deadline) {
  return MoveAll(fd, POLLIN, size, deadline,
                 [&](std::size_t done) { return recv(fd, data + done, size - done, MSG_DONTWAIT); });
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, TClock::time_point deadline) {
  return MoveAll(fd, POLLOUT, size, deadline,
                 [&](std::size_t done) { return send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT); });
}

// A listening socket at path, or -1. The socket's file appears at bind, a
// moment before it takes connections; another instance that finds the file
// in that moment would be refused. So it is bound under a name of its own
// and given its real name once it listens (the rename also replaces a socket
// left by a gone process of the same name).
int ListenAt(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return -1;
  const std::string bound = path + ".new";
  sockaddr_un boundAddress;
  // When path plus ".new" does not fit sun_path, the socket is bound at path itself and the rename
  // step is skipped.
  const bool renamed = FillAddress(bound, boundAddress);
  if (!renamed) boundAddress = address;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // bind fails on an existing file, so a leftover at the bind name is removed first.
  unlink(boundAddress.sun_path);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&boundAddress), sizeof(boundAddress)) != 0 || listen(fd, 8) != 0 ||
      (renamed && rename(bound.c_str(), path.c_str()) != 0)) {
    close(fd);
    // After a failed rename the ".new" file is still there, so it is removed too.
    unlink(boundAddress.sun_path);
    return -1;
  }
  return fd;
}

// The file goes first: a request that finds it is then always taken.
void StopListening(int& fd, std::string& path) {
  if (fd < 0) return;
  unlink(path.c_str());
  close(fd);
  fd = -1;
  // Clearing fd and path makes a second Close return at the first check.
  path.clear();
}

// One waiting connection on a listening socket: its request (read within a
// short deadline) and the sender's process id; the connection to reply on,
// or -1.
int AcceptRequest(int listening, TFamilyRequest& request, pid_t& sender) {
  if (listening < 0) return -1;
  // Non-blocking, so it answers -1 at once when no connection waits.
  const int fd = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return -1;
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(kReadDeadlineMs);
  std::vector<std::uint8_t> bytes(kFamilyHeaderSize);
  // Only peers of this process's user are served; SO_PEERCRED gives their pid and uid.
  bool ok = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid() &&
            ReadAll(fd, bytes.data(), bytes.size(), deadline);
  // The header is checked, its text length within kFamilyTextLimit included, before the buffer
  // grows to hold the text.
  const long textLength = ok ? DecodeFamilyHeader(bytes.data(), bytes.size()) : -1;
  if (textLength >= 0) {
    bytes.resize(kFamilyHeaderSize + static_cast<std::size_t>(textLength));
    // Both reads share the deadline set at accept, so the sender has 200 ms for the whole request.
    ok = ReadAll(fd, bytes.data() + kFamilyHeaderSize, static_cast<std::size_t>(textLength), deadline) &&
         DecodeFamilyRequest(bytes.data(), bytes.size(), request);
  } else {
    ok = false;
  }
  if (!ok) {
    close(fd);
    return -1;
  }
  sender = credentials.pid;
  return fd;
}

}  // namespace

std::vector<std::uint8_t> EncodeFamilyRequest(const TFamilyRequest& request) {
  std::vector<std::uint8_t> out;
  out.reserve(kFamilyHeaderSize + request.Text.size());
  PutU32(out, kMagic);
  PutU32(out, static_cast<std::uint32_t>(request.Kind));
  PutU32(out, request.WParam);
  PutU32(out, request.LParam);
  // The send paths refuse texts over kFamilyTextLimit before encoding, so the length fits the
  // header check on the other side.
  PutU32(out, static_cast<std::uint32_t>(request.Text.size()));
  out.insert(out.end(), request.Text.begin(), request.Text.end());
  return out;
}

long DecodeFamilyHeader(const std::uint8_t* data, std::size_t size) {
  // The magic, a known kind and enough bytes for the header are all required; the length is read
  // from the fifth word.
  if (size < kFamilyHeaderSize || GetU32(data) != kMagic || !KnownKind(GetU32(data + 4))) return -1;
  const std::uint32_t length = GetU32(data + 16);
  if (length > kFamilyTextLimit) return -1;
  return static_cast<long>(length);
}

bool DecodeFamilyRequest(const std::uint8_t* data, std::size_t size, TFamilyRequest& request) {
  const long length = DecodeFamilyHeader(data, size);
  // The size must be exactly header plus text, so trailing bytes are refused; the subtraction
  // cannot wrap because the header check ensured size is at least kFamilyHeaderSize.
  if (length < 0 || size - kFamilyHeaderSize != static_cast<std::size_t>(length)) return false;
  request.Kind = static_cast<TFamilyMessage>(GetU32(data + 4));
  request.WParam = GetU32(data + 8);
  request.LParam = GetU32(data + 12);
  request.Text.assign(reinterpret_cast<const char*>(data + kFamilyHeaderSize), static_cast<std::size_t>(length));
  return true;
}

std::string FamilySocketPath(std::uint32_t id) {
  const std::string folder = WindowMarkerFolder();
  if (folder.empty()) return {};
  // For id 1234 this gives <folder>/window-1234.sock.
  return folder + "/window-" + std::to_string(id) + ".sock";
}

// The instance id is the process id.
std::uint32_t OwnInstanceId() { return static_cast<std::uint32_t>(::getpid()); }

bool IsOwnProgramWindow(std::uint32_t id) {
  const std::string folder = WindowMarkerFolder();
  if (folder.empty()) return false;
  // O_NOFOLLOW makes the open fail when a symbolic link sits at the marker path.
  const int fd = open(WindowMarkerPath(folder, id).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The marker counts only when another open file holds the lock, so the attempt fails with
  // EWOULDBLOCK. When the attempt succeeds, nobody held it, and the close releases it again.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

std::vector<std::uint32_t> FamilyInstanceIds() {
  std::vector<std::uint32_t> ids;
  const std::string folder = WindowMarkerFolder();
  if (folder.empty()) return ids;
  std::error_code ec;
  // An error ends the scan, and the ids found so far are answered.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    constexpr std::string_view prefix = "window-", suffix = ".lock";
    // Only names of the form window-<digits>.lock with at least one digit pass.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most 10 digits keeps stoull from overflowing, and the next check drops values over 32
    // bits, such as 9999999999.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const unsigned long long id = std::stoull(digits);
    if (id > 0xFFFFFFFFull) continue;
    if (IsOwnProgramWindow(static_cast<std::uint32_t>(id))) ids.push_back(static_cast<std::uint32_t>(id));
  }
  return ids;
}

std::string FamilyTempFolder(std::uint32_t id) {
  if (!IsOwnProgramWindow(id)) return {};
  const int fd = open(WindowMarkerPath(WindowMarkerFolder(), id).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string text(kMarkerTextLimit, '\0');
  const ssize_t got = pread(fd, text.data(), text.size(), 0);
  close(fd);
  // An empty marker gives nothing, and so does a text that fills kMarkerTextLimit, since it may be
  // cut short.
  if (got <= 0 || static_cast<std::size_t>(got) >= kMarkerTextLimit) return {};
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::string CameraSocketPath(int camera) {
  const std::string folder = WindowMarkerFolder();
  if (folder.empty()) return {};
  // For camera 2 this gives <folder>/camera-2.sock.
  return folder + "/camera-" + std::to_string(camera) + ".sock";
}

std::uint32_t SendFamilyRequest(std::uint32_t id, const TFamilyRequest& request, int timeoutMs) {
  return SendFamilyRequestTo(FamilySocketPath(id), request, timeoutMs);
}

bool PostFamilyRequestTo(const std::string& path, const TFamilyRequest& request) {
  // An oversized text is refused before connecting, since the listener's header check would reject
  // it anyway.
  if (request.Text.size() > kFamilyTextLimit) return false;
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  // Non-blocking: a listener whose queue is full refuses at once instead of
  // holding the sender.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  const std::vector<std::uint8_t> bytes = EncodeFamilyRequest(request);
  // A short request fits the socket's buffer at once; the deadline only
  // guards against a listener whose queue is full.
  const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                    WriteAll(fd, bytes.data(), bytes.size(), TClock::now() + std::chrono::milliseconds(kReadDeadlineMs));
  // The socket is closed right after writing; the listener still reads the bytes already queued,
  // and no reply is awaited.
  close(fd);
  return sent;
}

bool SomeoneListensAt(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // The connection is closed at once; the listener's Accept then reads end of file and drops it.
  const bool listening = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return listening;
}

std::uint32_t SendFamilyRequestTo(const std::string& path, const TFamilyRequest& request, int timeoutMs) {
  if (request.Text.size() > kFamilyTextLimit) return 0;
  sockaddr_un address;
  if (!FillAddress(path, address)) return 0;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return 0;
  // One deadline covers both writing the request and reading the reply.
  const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
  std::uint32_t reply = 0;
  // A stale socket of a gone instance refuses the connection at once.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    const std::vector<std::uint8_t> bytes = EncodeFamilyRequest(request);
    std::uint8_t answer[4];
    // A listener that closes without replying also leaves reply at 0, so a reply of 0 cannot be
    // told apart from a failure.
    if (WriteAll(fd, bytes.data(), bytes.size(), deadline) && ReadAll(fd, answer, sizeof(answer), deadline))
      reply = GetU32(answer);
  }
  close(fd);
  return reply;
}

TFamilyListener::~TFamilyListener() { Close(); }

bool TFamilyListener::Open(std::uint32_t id) {
  // Closing first lets Open be called again to move the listener to another id.
  Close();
  const std::string path = FamilySocketPath(id);
  Fd = ListenAt(path);
  if (Fd >= 0) Path = path;
  return Fd >= 0;
}

void TFamilyListener::Close() {
  StopListening(Fd, Path);
}

int TFamilyListener::Accept(TFamilyRequest& request, pid_t& sender) { return AcceptRequest(Fd, request, sender); }

TCameraListener::~TCameraListener() { Close(); }

bool TCameraListener::Open(const std::string& path) {
  Close();
  Fd = ListenAt(path);
  if (Fd >= 0) Path = path;
  return Fd >= 0;
}

void TCameraListener::Close() { StopListening(Fd, Path); }

int TCameraListener::Accept(TFamilyRequest& request, pid_t& sender) { return AcceptRequest(Fd, request, sender); }

void TFamilyListener::Reply(int connection, std::uint32_t value) {
  if (connection < 0) return;
  std::vector<std::uint8_t> bytes;
  PutU32(bytes, value);
  // The write is bounded by kReadDeadlineMs and its result is ignored; the connection is closed in
  // either case.
  WriteAll(connection, bytes.data(), bytes.size(), TClock::now() + std::chrono::milliseconds(kReadDeadlineMs));
  close(connection);
}
