// The main loop on a full-HD board of 50 image parts that the main window
// shows: one idle tick when nothing changed, and the repaint of one moved
// 200 x 200 part against repainting the whole board.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "board/TmExeDM.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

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

struct TShownBoard {
  TFileM files{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TSimMainF sim;
  TTmExeDM dm;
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
    main.ShownBoard = root.get();
    // A started board: painting is on and the run takes its idle passes.
    main.PaintState = 0;
    main.RunActive = true;
    main.ClientW = kWidth, main.ClientH = kHeight;
    main.BoardOriginX = -kWidth / 2, main.BoardOriginY = -kHeight / 2;
    sim.StartRun(root.get());
    sim.SimMainLoopTimerTimer();
    main.ProcessPending();
  }
};

TShownBoard& Shown() {
  static TShownBoard board;
  return board;
}

void BM_IdleTick(benchmark::State& state) {
  TShownBoard& board = Shown();
  for (auto _ : state) board.sim.SimMainLoopTimerTimer();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A tick whose pass compares the whole draw list with the tree and finds
// nothing changed.
void BM_IdleTickWithPass(benchmark::State& state) {
  TShownBoard& board = Shown();
  for (auto _ : state) {
    board.main.SetPending();
    board.sim.SimMainLoopTimerTimer();
  }
}
BENCHMARK(BM_IdleTickWithPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RepaintMovedPart(benchmark::State& state) {
  TShownBoard& board = Shown();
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
  TShownBoard& board = Shown();
  for (auto _ : state) {
    board.main.InvalidateBoardRect({0, 0, kWidth, kHeight});
    board.main.ProcessPending();
  }
}
BENCHMARK(BM_RepaintWholeBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto idle = reporter.Time("BM_IdleTick/real_time");
  const auto moved = reporter.Time("BM_RepaintMovedPart/real_time");
  const auto whole = reporter.Time("BM_RepaintWholeBoard/real_time");
  const auto pass = reporter.Time("BM_IdleTickWithPass/real_time");
  if (idle) std::printf("\nIdle tick (%d parts shown, nothing changed): %.4f ms\n", kParts, *idle / 1000);
  if (pass) std::printf("Idle tick with a repaint pass that finds nothing: %.4f ms\n", *pass / 1000);
  if (moved && whole)
    std::printf("Moved 200 x 200 part: %.3f ms, %.3f of a whole-board repaint (%.3f ms)\n", *moved, *moved / *whole,
                *whole);
  benchmark::Shutdown();
  return 0;
}
