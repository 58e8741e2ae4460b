/*
 * Serves loopback HTTP from one thread: Serve accepts one connection at a time, reads its head,
 * records the target and head under the mutex, runs the handler and closes the connection. The
 * destructor closes the stop pipe's write end, which makes its read end readable; Serve and
 * ReadHead poll that read end beside their socket.
 */
#include "support/StubHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

TStubHttpServer::TStubHttpServer(THandler handler) : handler_(std::move(handler)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the kernel choose, and getsockname reads the chosen port
  // back. The chain stops at the first call that fails, so errno is that call's.
  const bool ready = listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(listen_, 8) == 0 &&
                     ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                     ::pipe2(stop_, O_CLOEXEC) == 0;
  if (!ready) {
    ADD_FAILURE() << "the stub server could not listen: " << errno;
    return;
  }
  Port = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

TStubHttpServer::~TStubHttpServer() {
  // Closing the write end wakes the thread; the read end is closed only after the join, so the
  // thread never polls a closed descriptor.
  if (stop_[1] >= 0) ::close(stop_[1]);
  if (thread_.joinable()) thread_.join();
  if (stop_[0] >= 0) ::close(stop_[0]);
  if (listen_ >= 0) ::close(listen_);
}

std::string TStubHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port) + path;
}

std::vector<std::string> TStubHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> TStubHttpServer::Heads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

bool TStubHttpServer::Send(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a vanished peer into an error rather than SIGPIPE; an interrupted call is
    // retried and a short send goes on with the rest.
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string TStubHttpServer::Answer(int status, const std::string& body, const std::string& headers, bool announce) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " Stub\r\nConnection: close\r\n" + headers;
  if (announce) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + body;
}

std::string TStubHttpServer::ReadHead(int fd) {
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    if (fds[1].revents) return {};
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    head.append(buffer, static_cast<std::size_t>(n));
  }
  return head;
}

void TStubHttpServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const std::string head = ReadHead(fd);
    // "GET /path HTTP/1.1": the target is the second word.
    const std::size_t start = head.find(' ');
    // For "GET /a.png?x=1 HTTP/1.1" start is 3 and end is 14, giving the 10 characters from 4. A
    // head without two spaces, such as an empty one, is neither recorded nor handled.
    const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    if (end != std::string::npos) {
      const std::string path = head.substr(start + 1, end - start - 1);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(path);
        heads_.push_back(head);
      }
      // Called outside the lock, so the handler may call Requests() or Heads(); it must not close
      // fd, which is closed below.
      handler_(*this, fd, path);
    }
    ::close(fd);
  }
}
