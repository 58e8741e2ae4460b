// The main loop on a full-HD board of 50 image parts that the main window
// shows: one idle tick when nothing changed, and the repaint of one moved
// 200 x 200 part against repainting the whole board.
//
// Then the cost the teacher's computer pays for an idle board: the program
// itself run as a process on an X server of its own (Xvfb; the offscreen
// platform when there is none), showing a full-HD board of 0 and of 50
// parts while nothing happens, its CPU time (every thread) per second of
// wall time. Peer: a bare Qt program that shows a window of the same size
// and wakes every 10 ms, as a run loop on a fixed 10 ms tick would.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>
#include <memory>
#include <random>
#include <string>

#include "BenchBoard.h"
#include "BenchEngine.h"
#include "BenchSupport.h"
#include "DisplayEnvironment.h"
#include "BenchWindow.h"
#include "IdleProcess.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "app/BoardRepaint.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "support/XvfbServer.h"

namespace {

using bench_idle::IdleCost;
using bench_idle::IdleOf;
using bench_idle::TIdle;
using bench_idle::TIdleSpans;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kParts = 50;

TImg Picture(int w, int h, std::mt19937& random) {
  TImg image(w, h);
  const std::uint32_t a = random() | 0xFF000000u, b = random() | 0xFF000000u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Pixels[y * w + x] = (x / 16 + y / 16) % 2 ? a : b;
  return image;
}

struct TShownBoard : TBenchEngine {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* moved = nullptr;

  TShownBoard() {
    root->Width = kWidth, root->Height = kHeight;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-kWidth / 2.0, kWidth / 2.0), y(-kHeight / 2.0, kHeight / 2.0);
    for (int i = 0; i < kParts; ++i) {
      TObj* part = new TObj(root.get(), "p" + std::to_string(i), kKindImage, 0);
      const int side = i == 0 ? 200 : 240;
      part->Width = side, part->Height = i == 0 ? 200 : 180;
      TImg picture = Picture(part->Width, part->Height, random);
      part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
      TObjPageState& state = *part->GetPageState(0);
      state.X = i == 0 ? 0 : x(random);
      state.Y = i == 0 ? 0 : y(random);
    }
    root->ApplyPagePosition(0, nullptr);
    moved = root->Children.front();
    dm.AttachBoard(root.get());
    dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
    main.SetShownBoard(root.get());
    // A started board: painting is on and the run takes its idle passes.
    main.SetPaintState(0);
    main.SetRunActive(true);
    main.Viewport().ClientW = kWidth, main.Viewport().ClientH = kHeight;
    main.Viewport().BoardOriginX = -kWidth / 2, main.Viewport().BoardOriginY = -kHeight / 2;
    sim.StartRun(root.get());
    sim.SimMainLoopTimerTimer();
    main.ProcessPending();
  }
};

void BM_IdleTick(benchmark::State& state) {
  TShownBoard& board = MadeOnce<TShownBoard>();
  for (auto _ : state) board.sim.SimMainLoopTimerTimer();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A tick whose pass compares the whole draw list with the tree and finds
// nothing changed.
void BM_IdleTickWithPass(benchmark::State& state) {
  TShownBoard& board = MadeOnce<TShownBoard>();
  for (auto _ : state) {
    board.main.SetPending();
    board.sim.SimMainLoopTimerTimer();
  }
}
BENCHMARK(BM_IdleTickWithPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RepaintMovedPart(benchmark::State& state) {
  TShownBoard& board = MadeOnce<TShownBoard>();
  double dx = 40;
  for (auto _ : state) {
    board.moved->X += dx;
    dx = -dx;
    board.moved->SetChangeFlags(board.moved->ChangeFlags | kChangedLook);
    board.main.ProcessPending();
  }
}
BENCHMARK(BM_RepaintMovedPart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintWholeBoard(benchmark::State& state) {
  TShownBoard& board = MadeOnce<TShownBoard>();
  for (auto _ : state) {
    board.main.Repaint().InvalidateBoardRect({0, 0, kWidth, kHeight});
    board.main.ProcessPending();
  }
}
BENCHMARK(BM_RepaintWholeBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The idle program ----

// The peer: a window of the board's size and a 10 ms timer that does nothing.
int BareWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.resize(kWidth, kHeight);
  window.show();
  QTimer tick;
  tick.setInterval(10);
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [] {});
  tick.start();
  return app.exec();
}

void MeasureIdleProgram(const char* self) {
  double seconds = 10;
  if (const char* s = getenv("TARMOLA_BENCH_IDLE_SECONDS")) seconds = std::max(1.0, std::atof(s));
  const std::string folder = bench_board::TempFolder();
  std::string empty, full;
  {
    TFileM files;
    empty = bench_board::SavedMixedBoard("idle0.tmr", kWidth, kHeight, 0, 0);
    full = bench_board::SavedMixedBoard("idle50.tmr", kWidth, kHeight, kParts, 10);
  }
  TXvfbServer server(kWidth, kHeight);
  const std::vector<std::string> env = DisplayEnvironment(folder, server);
  const pid_t shown = server.Running() ? server.Pid() : -1;
  const TIdleSpans peerSpans = IdleCost({self, "--bare-window"}, env, seconds, shown);
  const TIdle peer = IdleOf(peerSpans.Own), peerWithServer = IdleOf(peerSpans.WithServer);
  std::printf("\nThe idle program on %s, CPU of every thread per second of wall time, five spans over %.0f s "
              "(their median, lowest-highest):\n",
              server.Running() ? "Xvfb" : "the offscreen platform", seconds);
  std::printf("  bare Qt window with a 10 ms timer: %s; with the X server's: %s\n", peer.Text.c_str(),
              peerWithServer.Text.c_str());
  for (const auto& [parts, board] : {std::pair{0, empty}, std::pair{kParts, full}}) {
    const TIdleSpans spans = board.empty() ? TIdleSpans{} : IdleCost({TARMOLA_PROGRAM, board}, env, seconds, shown);
    const TIdle ours = IdleOf(spans.Own), withServer = IdleOf(spans.WithServer);
    const std::string load = bench_window::MachineLoad();
    std::printf("  board of %2d parts: %s, %.2f times the bare window; with the X server's: %s, %.2f times "
                "(machine load %s)\n",
                parts, ours.Text.c_str(), ours.Median / peer.Median, withServer.Text.c_str(),
                withServer.Median / peerWithServer.Median, load.c_str());
    PrintGoal("2 idle, " + std::to_string(parts) + " parts (< 1 % of a core)", ours.Text + ", load " + load,
              "bare Qt window " + peer.Text, ours.Median / peer.Median, ours.Median >= 0 && ours.Median < 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow(argc, argv);
  RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    const auto idle = reporter.Time("BM_IdleTick/real_time");
    const auto moved = reporter.Time("BM_RepaintMovedPart/real_time");
    const auto whole = reporter.Time("BM_RepaintWholeBoard/real_time");
    const auto pass = reporter.Time("BM_IdleTickWithPass/real_time");
    if (idle) std::printf("\nIdle tick (%d parts shown, nothing changed): %.4f ms\n", kParts, *idle / 1000);
    if (pass) std::printf("Idle tick with a repaint pass that finds nothing: %.4f ms\n", *pass / 1000);
    if (moved && whole)
      std::printf("Moved 200 x 200 part: %.3f ms, %.3f of a whole-board repaint (%.3f ms)\n", *moved, *moved / *whole,
                  *whole);
  });
  MeasureIdleProgram(std::filesystem::read_symlink("/proc/self/exe").c_str());
  return 0;
}
