// One pass of a screen recording over a whole 1920 x 1080 screen as the
// program makes it (the X11 recording source's grab, through shared memory
// where the server offers it, then the comparison of
// every row with the frame before and the writing of the changed band into
// the frame stream), against the 50 ms a frame has at 20 pages a second, and
// against a bare xcb_get_image of the same area on the same connection. The
// screen alternates between two pictures so that every pass finds change
// half the time, on an Xvfb of 1920 x 1080 that the program starts.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "ScreenPeer.h"
#include "media/capture/ScreenRecorder.h"
#include "platform/qt/X11Screen.h"
#include "storage/FileM.h"
#include "storage/VFile.h"
#include "support/XvfbServer.h"
#include "ui/capture/qt/X11Recording.h"

namespace {

constexpr TDesktopRect kScreen{0, 0, 1920, 1080};
constexpr double kFrameBudgetMs = 50.0;

// Paints a band of the root window so that the next grab differs.
void Repaint(xcb_connection_t* connection, bool on) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t colour = on ? 0xFF3366u : 0x33AA55u;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_BACK_PIXEL, &colour);
  xcb_clear_area(connection, 0, screen->root, 0, 400, 1920, 200);
  xcb_flush(connection);
}

void RecordingPass(benchmark::State& state, TRecordingSource* source, xcb_connection_t* connection) {
  TFileM files(64);
  TVFile frames(files.ScratchFile(), "*TempData");
  TCaptureRows rows;
  TScreenRecorder recorder(*source, frames, kScreen, TRecordingSettings{});
  bool on = false;
  for (auto _ : state) {
    state.PauseTiming();
    Repaint(connection, on = !on);
    if (frames.Size() > (256 << 20)) frames.Clear();
    state.ResumeTiming();
    const TScreenGrab grab = source->Grab(kScreen, rows);
    if (!grab.ok) state.SkipWithError(grab.failure.c_str());
    benchmark::DoNotOptimize(recorder.WriteChangedRows(0, rows));
  }
  SetPixelRate(state, double(kScreen.Width()) * kScreen.Height());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TXvfbServer server(1920, 1080);
  if (!UseServerAsDisplay(server, "screen recording: no X server to record")) return 1;
  QApplication application(argc, argv);
  const std::unique_ptr<TRecordingSource> source = MakeX11RecordingSource();
  if (!source) {
    std::printf("screen recording: the program does not run on X11\n");
    return 1;
  }
  benchmark::RegisterBenchmark("BM_RecordingPass", RecordingPass, source.get(), X11Connection())
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBareGetImage(kScreen);
  return ReportRuns([](const TTimesReporter& reporter) {
    const auto pass = reporter.Time("BM_RecordingPass/real_time");
    const auto bare = reporter.Time("BM_XcbGetImage/real_time");
    if (pass && bare) {
      std::printf("\nRecording pass of 1920 x 1080: %.2f ms, %.2f of the %.0f ms a frame has at 20 pages/s; "
                  "%.2f times a bare xcb_get_image (%.2f ms)\n",
                  *pass, *pass / kFrameBudgetMs, kFrameBudgetMs, *pass / *bare, *bare);
      PrintGoal("13 screen recording: grab and row comparison of 1920 x 1080 within a 20 pages/s frame",
                Figure(*pass, 2, "ms"), Figure(kFrameBudgetMs, 0, "ms frame"), *pass / kFrameBudgetMs,
                *pass < kFrameBudgetMs);
    }
  });
}
