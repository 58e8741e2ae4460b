#include "platform/MetafileConverter.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

using TClock = std::chrono::steady_clock;

// A request: the kind (1 byte) and the metafile's length (8 bytes), then the
// metafile. A reply: 1 when converted, else 0 (1 byte), and the text's
// length (8 bytes), then the text.
constexpr std::size_t kHead = 9;
// Metafiles larger than this are not sent.
constexpr std::uint64_t kMaxRequestBytes = std::uint64_t{64} << 20;
// The helper answers within a conversion's time limit; past it and this
// margin it is taken to be stuck.
constexpr std::chrono::milliseconds kAnswerMargin{2000};

bool SendAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly size bytes; false at the end of the stream, on an error, or
// past the deadline (none when the deadline is the clock's largest).
bool ReceiveAll(int fd, void* data, std::size_t size, TClock::time_point deadline) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    if (deadline != TClock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      const int ready = poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
    }
    const ssize_t n = recv(fd, bytes, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendFramed(int fd, std::uint8_t tag, std::span<const std::uint8_t> body) {
  std::uint8_t head[kHead];
  head[0] = tag;
  PutLe64(head + 1, body.size());
  return SendAll(fd, head, kHead) && SendAll(fd, body.data(), body.size());
}

// The helper: converts requests until the board closes its end.
[[noreturn]] void ServeConversions(int fd) {
  signal(SIGPIPE, SIG_IGN);
  for (;;) {
    std::uint8_t head[kHead];
    if (!ReceiveAll(fd, head, kHead, TClock::time_point::max())) _exit(0);
    const std::uint64_t size = GetLe64(head + 1);
    if (size > kMaxRequestBytes) _exit(1);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!ReceiveAll(fd, bytes.data(), bytes.size(), TClock::time_point::max())) _exit(0);
    const auto kind = static_cast<TMetafileKind>(head[0]);
    const bool known = kind == TMetafileKind::Windows || kind == TMetafileKind::Enhanced;
    const std::optional<std::string> svg = known ? MetafileToSvg(bytes, kind) : std::nullopt;
    const std::string_view text = svg ? std::string_view(*svg) : std::string_view();
    if (!SendFramed(fd, svg ? 1 : 0,
                    std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
      _exit(0);
  }
}

}  // namespace

TMetafileConverter::TMetafileConverter() { Start(); }

TMetafileConverter::~TMetafileConverter() { Stop(); }

bool TMetafileConverter::Start() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (child == 0) {
    close(ends[0]);
    ServeConversions(ends[1]);
  }
  close(ends[1]);
  socket_ = ends[0];
  helper_ = child;
  return true;
}

void TMetafileConverter::Stop() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (helper_ <= 0) return;
  // Closing its end ends a waiting helper; one that is stuck is killed.
  kill(helper_, SIGKILL);
  while (waitpid(helper_, nullptr, 0) < 0 && errno == EINTR) {
  }
  helper_ = -1;
}

std::optional<std::string> TMetafileConverter::Ask(std::span<const std::uint8_t> bytes, TMetafileKind kind) {
  if (!SendFramed(socket_, static_cast<std::uint8_t>(kind), bytes)) return std::nullopt;
  const auto deadline = TClock::now() + std::chrono::milliseconds(kConversionMilliseconds) + kAnswerMargin;
  std::uint8_t head[kHead];
  if (!ReceiveAll(socket_, head, kHead, deadline)) return std::nullopt;
  const std::uint64_t size = GetLe64(head + 1);
  if (size > kMaxSvgBytes) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!ReceiveAll(socket_, text.data(), text.size(), deadline)) return std::nullopt;
  if (head[0] != 1) return std::string();
  return text;
}

std::optional<std::string> TMetafileConverter::ToSvg(std::span<const std::uint8_t> bytes, TMetafileKind kind) {
  if (kind == TMetafileKind::None || bytes.empty() || bytes.size() > kMaxRequestBytes) return std::nullopt;
  if (helper_ < 0 && !Start()) return std::nullopt;
  std::optional<std::string> answer = Ask(bytes, kind);
  if (!answer) {
    // A helper that had ended (killed from outside) is replaced and asked
    // again; one that is stuck is ended, and a new one serves the next
    // request.
    const bool ended = waitpid(helper_, nullptr, WNOHANG) == helper_;
    if (ended) helper_ = -1;
    Stop();
    if (!ended || !Start()) return std::nullopt;
    answer = Ask(bytes, kind);
    if (!answer) {
      Stop();
      return std::nullopt;
    }
  }
  if (answer->empty()) return std::nullopt;
  return answer;
}
