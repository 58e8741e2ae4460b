// The running board's hot paths: one engine step of a large board against
// an idle tick, @Draw pictures stamped into a full-HD drawing layer against
// pixman compositing the same pictures, and a drag that carries 100 joined
// parts against dragging a lone part.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "core/Clock.h"
#include "core/Img.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/ImageObjData.h"
#include "script/ExecDM.h"
#include "script/run/SimMain.h"
#include "support/NeutralRunLoopHost.h"

#if __has_include(<pixman.h>)
#include <pixman.h>
// Defined only when pixman's header is found; the compositing reference is compiled only then, and
// main prints the @Draw comparison only when both results exist.
#define BENCH_WITH_PIXMAN 1
#endif

namespace {

// 1000 plain parts, of which the first 50 animate; 200 event entries are all handled by the first
// part.
constexpr int kParts = 1000;
constexpr int kClockStatements = 200;
constexpr int kAnimations = 50;
constexpr int kLayerWidth = 1920;
constexpr int kLayerHeight = 1080;
constexpr int kDrawParts = 10;
constexpr int kDrawSide = 400;
constexpr int kJoined = 100;

// Statements that cost what a short statement costs to start: the engine's
// own share of a step is what is measured.
class TCountingExec : public TExecDM {
 public:
  // Run only counts, so statements cost almost nothing and a step's time is the engine's own
  // bookkeeping.
  void Run(TObj*, int, TObj*, int) override { ++Runs; }
  std::uint64_t Runs = 0;
};

// A full-HD drawing layer for @Draw.
class TLayerHost : public TNeutralRunLoopHost {
 public:
  // One byte per pixel in each vector: 1920 x 1080 = 2,073,600 bytes apiece, sized before any
  // pointer is handed out.
  TLayerHost() : Colour(kLayerWidth * kLayerHeight), Changed(kLayerWidth * kLayerHeight) {}
  // The pointers point into the vectors' storage, so the vectors must keep their size for as long
  // as the layer is in use.
  TLayerAccess PageLayer() override { return {Colour.data(), Changed.data(), kLayerWidth, kLayerHeight}; }
  std::vector<std::uint8_t> Colour;
  std::vector<std::uint8_t> Changed;
};

// Made once and shared by the idle, step and @Draw benchmarks, so each one sees the state the
// others left behind.
struct TRunningBoard {
  TCountingExec exec;
  TLayerHost host;
  TSimMainF sim;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  std::vector<TObj*> drawn;

  TRunningBoard() {
    // The host is installed before StartRun and removed again by the destructor.
    SetRunLoopHost(&host);
    root->Width = kLayerWidth, root->Height = kLayerHeight;
    TObj* handler = nullptr;
    for (int i = 0; i < kParts; ++i) {
      TObj* part = new TObj(root.get(), "p" + std::to_string(i), kKindControl, 0);
      part->Width = part->Height = 40;
      part->Code.assign(4, 0);
      if (!handler) handler = part;
      // Only the first kAnimations parts get a page inserted at 1 with looping on and the
      // animation count at 0.
      if (i < kAnimations) {
        part->InsertPage(1, "", -1);
        part->LoopAnim = 1;
        part->AnimCount = 0;
      }
    }
    // Each of the 200 entries uses code 27 and the first part as its handler.
    for (int i = 0; i < kClockStatements; ++i) root->EventTable.push_back(TEventEntry{27, handler, 0});
    for (int i = 0; i < kDrawParts; ++i) {
      TObj* part = new TObj(root.get(), "d" + std::to_string(i), kKindImage, 0);
      part->Width = part->Height = kDrawSide;
      TImg picture(kDrawSide, kDrawSide);
      std::fill(picture.Pixels, picture.Pixels + kDrawSide * kDrawSide, 0xC0306090u);
      // If GetTypeData returns null, the part is kept without a picture.
      if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &picture, nullptr);
      drawn.push_back(part);
    }
    sim.StartRun(root.get());
  }
  ~TRunningBoard() { SetRunLoopHost(nullptr); }

  // Exactly one step at the next tick.
  void Step() {
    sim.StepTimeCredit = 1000;
    // The clock is reset to now, so the elapsed time is near zero and the credit set here is what
    // drives sim.Step.
    sim.LastStepClock = SteadyMilliseconds();
    sim.Step();
  }
};

