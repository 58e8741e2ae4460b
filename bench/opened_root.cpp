// Opening a board whose root is not an image part (a part file opened as a
// board, which the program turns into an image part as it opens it) against
// the same pages in a board whose root is one, at 1, 10 and 100 pages of 20
// picture parts each: the time from the open to the first page drawn, and
// the process's peak memory. Goals: within 1.2 times the time and within 10 %
// of the memory. Each open runs in a process of its own (this program started
// again), so that the peak is that open's alone. The two kinds open in pairs,
// side by side, the kind that goes first alternating from pair to pair, so
// that neither profits from what the other warmed (the file cache, the CPU's
// clock); medians of the pairs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/OpenedRoot.h"
#include "storage/FileM.h"

extern char** environ;

namespace {

constexpr int kPartsPerPage = 20;
constexpr int kSide = 160;
constexpr int kWidth = bench_board::kPagesWidth, kHeight = bench_board::kPagesHeight;
// Even: each kind goes first in half of the pairs.
constexpr int kPairs = 10;
constexpr std::uint32_t kPaper = 0xFFFFFFFF;
constexpr const char* kOpenSwitch = "--open";

struct TOpened {
  double Seconds = -1;
  double PeakMegabytes = -1;
  // Page faults while it was timed: fresh memory the open touched.
  double Faults = -1;
};

// A board of pages of picture parts, saved with the root it was made with
// or turned into an image part first, as the program saves its boards.
std::string SavedBoard(int pages, bool imageRoot) {
  std::unique_ptr<TObj> root = bench_board::PicturePages(pages, kPartsPerPage, kSide);
  if (imageRoot) MakeOpenedRootImage(*root);
  const std::string path = bench_board::TempFolder() + "/pages" + std::to_string(pages) +
                           (imageRoot ? "-image.tmr" : "-control.tmr");
  return root->SaveBoard(path, false, -1) == 0 ? path : std::string();
}

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
  return -1;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// In the process started for one open: the board opened as the program opens
// it at start, its root made an image part when it is not one, and its first
// page drawn into the board's picture, which the window had before the open.
// Prints the seconds, the peak and the faults.
int OpenOnce(const char* path) {
  TFileM files;
  TImg page(TRect{-(kWidth / 2), -(kHeight / 2), kWidth - kWidth / 2, kHeight - kHeight / 2}, kPaper);
  const long faults = MinorFaults();
  const auto start = TBenchClock::now();
  std::unique_ptr<TObj> board = TObj::OpenBoard(path);
  if (!board || board->Kind == kKindBlank || board->Width != kWidth || board->Height != kHeight) return 1;
  if (board->Kind != kKindImage && board->Kind != kKindImageCompressed) MakeOpenedRootImage(*board);
  board->Draw(board.get(), page, 0, 1, 1);
  const double seconds = SecondsSince(start);
  const long faulted = MinorFaults() - faults;
  // The first part sits at the page's centre: a page left blank drew nothing.
  if (page.Pixels[std::int64_t{kHeight / 2} * kWidth + kWidth / 2] == kPaper) return 1;
  std::printf("%.6f %.3f %ld\n", seconds, PeakMegabytes(), faulted);
  return 0;
}

// This program started again to open path; none when it failed.
TOpened OpenInProcess(const std::string& self, const std::string& path) {
  TOpened opened;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return opened;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::string a0 = self, a1 = kOpenSwitch, a2 = path;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 1;
  if (spawned == 0) waitpid(pid, &status, 0);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return opened;
  if (std::sscanf(text.c_str(), "%lf %lf %lf", &opened.Seconds, &opened.PeakMegabytes, &opened.Faults) != 3) return {};
  return opened;
}

double Median(std::vector<double> values) { return SpreadOf(values).Median; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kOpenSwitch) == 0) return OpenOnce(argv[2]);
  const std::string self = "/proc/self/exe";
  char resolved[4096];
  const ssize_t length = readlink(self.c_str(), resolved, sizeof resolved - 1);
  if (length <= 0) return 1;
  resolved[length] = 0;
  std::printf("Opening a board whose root is not an image part against one whose root is, to the first page "
              "drawn, each open in a process of its own, %d pairs side by side:\n",
              kPairs);
  for (int pages : {1, 10, 100}) {
    std::string paths[2];
    {
      TFileM files;
      paths[0] = SavedBoard(pages, true);
      paths[1] = SavedBoard(pages, false);
    }
    if (paths[0].empty() || paths[1].empty()) {
      std::printf("  %d pages: the boards could not be saved\n", pages);
      return 1;
    }
    std::vector<double> seconds[2], peaks[2], faults[2], ratios;
    // One untimed open of each first: the file cache is as warm for the
    // first timed open as for the others.
    for (const std::string& path : paths) OpenInProcess(resolved, path);
    bool failed = false;
    for (int pair = 0; pair < kPairs && !failed; ++pair) {
      TOpened opened[2];
      for (int i : {pair % 2, 1 - pair % 2}) {
        opened[i] = OpenInProcess(resolved, paths[i]);
        failed = failed || opened[i].Seconds <= 0;
        seconds[i].push_back(opened[i].Seconds);
        peaks[i].push_back(opened[i].PeakMegabytes);
        faults[i].push_back(opened[i].Faults);
      }
      ratios.push_back(opened[1].Seconds / opened[0].Seconds);
    }
    for (const std::string& path : paths) std::remove(path.c_str());
    if (failed) {
      std::printf("  %d pages: an open failed\n", pages);
      continue;
    }
    const double imageTime = Median(seconds[0]), otherTime = Median(seconds[1]);
    const double imagePeak = Median(peaks[0]), otherPeak = Median(peaks[1]);
    // Sorts the ratios: the first is the smallest.
    const TSpread ratio = SpreadOf(ratios);
    const std::string load = MachineLoad();
    std::printf("  %3d pages: image root %.4f s, %.1f MB, %.0f faults; other root %.4f s, %.1f MB, %.0f faults; "
                "ratio of each pair %.3f .. %.3f (load %s)\n",
                pages, imageTime, imagePeak, Median(faults[0]), otherTime, otherPeak, Median(faults[1]),
                ratios.front(), ratio.Max, load.c_str());
    const std::string size = std::to_string(pages) + (pages == 1 ? " page" : " pages");
    // The ratio is the pairs' median: a pair's two opens share the machine's
    // load of the moment.
    PrintGoal("4 opening: a board whose root is not an image part within 1.2 x one whose root is, " + size,
              Figure(otherTime * 1000, 2, "ms") + ", load " + load, "image root " + Figure(imageTime * 1000, 2, "ms"),
              ratio.Median, ratio.Median <= 1.2);
    PrintGoal("4 opening: its peak memory within 10 % of the board whose root is an image part, " + size,
              Figure(otherPeak, 1, "MB"), "image root " + Figure(imagePeak, 1, "MB"), otherPeak / imagePeak,
              otherPeak <= 1.1 * imagePeak);
  }
  return 0;
}
