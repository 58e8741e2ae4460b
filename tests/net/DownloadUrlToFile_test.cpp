/*
 * Checks how DownloadUrlToFile fetches a link into a file, against a stub HTTP server whose Site
 * function answers a fixed set of paths. Successful fetches must leave exactly the target file
 * holding the exact body bytes, including after a redirect and when no length is announced.
 * Failing fetches must leave no new file and must leave an existing file unchanged. Further checks
 * cover the request headers, cookie handling, ignoring the proxy variable, and what happens when
 * the curl plug-in is missing.
 */
#include "net/DownloadUrlToFile.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>

#include "platform/PluginLibrary.h"
#include "support/RecordingDesktop.h"
#include "support/StubHttpServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Reads the file as raw bytes, so the embedded NUL and 0xFF of the test body survive the
// comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lists the entries of the folder, so a test can prove that no temporary or partial file was left
// beside the target.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Holds the connection open without a word until the client gives up (or
// the server stops).
void Stall(TStubHttpServer& server, int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {server.StopHandle(), POLLIN, 0}};
  // Retries only when a signal interrupts the poll. It returns once the client's socket turns
  // readable (it sent more or closed) or the server's stop handle fires, and it sends nothing
  // meanwhile.
  while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
}

// What the stub answers at each path of the tests.
void Site(TStubHttpServer& server, int fd, const std::string& path) {
  // The 14 bytes are "picture", a NUL, "bytes" and 0xFF. The size is passed explicitly because the
  // string constructor would otherwise stop at the NUL, and the download must keep every byte.
  const std::string body("picture\0bytes\xFF", 14);
  if (path == "/body") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(200, body));
  } else if (path == "/unannounced") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(200, body, "", false));
  } else if (path == "/moved") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(302, "", "Location: /body\r\n"));
  } else if (path == "/give-cookie") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(302, "", "Set-Cookie: lesson=7; Path=/\r\nLocation: /body\r\n"));
  } else if (path == "/loop") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(302, "", "Location: /loop\r\n"));
  } else if (path == "/to-file") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(302, "", "Location: file:///etc/hostname\r\n"));
  } else if (path == "/not-modified") {
    TStubHttpServer::Send(fd, "HTTP/1.1 304 Stub\r\nConnection: close\r\n\r\n");
  } else if (path == "/big") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(200, std::string(5000, 'x')));
  } else if (path == "/big-unannounced") {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(200, std::string(5000, 'x'), "", false));
  } else if (path == "/stall") {
    Stall(server, fd);
  } else if (path == "/stall-in-body") {
    // The head announces 100 bytes but only 4 follow, so the client sits inside the body until its
    // timeout.
    TStubHttpServer::Send(fd, "HTTP/1.1 200 Stub\r\nContent-Length: 100\r\n\r\nhalf");
    Stall(server, fd);
  } else {
    TStubHttpServer::Send(fd, TStubHttpServer::Answer(404, "no such page"));
  }
}

// A 1000-byte cap lets the 14-byte body through, while both 5000-byte answers must exceed it,
// whether or not their length is announced.
TDownloadLimits TestLimits() {
  TDownloadLimits limits;
  limits.MaxBytes = 1000;
  return limits;
}

TEST(DownloadUrlToFile, TheBodyArrivesWholeAlsoAfterARedirect) {
  TStubHttpServer server(Site);
  TTempDir dir;
  for (const char* path : {"/body", "/moved", "/unannounced"}) {
    const std::string target = dir.File("picture.png");
    ASSERT_TRUE(DownloadUrlToFile(server.Url(path), target, TestLimits())) << path;
    EXPECT_EQ(ReadFile(target), std::string("picture\0bytes\xFF", 14)) << path;
    EXPECT_EQ(FolderNames(dir.Path), std::vector<std::string>{"picture.png"}) << path;
  }
  // The limit is the body's size: a body of exactly that size is kept.
  TDownloadLimits exact = TestLimits();
  exact.MaxBytes = 14;
  // With MaxBytes 14 and the 14-byte unannounced body, the size equals the cap. This shows the
  // limit rejects only sizes strictly greater than it.
  EXPECT_TRUE(DownloadUrlToFile(server.Url("/unannounced"), dir.File("exact"), exact));
}

