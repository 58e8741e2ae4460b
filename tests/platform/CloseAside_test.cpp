#include "platform/CloseAside.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {

// Handles given from several threads at once are every one closed once the
// closes are settled, and a pipe's far end then sees its writer gone.
TEST(CloseAside, EveryHandleGivenIsClosedBySettling) {
  std::vector<int> reading, writing;
  for (int i = 0; i < 64; ++i) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    reading.push_back(ends[0]);
    writing.push_back(ends[1]);
  }
  std::vector<std::thread> givers;
  for (int t = 0; t < 4; ++t)
    givers.emplace_back([&, t] {
      for (std::size_t i = t; i < writing.size(); i += 4) CloseAside(writing[i]);
    });
  for (std::thread& giver : givers) giver.join();
  SettleClosesAside();
  for (std::size_t i = 0; i < writing.size(); ++i) {
    char byte;
    EXPECT_EQ(::read(reading[i], &byte, 1), 0) << i;  // end of file, not "would wait": no writer left
    ::close(reading[i]);
  }
  CloseAside(-1);  // nothing to close
  SettleClosesAside();
}

}  // namespace
