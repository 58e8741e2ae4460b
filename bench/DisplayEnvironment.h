#pragma once

// Where a program started by a benchmark shows itself and keeps its files:
// the X server the benchmark started (Xvfb), or the offscreen platform when
// there is none, and a home, configuration and runtime folder of the
// benchmark's own, so that the user's settings play no part.

#include <string>
#include <vector>

#include "support/XvfbServer.h"

inline std::vector<std::string> DisplayEnvironment(const std::string& folder, const TXvfbServer& server) {
  std::vector<std::string> env{"HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config",
                               "XDG_RUNTIME_DIR=" + folder};
  if (server.Running()) {
    env.push_back("DISPLAY=" + server.Display());
    env.push_back("QT_QPA_PLATFORM=xcb");
  } else {
    env.push_back("QT_QPA_PLATFORM=offscreen");
  }
  return env;
}
