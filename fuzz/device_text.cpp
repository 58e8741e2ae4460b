// Fuzz target for the device texts of serial parts: any text splits into a
// port, a speed that is never negative and a key, each a piece of the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/SerialPort.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TDeviceText split = SplitDeviceText(text);
  if (split.Speed < 0) std::abort();
  if (text.find(split.Port) != 0 || text.find(split.Key) == std::string::npos) std::abort();
  // A path is taken as it is; a COM name is only looked up, never opened here.
  const std::string path = SerialDevicePath(split.Port);
  if (!split.Port.empty() && split.Port[0] == '/' && path != split.Port) std::abort();
  return 0;
}
