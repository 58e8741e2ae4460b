// Fuzz target for media files opened through the decoder library (movies,
// sounds and pictures that are neither boards nor our own formats): any
// bytes open or are refused, and what opens gives frames of the size it
// announced and sound in whole sample frames.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Img.h"
#include "media/MediaFile.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFileM* files = new TFileM;
  static TPFile* board = new TPFile("");
  static const int fd = memfd_create("media", 0);
  (void)files;
  if (size > (1 << 16) || fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  TMediaFile media;
  if (!media.Open("/proc/self/fd/" + std::to_string(fd))) return 0;
  const TMediaInfo& info = media.Info();
  if (!info.Video && !info.Sound) std::abort();
  if (info.Video && (info.Width < 1 || info.Width > 16384 || info.Height < 1 || info.Height > 16384)) std::abort();
  if (!(info.Length() >= 0)) std::abort();
  // Small pictures only: the sides are checked, not the memory of a fuzzer.
  if (info.Video && std::int64_t{info.Width} * info.Height <= 512 * 512) {
    TImg frame(TRect{0, 0, info.Width, info.Height});
    for (const double t : {0.0, 0.5, 0.25, 3.0}) media.FrameAt(t, frame);
    media.Rewind(0.1);
    media.FrameAt(0.2, frame);
  }
  if (info.Sound) {
    TVFile pcm(board, "*pcm");
    pcm.Clear();
    media.ReadSound(0, 0.5, pcm, nullptr);
    if (pcm.Size() % info.Audio.BlockAlign != 0) std::abort();
  }
  return 0;
}
