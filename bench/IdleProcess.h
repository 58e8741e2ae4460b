#pragma once

// The cost the teacher's computer pays for a program that sits idle: the
// program run as a process, its CPU time (every thread) per second of wall
// time over five spans, beside the X server's that shows it.

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "QuietProcess.h"

extern char** environ;

namespace bench_idle {

// The sum over the process's threads of what `read` takes from each thread's
// folder under /proc/PID/task; negative when the process is gone.
template <typename Read>
double SumOverThreads(pid_t pid, Read read) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  double total = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') total += read(tasks + "/" + entry->d_name);
  closedir(dir);
  return total;
}

// Nanoseconds of CPU the process's threads have used; negative when it is gone.
inline double CpuNanoseconds(pid_t pid) {
  return SumOverThreads(pid, [](const std::string& thread) {
    std::ifstream stat(thread + "/schedstat");
    double onCpu = 0;
    return stat >> onCpu ? onCpu : 0.0;
  });
}

// Times the process's threads have been switched out (each sleep and each
// preemption): its wake-ups, counted; negative when it is gone.
inline double ContextSwitches(pid_t pid) {
  return SumOverThreads(pid, [](const std::string& thread) {
    std::ifstream status(thread + "/status");
    double switches = 0;
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        switches += std::atof(line.substr(line.find(':') + 1).c_str());
    return switches;
  });
}

// Runs argv with the environment given added, lets it start, then measures
// its CPU per second over five spans that make `seconds`: the milliseconds a
// second of each span, none when it did not stay up. What it shows costs the
// X server too: `server`'s CPU (when there is one) is added into the second
// list.
struct TIdleSpans {
  std::vector<double> Own, WithServer;
  // The program's wake-ups a second of each span.
  std::vector<double> WakeUps;
};
inline TIdleSpans IdleCost(std::vector<std::string> argv, const std::vector<std::string>& env, double seconds,
                           pid_t server) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  for (const std::string& e : env) environment.push_back(e);
  const pid_t pid = SpawnQuietly(std::move(argv), std::move(environment));
  if (pid < 0) return {};
  // The start-up reads the board and paints it; what follows is idle. Five
  // spans, their median.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  TIdleSpans spans;
  const auto serverCpu = [server] { return server > 0 ? CpuNanoseconds(server) : 0.0; };
  for (int span = 0; span < 5; ++span) {
    const double before = CpuNanoseconds(pid), serverBefore = serverCpu(), switchesBefore = ContextSwitches(pid);
    const auto start = TBenchClock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds / 5));
    const double after = CpuNanoseconds(pid), serverAfter = serverCpu(), switchesAfter = ContextSwitches(pid);
    if (before < 0 || after < 0 || switchesBefore < 0 || switchesAfter < 0) break;
    const double elapsed = SecondsSince(start);
    spans.WakeUps.push_back((switchesAfter - switchesBefore) / elapsed);
    spans.Own.push_back((after - before) / 1e6 / elapsed);
    spans.WithServer.push_back((after - before + serverAfter - serverBefore) / 1e6 / elapsed);
  }
  EndQuietly(pid);
  if (spans.Own.size() < 5) return {};
  return spans;
}

// "median ms/s (lowest-highest)" of the spans, in percent of a core.
struct TIdle {
  double Median = -1;
  std::string Text = "did not stay up";
};
inline TIdle IdleOf(std::vector<double> spans) {
  if (spans.empty()) return {};
  const TSpread spread = SpreadOf(spans);
  char text[96];
  std::snprintf(text, sizeof text, "%.2f %% core (%.2f-%.2f)", spread.Median / 10, spans.front() / 10,
                spans.back() / 10);
  return {spread.Median, text};
}

}  // namespace bench_idle
