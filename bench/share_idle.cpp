// The cost the teacher's computer pays for an idle board that shares (the
// default: it serves its board on the LAN with no one joined): the program
// itself run as a process on an X server of its own (Xvfb; the offscreen
// platform when there is none), showing an empty board while nothing
// happens, its CPU time (every thread) per second of wall time and its
// wake-ups, which count what CPU time too small to see costs. Peer: a bare
// Qt hello-world window started the same way, which sleeps until an event
// comes. TARMOLA_BENCH_PROGRAM names another build of the program to measure
// in place of this one; with TARMOLA_BENCH_OTHER_PROGRAM set, that build (an
// earlier version, say) is measured too, after the others.


#include <algorithm>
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
// Of a core, in per cent.
constexpr double kGoalPercent = 0.3;

double Median(std::vector<double> values) { return values.empty() ? -1 : SpreadOf(values).Median; }

// ours against peer, both measured to a floor (the least nonzero amount a
// span can show): two programs at the floor are equal; a peer at the floor
// is taken at the floor, so that the ratio is a bound and never infinite.
struct TRatio {
  double Value = 1;
  std::string Text;
};
TRatio RatioOf(double ours, double peer, double floor) {
  char text[160];
  if (ours < floor && peer < floor) {
    std::snprintf(text, sizeof text, "equal: both at the floor (under %.3g a second)", floor);
    return {1, text};
  }
  if (peer < floor) {
    const double ratio = ours / floor;
    std::snprintf(text, sizeof text, "at least %.1f x (the bare window under the floor of %.3g a second)", ratio,
                  floor);
    return {ratio, text};
  }
  std::snprintf(text, sizeof text, "%.2f x", ours / peer);
  return {ours / peer, text};
}

}  // namespace

int main() {
  double seconds = 50;
  if (const char* s = std::getenv("TARMOLA_BENCH_IDLE_SECONDS")) seconds = std::max(5.0, std::atof(s));
  const double span = seconds / 5;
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
    // Median CPU in ms a second, wake-ups a second; -1 when it did not stay up.
    double Cpu = -1, WakeUps = -1;
  };
  const char* program = std::getenv("TARMOLA_BENCH_PROGRAM");
  program = program ? program : TARMOLA_PROGRAM;
  std::vector<TProgram> programs{{"bare Qt window", {HELLO_PROGRAM}},
                                 {std::string("shared board of ") + program, {program, board}}};
  if (const char* other = std::getenv("TARMOLA_BENCH_OTHER_PROGRAM"))
    programs.push_back({std::string("shared board of ") + other, {other, board}});
  for (TProgram& p : programs) {
    const bench_idle::TIdleSpans spans = bench_idle::IdleCost(p.Argv, env, seconds, -1);
    p.Cpu = Median(spans.Own);
    p.WakeUps = Median(spans.WakeUps);
  }
  const std::string load = MachineLoad();
  // The kernel counts CPU time in nanoseconds and wake-ups one by one: the
  // least a span shows, a second.
  const double cpuFloor = 1e-6 / span, wakeFloor = 1 / span;
  std::printf("\nIdle programs on %s, every thread, median of five spans of %.0f s, machine load %s:\n",
              server.Running() ? "Xvfb" : "the offscreen platform", span, load.c_str());
  const TProgram& peer = programs[0];
  for (const TProgram& p : programs) {
    if (p.Cpu < 0) {
      std::printf("  %s: did not stay up\n", p.Name.c_str());
      continue;
    }
    std::printf("  %s: CPU %.1f us/s (%.4f %% of a core), %.2f wake-ups/s\n", p.Name.c_str(), p.Cpu * 1000,
                p.Cpu / 10, p.WakeUps);
    if (&p == &peer || peer.Cpu < 0) continue;
    std::printf("    against the bare window: CPU %s; wake-ups %s\n", RatioOf(p.Cpu, peer.Cpu, cpuFloor).Text.c_str(),
                RatioOf(p.WakeUps, peer.WakeUps, wakeFloor).Text.c_str());
  }
  const TProgram& ours = programs[1];
  char figure[160], peerFigure[160];
  std::snprintf(figure, sizeof figure, "%.4f %% core, %.2f wake-ups/s, load %s", ours.Cpu / 10, ours.WakeUps,
                load.c_str());
  std::snprintf(peerFigure, sizeof peerFigure, "bare Qt window %.4f %% core, %.2f wake-ups/s", peer.Cpu / 10,
                peer.WakeUps);
  const bool measured = ours.Cpu >= 0 && peer.Cpu >= 0;
  const TRatio ratio = measured ? RatioOf(ours.Cpu, peer.Cpu, cpuFloor) : TRatio{0, ""};
  PrintGoal("sharing: an idle shared board within 1.0 x a bare Qt window and under 0.3 % of a core", figure,
            peerFigure, ratio.Value, measured && ratio.Value <= 1.0 && ours.Cpu / 10 < kGoalPercent);
  return 0;
}
