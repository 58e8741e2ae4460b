// The cost the teacher's computer pays for an idle board that shares (the
// default: it serves its board on the LAN with no one joined): the program
// itself run as a process on an X server of its own (Xvfb; the offscreen
// platform when there is none), showing an empty board while nothing
// happens, its CPU time (every thread) per second of wall time. Peer: a bare
// Qt hello-world window started the same way, which sleeps until an event
// comes. TARMOLA_BENCH_PROGRAM names another build of the program to measure
// in place of this one; with TARMOLA_BENCH_OTHER_PROGRAM set, that build (an
// earlier version, say) is measured too, the programs taking turns.


#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchBoard.h"
#include "BenchSupport.h"
#include "DisplayEnvironment.h"
#include "IdleProcess.h"
#include "storage/FileM.h"
#include "support/XvfbServer.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRounds = 3;
// Of a core, in per cent.
constexpr double kGoalPercent = 0.3;

}  // namespace

int main() {
  double seconds = 10;
  if (const char* s = std::getenv("TARMOLA_BENCH_IDLE_SECONDS")) seconds = std::max(1.0, std::atof(s));
  const std::string folder = bench_board::TempFolder();
  std::string board;
  {
    TFileM files;
    board = bench_board::SavedMixedBoard("idle_shared.tmr", kWidth, kHeight, 0, 0);
  }
  TXvfbServer server(kWidth, kHeight);
  const std::vector<std::string> env = DisplayEnvironment(folder, server);
  struct TProgram {
    std::string Name;
    std::vector<std::string> Argv;
    std::vector<double> Spans;
  };
  const char* program = std::getenv("TARMOLA_BENCH_PROGRAM");
  program = program ? program : TARMOLA_PROGRAM;
  std::vector<TProgram> programs{{"bare Qt window", {HELLO_PROGRAM}, {}},
                                 {std::string("shared board of ") + program, {program, board}, {}}};
  if (const char* other = std::getenv("TARMOLA_BENCH_OTHER_PROGRAM"))
    programs.push_back({std::string("shared board of ") + other, {other, board}, {}});
  for (int round = 0; round < kRounds; ++round)
    for (TProgram& p : programs) {
      const bench_idle::TIdleSpans spans = bench_idle::IdleCost(p.Argv, env, seconds, -1);
      p.Spans.insert(p.Spans.end(), spans.Own.begin(), spans.Own.end());
    }
  const std::string load = MachineLoad();
  std::printf("\nIdle programs on %s, CPU of every thread per second of wall time, %d turns of five spans over "
              "%.0f s (median, lowest-highest), machine load %s:\n",
              server.Running() ? "Xvfb" : "the offscreen platform", kRounds, seconds, load.c_str());
  const bench_idle::TIdle peer = bench_idle::IdleOf(programs[0].Spans);
  for (TProgram& p : programs) {
    const bench_idle::TIdle idle = bench_idle::IdleOf(p.Spans);
    std::printf("  %s: %s, %.2f times the bare window\n", p.Name.c_str(), idle.Text.c_str(), idle.Median / peer.Median);
  }
  const bench_idle::TIdle ours = bench_idle::IdleOf(programs[1].Spans);
  PrintGoal("sharing: an idle shared board within 1.0 x a bare Qt window and under 0.3 % of a core",
            ours.Text + ", load " + load, "bare Qt window " + peer.Text, ours.Median / peer.Median,
            ours.Median >= 0 && ours.Median <= peer.Median && ours.Median / 10 < kGoalPercent);
  return 0;
}
