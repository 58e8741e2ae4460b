// The memory an idle board holds: the program itself run as a process on an
// X server of its own (Xvfb, full HD; the offscreen platform when there is
// none) showing a new board, once it has gone quiet, against a Qt
// hello-world window of the board's own size (the whole screen: the
// window's backing store, shared with the X server, grows with its size)
// started the same way (goal: within 2 times its resident memory), and
// against the hello window at its own 1024 x 768 for comparison. Also the
// proportional share (libraries counted once for every process mapping
// them), the private dirty memory, and the program's largest mappings,
// where the rest goes.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "DisplayEnvironment.h"
#include "IdleProcess.h"
#include "QuietProcess.h"
#include "support/XvfbServer.h"

extern char** environ;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 3;
constexpr double kQuietPercent = 2;
constexpr double kDeadlineSeconds = 30;

struct TMemory {
  long RssKb = -1, PssKb = -1, PrivateDirtyKb = -1;
  // The largest mappings by resident memory: kB and what is mapped.
  std::vector<std::pair<long, std::string>> Largest;
};

// The totals of /proc/PID/smaps, and its mappings by size.
TMemory MemoryOf(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  TMemory memory;
  if (!smaps) return memory;
  memory.RssKb = memory.PssKb = memory.PrivateDirtyKb = 0;
  std::string line, mapping;
  while (std::getline(smaps, line)) {
    std::istringstream words(line);
    std::string key;
    long kb = 0;
    words >> key;
    if (key.empty()) continue;
    if (key.back() != ':') {
      // A mapping's first line: address, permissions, offset, device, inode, name.
      std::string field, name;
      for (int i = 0; i < 4 && words >> field; ++i) {
      }
      std::getline(words, name);
      name.erase(0, name.find_first_not_of(' '));
      mapping = name.empty() ? "[anonymous]" : name;
      continue;
    }
    words >> kb;
    if (key == "Rss:") {
      memory.RssKb += kb;
      auto found = std::find_if(memory.Largest.begin(), memory.Largest.end(),
                                [&](const auto& m) { return m.second == mapping; });
      if (found == memory.Largest.end())
        memory.Largest.emplace_back(kb, mapping);
      else
        found->first += kb;
    } else if (key == "Pss:") {
      memory.PssKb += kb;
    } else if (key == "Private_Dirty:") {
      memory.PrivateDirtyKb += kb;
    }
  }
  std::sort(memory.Largest.begin(), memory.Largest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return memory;
}

// Starts the program, waits until it has gone quiet (under 2 % of a core
// over half a second), and answers what it holds then.
TMemory IdleMemory(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), env.begin(), env.end());
  const pid_t pid = SpawnQuietly(argv, std::move(environment));
  if (pid < 0) return {};
  const auto begin = TBenchClock::now();
  TMemory memory;
  double before = bench_idle::CpuNanoseconds(pid);
  while (SecondsSince(begin) < kDeadlineSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double after = bench_idle::CpuNanoseconds(pid);
    if (after < 0) break;
    const double percent = (after - before) / 1e9 / 0.5 * 100;
    before = after;
    if (SecondsSince(begin) > 1.5 && percent < kQuietPercent) {
      memory = MemoryOf(pid);
      break;
    }
  }
  EndQuietly(pid);
  return memory;
}

double MedianKb(std::vector<TMemory>& runs, long TMemory::*field) {
  std::vector<double> values;
  for (const TMemory& m : runs)
    if (m.*field >= 0) values.push_back(static_cast<double>(m.*field));
  return values.empty() ? -1 : SpreadOf(values).Median;
}

}  // namespace

int main() {
  const std::string folder = bench_board::TempFolder();
  TXvfbServer server(kWidth, kHeight);
  const std::vector<std::string> env = DisplayEnvironment(folder, server);
  const char* other = std::getenv("TARMOLA_BENCH_PROGRAM");
  const std::string program = other && *other ? other : TARMOLA_PROGRAM;
  const std::string boardSize = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  std::vector<TMemory> hello, helloAtBoardSize, board;
  for (int round = 0; round < kRounds; ++round) {
    hello.push_back(IdleMemory({HELLO_PROGRAM}, env));
    helloAtBoardSize.push_back(IdleMemory({HELLO_PROGRAM, boardSize}, env));
    board.push_back(IdleMemory({program}, env));
  }
  const std::string load = MachineLoad();
  std::printf("\nMemory of idle programs on %s %d x %d, medians of %d (machine load %s):\n",
              server.Running() ? "Xvfb" : "the offscreen platform", kWidth, kHeight, kRounds, load.c_str());
  for (auto [name, runs] : {std::pair{"Qt hello window", &hello}, std::pair{"hello, board size", &helloAtBoardSize},
                             std::pair{"new board", &board}})
    std::printf("  %-17s resident %.1f MB, proportional %.1f MB, private dirty %.1f MB\n", name,
                MedianKb(*runs, &TMemory::RssKb) / 1024, MedianKb(*runs, &TMemory::PssKb) / 1024,
                MedianKb(*runs, &TMemory::PrivateDirtyKb) / 1024);
  if (!board.back().Largest.empty()) {
    std::printf("  the board's largest mappings (resident):\n");
    for (std::size_t i = 0; i < std::min<std::size_t>(12, board.back().Largest.size()); ++i)
      std::printf("    %8.1f MB  %s\n", board.back().Largest[i].first / 1024.0, board.back().Largest[i].second.c_str());
  }
  const double ours = MedianKb(board, &TMemory::RssKb), peer = MedianKb(helloAtBoardSize, &TMemory::RssKb);
  const double small = MedianKb(hello, &TMemory::RssKb);
  std::printf("  new board against the hello window at 1024 x 768: %.3f\n", ours / small);
  PrintGoal("memory: an idle new board's resident memory within 2 x a Qt hello window's of its size",
            Figure(ours / 1024, 1, "MB") + ", load " + load,
            "hello window " + boardSize + " " + Figure(peer / 1024, 1, "MB"), ours / peer,
            ours > 0 && peer > 0 && ours <= 2 * peer);
  return 0;
}
