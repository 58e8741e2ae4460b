#pragma once

// What the benchmark programs share: a console reporter that keeps each
// benchmark's time for the ratios printed after the table, a stopwatch for
// manually timed runs, and the pixel-rate counter.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Prints the table as the console reporter does and remembers each
// benchmark's real time and CPU time by its name. With repetitions the
// median stands for the benchmark. On a loaded machine the CPU time of a
// single-threaded benchmark is the steadier figure.
class TTimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      Times[run.run_name.str()] = run.GetAdjustedRealTime();
      CpuTimes[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Time(const std::string& name) const {
    const auto it = Times.find(name);
    if (it == Times.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> CpuTime(const std::string& name) const {
    const auto it = CpuTimes.find(name);
    if (it == CpuTimes.end()) return std::nullopt;
    return it->second;
  }

  // Our benchmark's time and the peer's from the same run, when both ran and
  // the peer took time.
  struct TAgainst {
    double Ours = 0;
    double Peer = 0;
    double Ratio() const { return Ours / Peer; }
  };
  std::optional<TAgainst> Against(const std::string& ours, const std::string& peer) const {
    return Paired(Times, ours, peer);
  }
  std::optional<TAgainst> CpuAgainst(const std::string& ours, const std::string& peer) const {
    return Paired(CpuTimes, ours, peer);
  }

  // For every "<ours>/X" that has a "<reference>/X": the reference's time
  // over ours, so above 1 is faster.
  void PrintSpeedups(const char* title, const std::string& ours, const std::string& reference) const {
    std::printf("\n%s\n", title);
    for (const auto& [name, time] : Times) {
      if (name.rfind(ours + "/", 0) != 0) continue;
      const auto other = Times.find(reference + name.substr(ours.size()));
      if (other == Times.end()) continue;
      std::printf("  %-28s %.2f\n", name.c_str(), other->second / time);
    }
  }

 private:
  static std::optional<TAgainst> Paired(const std::map<std::string, double>& times, const std::string& ours,
                                        const std::string& peer) {
    const auto a = times.find(ours), b = times.find(peer);
    if (a == times.end() || b == times.end() || b->second <= 0) return std::nullopt;
    return TAgainst{a->second, b->second};
  }

  std::map<std::string, double> Times;
  std::map<std::string, double> CpuTimes;
};

using TBenchClock = std::chrono::steady_clock;

inline double SecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

// benchmark::Initialize with `repetitions` runs of every benchmark (reported
// as their spread, the median standing for each) unless the command line
// asks for another number: the goals' figures are medians of at least five.
inline void InitializeRepeated(int* argc, char** argv, int repetitions = 5) {
  static std::vector<std::string> words;
  static std::vector<char*> pointers;
  bool given = false;
  for (int i = 0; i < *argc; ++i) {
    words.emplace_back(argv[i]);
    given = given || words.back().rfind("--benchmark_repetitions", 0) == 0;
  }
  if (!given) {
    words.emplace_back("--benchmark_repetitions=" + std::to_string(repetitions));
    words.emplace_back("--benchmark_report_aggregates_only=true");
  }
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  int count = static_cast<int>(words.size());
  benchmark::Initialize(&count, pointers.data());
}

// Runs the benchmarks the command line selected with the reporter that keeps
// their times, then hands those to `report`, which prints the figures below
// the table.
template <class Report>
int ReportRuns(Report&& report) {
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report(static_cast<const TTimesReporter&>(reporter));
  benchmark::Shutdown();
  return 0;
}

// A benchmark program's whole run, each benchmark run as often as the command
// line asks (once by default). The benchmark options are taken out of argc
// and argv themselves, as an application made from them beforehand expects.
template <class Report>
int RunBenchmarks(int& argc, char** argv, Report&& report) {
  benchmark::Initialize(&argc, argv);
  return ReportRuns(report);
}

// The same with `repetitions` runs of each benchmark by default (see
// InitializeRepeated).
template <class Report>
int RunRepeated(int& argc, char** argv, Report&& report, int repetitions = 5) {
  InitializeRepeated(&argc, argv, repetitions);
  return ReportRuns(report);
}

// The machine's load average over the last minute, as text: other work on
// the machine stretches the tails of the figures.
inline std::string MachineLoad() {
  std::ifstream file("/proc/loadavg");
  std::string minute;
  return file >> minute ? minute : std::string("unknown");
}

// One row of the goals table that `make bench` prints at its end: the goal,
// our figure and the peer's (with their units), the ratio of ours to the
// peer's and whether the goal is met. bench/goals_table.sh gathers the rows.
inline void PrintGoal(const std::string& goal, const std::string& figure, const std::string& peer, double ratio,
                      bool met) {
  std::printf("GOAL\t%s\t%s\t%s\t%.3f\t%s\n", goal.c_str(), figure.c_str(), peer.c_str(), ratio,
              met ? "met" : "NOT MET");
  std::fflush(stdout);
}

// A number as text with the given decimals and unit.
inline std::string Figure(double value, int decimals, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit);
  return text;
}

// The median and the 99th percentile of samples (sorted in place).
struct TSpread {
  double Median = 0;
  double P90 = 0;
  double P99 = 0;
  double Max = 0;
};
inline TSpread SpreadOf(std::vector<double>& samples) {
  TSpread s;
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  s.Median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  s.P90 = samples[std::min(n - 1, static_cast<std::size_t>(0.90 * static_cast<double>(n)))];
  s.P99 = samples[std::min(n - 1, static_cast<std::size_t>(0.99 * static_cast<double>(n)))];
  s.Max = samples.back();
  return s;
}

// Millions of pixels a second, for a run that handles `pixels` an iteration.
inline void SetPixelRate(benchmark::State& state, double pixels) {
  state.counters["MPix/s"] =
      benchmark::Counter(pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
