// A screen grab of a 1920 x 135 strip (an eighth of a full-HD screen) as the
// board asks for it (TDesktop::GrabScreen of the Qt desktop, into a picture),
// against a bare xcb_get_image of the same strip on the same connection, on
// an Xvfb of 1920 x 1080 that the program starts.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "ScreenPeer.h"
#include "core/Img.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/X11Screen.h"
#include "support/XvfbServer.h"

namespace {

constexpr TDesktopRect kStrip{0, 472, 1920, 607};

void GrabThroughTheDesktop(benchmark::State& state, TDesktop& desktop) {
  TImg picture(kStrip.Width(), kStrip.Height());
  for (auto _ : state) {
    const TScreenGrab grab = desktop.GrabScreen(kStrip, picture);
    if (!grab.ok) state.SkipWithError(grab.failure.c_str());
    benchmark::DoNotOptimize(picture.Pixels);
  }
  SetPixelRate(state, double(kStrip.Width()) * kStrip.Height());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TXvfbServer server(1920, 1080);
  if (!UseServerAsDisplay(server, "screen grab: no X server to grab from")) return 1;
  QApplication application(argc, argv);
  TQtDesktop desktop;
  benchmark::RegisterBenchmark("BM_GrabScreen", GrabThroughTheDesktop, std::ref(desktop))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RegisterBareGetImage(kStrip);
  return ReportRuns([](const TTimesReporter& reporter) {
    const auto grab = reporter.Time("BM_GrabScreen/real_time");
    const auto bare = reporter.Time("BM_XcbGetImage/real_time");
    if (grab && bare)
      std::printf("\nGrabScreen of a 1920 x 135 strip: %.3f ms, %.2f times a bare xcb_get_image (%.3f ms)\n", *grab,
                  *grab / *bare, *bare);
  });
}
