#pragma once

#include <string>

// The instance started with the camera start switch: no board and no
// window, only the camera server on the desktop's event loop (the
// desktop's cameras deliver their frames there). Answers the exit code.
int RunCameraServerInstance(const std::string& fields);
