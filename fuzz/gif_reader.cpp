// Fuzz target for the GIF reader of image parts: any bytes give a GIF whose
// frames lie on its screen, or none, and composing every frame stays on
// the canvas; a frame composed twice changes nothing the second time. The
// count that walks the blocks agrees with the frames read, and the frames a
// worker reads ahead are those read in one go.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "core/GifReader.h"
#include "core/GifReaderThread.h"
#include "core/Img.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const auto gif = ReadGif(data, size);
  const std::size_t count = CountGifFrames(data, size);
  if (count > kMaxGifFrames) std::abort();
  if (!gif) return 0;
  if (count != gif->Frames.size()) std::abort();
  {
    TGifReadAhead ahead(data, size, 1);
    for (std::size_t i = 1; i < gif->Frames.size(); ++i) {
      const std::optional<TGifFrame> frame = ahead.Take();
      if (!frame || frame->Indices != gif->Frames[i].Indices || frame->RowY != gif->Frames[i].RowY) std::abort();
    }
    if (ahead.Take() || ahead.Failed()) std::abort();
  }
  if (gif->Frames.empty() || gif->Frames.size() > kMaxGifFrames) std::abort();
  if (gif->Width > kMaxGifSide || gif->Height > kMaxGifSide || gif->LoopCount > 255) std::abort();
  for (const TGifFrame& frame : gif->Frames) {
    if (frame.Left < 0 || frame.ClippedWidth < 0 || frame.Left + frame.ClippedWidth > gif->Width) std::abort();
    if (frame.Indices.size() != frame.RowY.size() * static_cast<std::size_t>(frame.ClippedWidth)) std::abort();
    for (std::int32_t y : frame.RowY)
      if (y < 0 || y >= gif->Height) std::abort();
  }
  // Composing is checked on screens a fuzzer can afford to allocate.
  if (std::int64_t{gif->Width} * gif->Height > (1 << 20)) return 0;
  TImg canvas(gif->Width, gif->Height);
  for (const TGifFrame& frame : gif->Frames) {
    ComposeGifFrame(frame, canvas);
    if (ComposeGifFrame(frame, canvas)) std::abort();
  }
  return 0;
}
