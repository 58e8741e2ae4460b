// Fuzz target for the camera start switch on a command line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/camera/CameraProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::string fields;
  // With no start switch found, the whole line is parsed as the fields, so the parser sees any
  // bytes.
  if (!FindCameraStartSwitch(line, fields)) fields = line;
  const TCameraStartRequest request = ParseCameraStart(fields);
  if (request.Valid) {
    if (request.Camera < 0 || request.Camera > kMaxCameraNumber || request.Width < 1 || request.Width > 65535 ||
        request.Height < 1 || request.Height > 65535)
      std::abort();
    // The request is written as a switch again and, past its first three characters, parsed anew;
    // it must stay valid with the same client and camera.
    const TCameraStartRequest again =
        ParseCameraStart(CameraStartSwitch(request.Client, request.Camera, request.Width, request.Height).substr(3));
    if (!again.Valid || again.Client != request.Client || again.Camera != request.Camera) std::abort();
  } else if (request.Camera != -1 || request.Width != 0 || request.Height != 0) {
    // A refused request must keep camera -1 and a size of 0 by 0.
    std::abort();
  }
  return 0;
}
