/*
 * Checks the family requests that instances exchange and the listener that takes them. A request
 * encodes to bytes and decodes back whole, and malformed byte strings are refused. A camera
 * listener's socket file must exist only while it takes connections. The listener test forks a
 * child that opens, serves once and closes a listener each round, and one pipe byte per round
 * keeps the parent in step with the child.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CameraLink.h"
#include "platform/FamilyLink.h"
#include "support/TempDir.h"

namespace {

TEST(FamilyRequest, LongTextsTravelWhole) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::DropObjToWindow;
  // All 32 bits are set, so a narrower field would show as a lost high bit.
  request.WParam = 0xFFFFFFFF;
  request.LParam = 7;
  // The text is 5270 bytes in all, so its length cannot fit in a single byte.
  request.Text = std::string(250, 'p') + "/tarmola-clip-12.bhn" + std::string(5000, 'q');
  const std::vector<std::uint8_t> bytes = EncodeFamilyRequest(request);
  TFamilyRequest back;
  ASSERT_TRUE(DecodeFamilyRequest(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.Kind, request.Kind);
  EXPECT_EQ(back.WParam, request.WParam);
  EXPECT_EQ(back.LParam, 7u);
  EXPECT_EQ(back.Text, request.Text);
}

TEST(FamilyRequest, MalformedBytesAreRefused) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::MinimizeApp;
  request.Text = "abc";
  const std::vector<std::uint8_t> good = EncodeFamilyRequest(request);
  struct TCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<std::uint8_t> overLimit = good;
  const std::uint32_t tooLong = kFamilyTextLimit + 1;
  // The header's text length sits in bytes 16 to 19, low byte first, so this declares one byte
  // more than the limit without adding any text.
  for (int i = 0; i < 4; ++i) overLimit[16 + i] = static_cast<std::uint8_t>(tooLong >> (8 * i));
  // Each case changes one thing in good: 19 bytes stop before the length field's last byte, and
  // 0x80 in byte 19 declares a length of at least 2^31.
  const TCase cases[] = {
      {"empty", {}},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 19)},
      {"magic", with(0, 'X')},
      {"kind 0", with(4, 0)},
      {"kind 7", with(4, 7)},
      {"truncated text", truncated},
      {"trailing byte", trailing},
      {"text over the limit", overLimit},
      {"length high byte", with(19, 0x80)},
  };
  for (const TCase& c : cases) {
    TFamilyRequest out;
    EXPECT_FALSE(DecodeFamilyRequest(c.bytes.data(), c.bytes.size(), out)) << c.what;
  }
  // The header alone gives the text length it declares, 3 for "abc", or -1 when that length is
  // over the limit.
  EXPECT_EQ(DecodeFamilyHeader(overLimit.data(), overLimit.size()), -1);
  EXPECT_EQ(DecodeFamilyHeader(good.data(), good.size()), 3);
}

// Another instance looks for the socket's file and connects at once: the
// file must not be there before the listener takes connections. A second
// process opens and closes its listener round after round while this one
// watches for the file as closely as it can.
TEST(FamilyListener, ItsFileIsThereOnlyWhileItTakesConnections) {
  TTempDir folder;
  const std::string path = folder.File("window-1.sock");
  int rounds[2];
  ASSERT_EQ(pipe(rounds), 0);
  constexpr int kRounds = 5000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports the step that failed through its exit status: 2 for open, 3 for no
  // connection within 10 s, 4 for the pipe write.
  if (child == 0) {
    close(rounds[0]);
    for (int round = 0; round < kRounds; ++round) {
      TCameraListener listener;
      if (!listener.Open(path)) _exit(2);
      pollfd p{listener.Handle(), POLLIN, 0};
      if (poll(&p, 1, 10000) != 1) _exit(3);
      TFamilyRequest request;
      pid_t sender = 0;
      listener.Accept(request, sender);
      listener.Close();
      const char done = 1;
      // The byte is written after Close, so the parent starts its next round only once this
      // round's file is gone.
      if (write(rounds[1], &done, 1) != 1) _exit(4);
    }
    _exit(0);
  }
  close(rounds[1]);
  int refused = 0, taken = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat st;
    // This spins without sleeping so that it sees the file the moment it appears, which is when a
    // listener not yet taking connections would refuse.
    while (stat(path.c_str(), &st) != 0 && std::chrono::steady_clock::now() < deadline) {
    }
    if (SomeoneListensAt(path)) {
      ++taken;
    } else {
      ++refused;
      // A refused round still connects later, or the child's poll would wait out its 10 s and exit
      // with 3.
      while (!SomeoneListensAt(path) && std::chrono::steady_clock::now() < deadline) {
      }
    }
    pollfd p{rounds[0], POLLIN, 0};
    char done = 0;
    // A child that stops writing ends the loop, and the round count below then fails.
    if (poll(&p, 1, 10000) != 1 || read(rounds[0], &done, 1) != 1) break;
  }
  close(rounds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(taken + refused, kRounds);
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0) << "a closed listener leaves its file";
}

}  // namespace