void BM_IdleTick(benchmark::State& state) {
  TRunningBoard& board = MadeOnce<TRunningBoard>();
  for (auto _ : state) {
    // With no credit and a fresh clock, the timer finds nothing due; this measures only the cost
    // of checking.
    board.sim.StepTimeCredit = 0;
    board.sim.LastStepClock = SteadyMilliseconds();
    board.sim.SimMainLoopTimerTimer();
  }
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Step(benchmark::State& state) {
  TRunningBoard& board = MadeOnce<TRunningBoard>();
  for (auto _ : state) board.Step();
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawQueued(benchmark::State& state) {
  TRunningBoard& board = MadeOnce<TRunningBoard>();
  int turn = 0;
  for (auto _ : state) {
    // Alternate places so that every step writes.
    for (int i = 0; i < kDrawParts; ++i)
      board.sim.QueueDraw(board.drawn[i], -800 + 160 * i + (turn & 1) * 3, 0, 200, nullptr);
    for (std::size_t slot = 0; slot < board.sim.DrawQueueCount; ++slot) board.sim.DrawQueued(slot);
    // The count is reset after drawing every queued slot, so the queue starts empty on the next
    // pass instead of growing.
    board.sim.DrawQueueCount = 0;
    ++turn;
  }
  // Ten pictures are drawn per iteration.
  state.SetItemsProcessed(state.iterations() * kDrawParts);
}
BENCHMARK(BM_DrawQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef BENCH_WITH_PIXMAN
void BM_PixmanComposite(benchmark::State& state) {
  std::vector<std::uint32_t> picture(kDrawSide * kDrawSide, 0xC0306090u);
  std::vector<std::uint32_t> target(kLayerWidth * kLayerHeight, 0);
  // Both pixman images wrap the vectors' memory in place, with a row stride of width x 4 bytes.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDrawSide, kDrawSide, picture.data(), kDrawSide * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kLayerWidth, kLayerHeight, target.data(), kLayerWidth * 4);
  int turn = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDrawParts; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 160 * i + (turn & 1) * 3, 340,
                               kDrawSide, kDrawSide);
    ++turn;
  }
  // The images are released before the vectors they wrap go out of scope.
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanComposite)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// A dragged part with `joined` parts hanging on it in a row.
struct TDragged {
  TSimMainF sim;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = nullptr;

  // Built anew for each benchmark run rather than through MadeOnce, so the lone and joined drags
  // do not share a board.
  explicit TDragged(int joined) {
    root->Width = 4000, root->Height = 1000;
    part = new TObj(root.get(), "dragged", kKindControl, 0);
    part->Width = part->Height = 20;
    // Only the dragged part has MouseFlags set to 1; the joined parts get 0.
    part->MouseFlags = 1;
    TObj* previous = part;
    for (int i = 0; i < joined; ++i) {
      TObj* next = new TObj(root.get(), "j" + std::to_string(i), kKindControl, 0);
      next->Width = next->Height = 20;
      next->MouseFlags = 0;
      // Each joined part sits 20 to the right of the one before it. The out connector's X of 10
      // and the in connector's X of -10 differ by those same 20.
      next->SetX(previous->X + 20);
      auto out = std::make_unique<TConnector>();
      out->Owner = previous, out->Kind = kConnectorJoinAuto, out->X = 10, out->Radius = 5;
      auto in = std::make_unique<TConnector>();
      in->Owner = next, in->Kind = kConnectorFixedInput, in->X = -10, in->Radius = 5;
      // The link is made before ownership moves into Connectors. Moving the unique_ptr does not
      // move the TConnector, so in.get() stays valid.
      out->LinkQuiet(in.get());
      previous->Connectors.push_back(std::move(out));
      next->Connectors.push_back(std::move(in));
      previous = next;
    }
    part->UpdateConnectors(nullptr);
    sim.StartRun(root.get());
    // A move and then a press on the part's body at (0, 0) start the drag that PointerDrag
    // continues.
    sim.PointerMoved(0, 0, part, root.get(), THitZone::Body, 1, 1, nullptr);
    sim.PointerDown(0, 0, part, root.get(), THitZone::Body, 0, 0, 1, 1, nullptr);
  }
};

void DragBench(benchmark::State& state, int joined) {
  TDragged board(joined);
  int x = 0;
  for (auto _ : state) {
    // x steps by 7 modulo 300, and y is x / 3. For example, 294 wraps to 1, so every call moves to
    // a new point.
    x = (x + 7) % 300;
    board.sim.PointerDrag(x, x / 3, nullptr);
  }
}
void BM_DragLonePart(benchmark::State& state) { DragBench(state, 0); }
void BM_DragJoinedParts(benchmark::State& state) { DragBench(state, kJoined); }
BENCHMARK(BM_DragLonePart)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DragJoinedParts)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    // Step and drag results are in microseconds and are divided by 1000 to print milliseconds; the
    // @Draw result is already in milliseconds.
    if (const auto step = reporter.Against("BM_Step/real_time", "BM_IdleTick/real_time"))
      std::printf("\nStep of %d parts, %d clock statements, %d animations: %.4f ms, %.1f idle ticks (%.4f ms)\n", kParts,
                  kClockStatements, kAnimations, step->Ours / 1000, step->Ratio(), step->Peer / 1000);
    if (const auto draw = reporter.Against("BM_DrawQueued/real_time", "BM_PixmanComposite/real_time"))
      std::printf("@Draw of %d parts of %d x %d: %.3f ms, %.2f of pixman compositing them (%.3f ms)\n", kDrawParts,
                  kDrawSide, kDrawSide, draw->Ours, draw->Ratio(), draw->Peer);
    if (const auto drag = reporter.Against("BM_DragJoinedParts/real_time", "BM_DragLonePart/real_time"))
      std::printf("Drag carrying %d joined parts: %.4f ms, %.1f of a lone part (%.4f ms)\n", kJoined, drag->Ours / 1000,
                  drag->Ratio(), drag->Peer / 1000);
  });
}
