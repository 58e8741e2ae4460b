// WAV files imported as sound streams (the RIFF walk, the format checks, the
// copy and the coding), then decoded back to plain PCM.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/sound/WaveM.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFileM* files = new TFileM;
  static TPFile* board = new TPFile("");
  static const int fd = memfd_create("wav", 0);
  (void)files;
  if (size > (1 << 20) || fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  TVFile sound(board, "S!0");
  TVFile pcm(board, "*pcm");
  sound.Clear();
  if (TWaveM::ImportWavFile(sound, path) >= 0) {
    TWaveFormat format;
    TWaveM::DecodeToPcm(format, sound, pcm);
    pcm.Clear();
  }
  return 0;
}
