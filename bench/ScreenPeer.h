#pragma once

// What the screen benchmarks share: the Xvfb they start as the display of
// the program's Qt application, and their peer, a bare xcb_get_image of the
// same area on the program's own X connection.

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "platform/Desktop.h"
#include "platform/qt/X11Screen.h"
#include "support/XvfbServer.h"

// Makes the server the display of the Qt application made next; false, after
// printing the failure behind `missing`, when the server did not start.
inline bool UseServerAsDisplay(const TXvfbServer& server, const char* missing) {
  if (!server.Running()) {
    std::printf("%s: %s\n", missing, server.Failure().c_str());
    return false;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}

inline void BareGetImage(benchmark::State& state, xcb_connection_t* connection, TDesktopRect area) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (auto _ : state) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, area.left, area.top, area.Width(), area.Height(),
                      ~0u),
        nullptr);
    if (!reply) state.SkipWithError("xcb_get_image failed");
    benchmark::DoNotOptimize(reply);
    std::free(reply);
  }
  SetPixelRate(state, double(area.Width()) * area.Height());
}

// The peer, BM_XcbGetImage, registered after the benchmark it is the peer of.
inline void RegisterBareGetImage(TDesktopRect area) {
  benchmark::RegisterBenchmark("BM_XcbGetImage", BareGetImage, X11Connection(), area)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}
