// The transparent board's paint of the whole 1920 x 1080 window: the main
// window's PaintBoardImage (the copy it presents and the premultiplied
// picture over the desktop), on a page with a frozen picture (pixels kept
// opaque) and on a see-through page (pixels capped), against copying the
// same pixels with memcpy. It must keep within the run loop's 10 ms tick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "ProgramStart.h"
#include "app/MainForRun.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowPicture.h"
#include "core/Img.h"
#include "ui/seethrough/SeeThroughBoard.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A board as painted: white paper, ink and parts, a soft edge, and an
// empty margin; the two pictures differ in every visible pixel, so that each
// paint changes the window as a repaint after a change does.
TImg BoardPicture(std::uint32_t shade) {
  TImg image(TRect{0, 0, kWidth, kHeight}, 0xFFFFFFFFu - shade);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t& p = image.Pixels[std::int64_t{y} * kWidth + x];
      if (x < 40) p = 0;                                                  // empty margin
      else if ((x / 64 + y / 64) % 7 == 0) p = 0xFF203040u + shade;       // parts
      else if ((x + y) % 97 < 3) p = 0x80C00000u + shade;                 // soft edges of ink
    }
  return image;
}

struct TPictures {
  TImg A = BoardPicture(0);
  TImg B = BoardPicture(1);
};

void BM_MainWindowPaint(benchmark::State& state) {
  TMainForRunF main;
  main.Viewport().ClientW = kWidth;
  main.Viewport().ClientH = kHeight;
  main.SeeThrough().Picture().SwitchOn(kWidth, kHeight);
  TPictures& p = MadeOnce<TPictures>();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    main.Picture().PaintBoardImage(flip ? p.A : p.B, {0, 0, kWidth, kHeight});
    benchmark::DoNotOptimize(main.SeeThrough().Picture().LayeredBitmap->Pixels[0]);
  }
}
BENCHMARK(BM_MainWindowPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument 1: with the arrow, empty pixels let the pointer through.
void BM_SeeThroughPagePaint(benchmark::State& state) {
  TSeeThroughBoard board;
  board.SwitchOn(kWidth, kHeight);
  board.SetCatchEmptyArea(state.range(0) == 0, {0, 0, kWidth, kHeight});
  TPictures& p = MadeOnce<TPictures>();
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    board.PaintBoardImage(flip ? p.A : p.B, {0, 0, kWidth, kHeight}, {0, 0, kWidth, kHeight},
                          TSeeThroughBoard::kSeeThroughAlpha);
    benchmark::DoNotOptimize(board.LayeredBitmap->Pixels[0]);
  }
}
BENCHMARK(BM_SeeThroughPagePaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same pixels copied once.
void BM_Memcpy(benchmark::State& state) {
  TPictures& p = MadeOnce<TPictures>();
  std::vector<std::uint32_t> to(static_cast<std::size_t>(kWidth) * kHeight);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    std::memcpy(to.data(), (flip ? p.A : p.B).Pixels, to.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to[0]);
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    const auto main = reporter.Time("BM_MainWindowPaint/real_time");
    const auto page = reporter.Time("BM_SeeThroughPagePaint/0/real_time");
    const auto passing = reporter.Time("BM_SeeThroughPagePaint/1/real_time");
    const auto copy = reporter.Time("BM_Memcpy/real_time");
    if (main && page && passing && copy) {
      std::printf("\nPaintBoardImage of the whole %d x %d window: %.2f ms (see-through page %.2f ms, with the arrow "
                  "%.2f ms), %.2f (%.2f, %.2f) times one memcpy (%.2f ms), load %s\n",
                  kWidth, kHeight, *main, *page, *passing, *main / *copy, *page / *copy, *passing / *copy, *copy,
                  MachineLoad().c_str());
      const double worst = std::max({*main, *page, *passing});
      PrintGoal("see-through board: PaintBoardImage of the whole 1920 x 1080 window within 3 x memcpy",
                Figure(worst, 2, "ms"), Figure(*copy, 2, "ms memcpy"), worst / *copy, worst / *copy < 3);
    }
  });
}
