#pragma once

// Tests that broadcast run inside a user and network namespace of their own,
// so that no datagram leaves the machine: the test program starts itself
// again there, with the network that shell commands set up, running only the
// tests a filter names; those tests skip when they run anywhere else.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline constexpr const char* kInNetNamespace = "TARMOLA_IN_NET_NAMESPACE";

// This process runs in the namespace RunInNetNamespace made.
inline bool InsideNetNamespace() { return std::getenv(kInNetNamespace) != nullptr; }

// Runs the tests of this program that filter names in a new namespace whose
// network the shell commands of setup make (iproute2 is on the path); the
// calling test fails unless all of them, count in number, pass there.
inline void RunInNetNamespace(const std::string& setup, const std::string& filter, int count) {
  ASSERT_EQ(std::system("unshare -rn true"), 0) << "cannot create a user and network namespace (unshare -rn)";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "unshare -rn sh -c 'PATH=/usr/sbin:/sbin:$PATH; " + setup +
                              " || exit 97; exec env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " + kInNetNamespace +
                              "=1 \"$0\" --gtest_filter=" + filter + "' '" + self + "' 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, child)) output += buffer;
  const int status = pclose(child);
  ASSERT_NE(WEXITSTATUS(status), 97) << "the namespace's network could not be set up:\n" << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] " + std::to_string(count) + (count == 1 ? " test." : " tests.")),
            std::string::npos)
      << output;
}
