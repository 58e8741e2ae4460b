#pragma once

// What the benchmark programs share: a console reporter that keeps each
// benchmark's time for the ratios printed after the table, a stopwatch for
// manually timed runs, and the pixel-rate counter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Prints the table as the console reporter does and remembers each
// benchmark's real time by its name. With repetitions the median stands for
// the benchmark.
class TTimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      Times[run.run_name.str()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<double> Time(const std::string& name) const {
    const auto it = Times.find(name);
    if (it == Times.end()) return std::nullopt;
    return it->second;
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
  std::map<std::string, double> Times;
};

using TBenchClock = std::chrono::steady_clock;

inline double SecondsSince(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

// Millions of pixels a second, for a run that handles `pixels` an iteration.
inline void SetPixelRate(benchmark::State& state, double pixels) {
  state.counters["MPix/s"] =
      benchmark::Counter(pixels * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
