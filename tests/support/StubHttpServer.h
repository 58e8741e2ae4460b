#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server on 127.0.0.1 (a free port) for tests that fetch: one
// connection at a time, each request handed to the test's handler, which
// writes the whole answer to the connection. It stops, and any handler
// waiting on StopHandle() wakes, when the object goes.
class TStubHttpServer {
 public:
  // fd is the connection, path the request's target ("/a.png?x=1").
  using THandler = std::function<void(TStubHttpServer& server, int fd, const std::string& path)>;

  explicit TStubHttpServer(THandler handler);
  ~TStubHttpServer();
  TStubHttpServer(const TStubHttpServer&) = delete;
  TStubHttpServer& operator=(const TStubHttpServer&) = delete;

  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  // Readable once the server is stopping: a handler that stalls polls it.
  int StopHandle() const { return stop_[0]; }
  // The targets requested so far, in order.
  std::vector<std::string> Requests();
  // The heads of those requests, request line and header lines.
  std::vector<std::string> Heads();

  // Writes all of text to fd (no signal when the peer has gone); false when
  // the peer went first.
  static bool Send(int fd, const std::string& text);
  // A whole answer: status line, Content-Length (unless announce is false,
  // when the body ends with the connection) and the body.
  static std::string Answer(int status, const std::string& body, const std::string& headers = "",
                            bool announce = true);

  int Port = 0;

 private:
  void Serve();
  // The request's head, up to its blank line; empty when the peer went or
  // the server is stopping.
  std::string ReadHead(int fd);

  THandler handler_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
  std::thread thread_;
};
