// Fuzz target for a camera part's text (interval, recording size, requested
// size, transparent colour) and the board's camera words, as a board file
// brings them.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "media/camera/CameraSettings.h"
#include "media/camera/CameraFrame.h"
#include "platform/LittleEndian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int w = 0, h = 0;
  RequestedSizeFromText(text, 320, 240, w, h);
  if (w < 1 || w > 65535 || h < 1 || h > 65535) std::abort();
  if (size >= 16) {
    std::array<std::int32_t, 4> words{};
    for (int i = 0; i < 4; ++i) words[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(GetLe32(data + 4 * i));
    const TCameraChoices choices = ChoicesFromDefaults(words);
    if (choices.CaptureItem < 0 || choices.CaptureItem >= static_cast<int>(kCaptureSizes.size()) ||
        choices.DisplayItem < 0 || choices.DisplayItem >= static_cast<int>(kDisplaySizes.size()) ||
        choices.RecordingItem < 0 || choices.RecordingItem >= static_cast<int>(kRecordingSizes.size()))
      std::abort();
  }
  return 0;
}
