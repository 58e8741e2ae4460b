#pragma once

#include <string>

class TCaptureServerF;
class TCameraListener;

// Makes ready a camera server for the fields after "/*2": listens on the
// camera's socket and takes the client of the switch. False when the fields
// are malformed (the instance then ends at once rather than linger hidden)
// or another server already serves that camera.
bool StartCameraServer(const std::string& fields, TCaptureServerF& server, TCameraListener& listener);

// A camera server without a desktop event loop: serves the listener and
// ticks every 5 ms until the last client left. The process's exit code.
int RunCameraServer(const std::string& fields);
