// A camera server and its client instances as real processes: the server
// runs the synthetic camera; each client process answers the server as an
// instance does and reports the size of every frame it was told of.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/camera/CameraProtocol.h"
#include "media/camera/CameraServerLoop.h"
#include "platform/CameraLink.h"
#include "platform/SharedFrame.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

struct TFrameSize {
  int Width, Height;
};

// A client process and what it reported so far.
struct TClientProcess {
  pid_t Pid = -1;
  int Pipe = -1;
  bool Listening = false;
  std::vector<TFrameSize> Frames;
  std::string Pending;

  // Takes in what the process wrote since.
  void Read() {
    char buffer[4096];
    for (ssize_t got; (got = read(Pipe, buffer, sizeof(buffer))) > 0;) Pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = Pending.find('\n')) != std::string::npos; Pending.erase(0, end + 1)) {
      const std::string line = Pending.substr(0, end);
      if (line == "L") {
        Listening = true;
        continue;
      }
      int w = 0, h = 0;
      if (std::sscanf(line.c_str(), "%d %d", &w, &h) == 2) Frames.push_back({w, h});
    }
  }
  bool LastIs(int w, int h) {
    Read();
    return !Frames.empty() && Frames.back().Width == w && Frames.back().Height == h;
  }
  std::size_t Count() {
    Read();
    return Frames.size();
  }
  void Kill() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    Pid = -1;
    if (Pipe >= 0) close(Pipe);
    Pipe = -1;
  }
  ~TClientProcess() { Kill(); }
};

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) _exit(3);
}

// The client's life in its own process: listen, optionally register and ask
// for a size, then answer every frame message and report the frame's size.
[[noreturn]] void RunClient(int out, bool shown, int width, int height, bool registerItself) {
  TFamilyListener listener;
  if (!listener.Open(static_cast<std::uint32_t>(getpid()))) _exit(2);
  WriteLine(out, "L");
  if (registerItself) {
    PostFamilyRequestTo(CameraSocketPath(0), EncodeClientMessage({TCameraClientMessage::TKind::Register, shown, 0, 0}));
    PostFamilyRequestTo(CameraSocketPath(0),
                        EncodeClientMessage({TCameraClientMessage::TKind::Size, shown, width, height}));
  }
  TSharedFrame view;
  for (;;) {
    pollfd p{listener.Handle(), POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    TFamilyRequest request;
    pid_t sender = 0;
    const int connection = listener.Accept(request, sender);
    if (connection < 0) continue;
    TCameraServerMessage message;
    if (DecodeServerMessage(request, message) && message.Code == TCameraCode::FrameReady) {
      int w = 0, h = 0;
      if (view.IsOpen() || view.Open(SharedFrameName(message.Camera))) CheckedFrameSize(view.Bytes(), view.Size(), w, h);
      WriteLine(out, std::to_string(w) + " " + std::to_string(h));
    }
    TFamilyListener::Reply(connection, static_cast<std::uint32_t>(TCameraCode::FrameReady));
  }
}

void Spawn(TClientProcess& client, bool shown, int width, int height, bool registerItself) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    RunClient(fds[1], shown, width, height, registerItself);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  client.Pid = pid;
  client.Pipe = fds[0];
  ASSERT_TRUE(WaitUntil([&] {
    client.Read();
    return client.Listening;
  }));
}

class CameraProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) saved = old;
    setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
  }
  void TearDown() override {
    if (server > 0) {
      kill(server, SIGKILL);
      waitpid(server, nullptr, 0);
    }
    if (saved.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
  void StartServer(const std::string& fields) {
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) _exit(RunCameraServer(fields));
  }
  bool ServerEnded(int& code) {
    int status = 0;
    if (waitpid(server, &status, WNOHANG) != server) return false;
    server = -1;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  TTempDir runtime;
  std::string saved;
  pid_t server = -1;
};

TEST_F(CameraProcesses, OneServerServesEveryShownInstanceAndEndsWithTheLast) {
  TClientProcess a, b, hidden;
  Spawn(a, true, 320, 240, false);
  StartServer(std::to_string(a.Pid) + ",0,320,240,10");
  ASSERT_TRUE(WaitUntil([&] { return a.LastIs(320, 240); }));

  // A second instance asks for more: the capture follows the larger request.
  Spawn(b, true, 640, 480, true);
  ASSERT_TRUE(WaitUntil([&] { return a.LastIs(640, 480) && b.LastIs(640, 480); }));
  // Every frame reaches both: their counts grow in step.
  const std::size_t a0 = a.Count(), b0 = b.Count();
  ASSERT_TRUE(WaitUntil([&] { return b.Count() >= b0 + 10; }));
  const long long da = static_cast<long long>(a.Count() - a0), db = static_cast<long long>(b.Count() - b0);
  EXPECT_LE(std::llabs(da - db), 1) << da << " against " << db;

  // A hidden instance's registration is ignored: no frames, and its size
  // does not count.
  Spawn(hidden, false, 1280, 720, true);
  const std::size_t a1 = a.Count();
  ASSERT_TRUE(WaitUntil([&] { return a.Count() >= a1 + 10; }));
  EXPECT_EQ(hidden.Count(), 0u);
  EXPECT_TRUE(a.LastIs(640, 480));

  // A killed instance is dropped; the survivor's size decides again.
  b.Kill();
  ASSERT_TRUE(WaitUntil([&] { return a.LastIs(320, 240); }));

  // The last one killed: the server ends by itself.
  a.Kill();
  int code = -1;
  ASSERT_TRUE(WaitUntil([&] { return ServerEnded(code); }));
  EXPECT_EQ(code, 0);
}

TEST_F(CameraProcesses, MalformedSwitchEndsTheServerAtOnce) {
  StartServer("1,2,3");
  int code = -1;
  ASSERT_TRUE(WaitUntil([&] { return ServerEnded(code); }));
  EXPECT_EQ(code, 1);
}

}  // namespace