// The request asks for pages first, takes the cookies the server gives back
// to it, and goes straight to the server whatever proxy the environment names.
TEST(DownloadUrlToFile, AcceptsPagesKeepsCookiesAndUsesNoProxy) {
  TStubHttpServer server(Site);
  TTempDir dir;
  // The value is copied before setenv changes the environment, because the pointer from getenv may
  // not survive that change.
  const char* saved = std::getenv("http_proxy");
  const std::string savedProxy = saved ? saved : "";
  // Nothing listens on port 9 of loopback: a proxy there would fail the
  // transfer.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  const bool done = DownloadUrlToFile(server.Url("/give-cookie"), dir.File("page.html"), TestLimits());
  // The variable is restored before any assertion, so a failing ASSERT cannot leak the dead proxy
  // into later tests in the process.
  if (saved)
    setenv("http_proxy", savedProxy.c_str(), 1);
  else
    unsetenv("http_proxy");
  ASSERT_TRUE(done);
  const std::vector<std::string> heads = server.Heads();
  // There are two requests: /give-cookie, then the /body it redirects to. The first carries no
  // cookie and the second returns the one the first answer set.
  ASSERT_EQ(heads.size(), 2u);
  for (const std::string& head : heads) EXPECT_NE(head.find("\r\nAccept: text/html, */*\r\n"), std::string::npos) << head;
  EXPECT_EQ(heads[0].find("Cookie:"), std::string::npos) << heads[0];
  EXPECT_NE(heads[1].find("\r\nCookie: lesson=7\r\n"), std::string::npos) << heads[1];
}

TEST(DownloadUrlToFile, AFailureLeavesNoNewFileAndTheOldOneAsItWas) {
  TStubHttpServer server(Site);
  TTempDir dir;
  TDownloadLimits quick = TestLimits();
  quick.TotalTimeout = 300ms;
  struct TCase {
    std::string url;
    TDownloadLimits limits;
  };
  // Every case must fail: a 404, oversized bodies with and without a length, a redirect loop, a
  // redirect to a file URL, a 304 with no body, two stalls cut by the 300 ms total timeout, and
  // the non-HTTP or malformed links.
  const TCase cases[] = {
      {server.Url("/missing"), TestLimits()},
      {server.Url("/big"), TestLimits()},
      {server.Url("/big-unannounced"), TestLimits()},
      {server.Url("/loop"), TestLimits()},
      {server.Url("/to-file"), TestLimits()},
      {server.Url("/not-modified"), TestLimits()},
      {server.Url("/stall"), quick},
      {server.Url("/stall-in-body"), quick},
      {"file:///etc/hostname", TestLimits()},
      {"ftp://127.0.0.1:" + std::to_string(server.Port) + "/body", TestLimits()},
      {"no link at all", TestLimits()},
  };
  for (const TCase& c : cases) {
    const std::string fresh = dir.File("fresh.png");
    EXPECT_FALSE(DownloadUrlToFile(c.url, fresh, c.limits)) << c.url;
    // The folder must stay empty, meaning no partial download and no temporary file is left
    // behind.
    EXPECT_TRUE(FolderNames(dir.Path).empty()) << c.url;

    const std::string kept = dir.File("kept.png");
    // An existing target holds "old" before the fetch, to prove a failed fetch never replaces or
    // truncates it.
    std::ofstream(kept) << "old";
    EXPECT_FALSE(DownloadUrlToFile(c.url, kept, c.limits)) << c.url;
    EXPECT_EQ(ReadFile(kept), "old") << c.url;
    EXPECT_EQ(FolderNames(dir.Path), std::vector<std::string>{"kept.png"}) << c.url;
    std::filesystem::remove(kept);
  }
}

// libcurl is a plug-in opened at the first fetch; without it a link does not
// arrive, nothing is left behind, and the user is told once what is missing.
TEST(DownloadUrlToFile, WithoutTheWebPluginNothingArrivesAndTheUserIsToldOnce) {
  TStubHttpServer server(Site);
  TTempDir dir, empty;
  TRecordingDesktop desktop;
  // The plug-in folder points at an empty folder, so the library cannot be found. The previous
  // folder is kept and restored before the expectations run.
  const std::string previous = SetPluginFolder(empty.Path);
  const bool first = DownloadUrlToFile(server.Url("/body"), dir.File("a.png"), TestLimits());
  const bool second = DownloadUrlToFile(server.Url("/body"), dir.File("b.png"), TestLimits());
  SetPluginFolder(previous);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(FolderNames(dir.Path).empty());
  // Two failed fetches must produce exactly one message box naming the missing library.
  EXPECT_EQ(std::count_if(desktop.boxes().begin(), desktop.boxes().end(),
                          [](const TRecordedBox& box) { return box.text.find("libtarmola-curl.so") != std::string::npos; }),
            1);
  // With the plug-in back the same link arrives.
  EXPECT_TRUE(DownloadUrlToFile(server.Url("/body"), dir.File("a.png"), TestLimits()));
}

}  // namespace
