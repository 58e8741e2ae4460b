// Work done in a child process: its text comes back; a crash, a hang, a
// failure or too much text gives nothing, and the caller goes on.

#include "platform/ChildOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(ChildOutput, TheChildsTextComesBack) {
  const std::string big(200000, 'x');
  EXPECT_EQ(OutputOfChild([] { return std::string("<svg/>"); }, 5s, 100), "<svg/>");
  EXPECT_EQ(OutputOfChild([] { return std::string(); }, 5s, 100), "");
  // More than a pipe holds at once.
  EXPECT_EQ(OutputOfChild([&] { return big; }, 5s, big.size()), big);
}

TEST(ChildOutput, ACrashAHangAFailureOrTooMuchGivesNothing) {
  const struct {
    const char* name;
    std::function<std::string()> work;
  } cases[] = {
      {"crash", [] { std::raise(SIGSEGV); return std::string("never"); }},
      {"abort", [] { std::abort(); return std::string("never"); }},
      {"hang", [] { for (;;) pause(); return std::string("never"); }},
      {"throw", []() -> std::string { throw std::runtime_error("no"); }},
      {"too much", [] { return std::string(101, 'x'); }},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OutputOfChild(c.work, 300ms, 100), std::nullopt) << c.name;
    // A stuck child is given up at its time limit, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << c.name;
  }
}

}  // namespace
