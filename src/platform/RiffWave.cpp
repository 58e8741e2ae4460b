/*
 * Locates the format and data chunks of a RIFF WAVE file through a caller-given read function,
 * bounding every length by the form's end. FindRiffWaveInFile supplies a pread-based reader over a
 * regular file.
 */
#include "platform/RiffWave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

constexpr std::size_t kMaxFmtBytes = 4096;
// Chunks before the data chunk (lists, facts, padding) that are walked over
// at most: a file of millions of empty chunks is no sound.
constexpr int kMaxChunks = 4096;

bool Id(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

std::size_t ReadFd(void* context, std::uint64_t offset, void* buffer, std::size_t count) {
  const int fd = *static_cast<int*>(context);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd, static_cast<std::uint8_t*>(buffer) + done, count - done,
                              static_cast<off_t>(offset + done));
    // Errors and the end of the file both end the loop; the caller sees a short count.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

// Fmt offsets: tag at 0, channels at 2, rate at 4, block align at 12, bits at 14, all
// little-endian.
int TRiffWave::FormatTag() const { return Fmt.size() >= 16 ? GetLe16(&Fmt[0]) : 0; }
int TRiffWave::Channels() const { return Fmt.size() >= 16 ? GetLe16(&Fmt[2]) : 0; }
std::uint32_t TRiffWave::Rate() const { return Fmt.size() >= 16 ? GetLe32(&Fmt[4]) : 0; }
int TRiffWave::BlockAlign() const { return Fmt.size() >= 16 ? GetLe16(&Fmt[12]) : 0; }
int TRiffWave::Bits() const { return Fmt.size() >= 16 ? GetLe16(&Fmt[14]) : 0; }

bool TRiffWave::IsPlainPcm() const {
  const int bits = Bits();
  const int channels = Channels();
  // Stereo 16-bit PCM needs a block align of 2*16/8 = 4.
  return FormatTag() == 1 && (channels == 1 || channels == 2) && Rate() > 0 &&
         (bits == 8 || bits == 16 || bits == 24 || bits == 32) && BlockAlign() == channels * bits / 8;
}

bool FindRiffWave(TRiffRead read, void* context, std::uint64_t size, TRiffWave& wave) {
  wave = {};
  std::uint8_t head[12];
  if (size < 12 || read(context, 0, head, 12) != 12 || !Id(head, "RIFF") || !Id(head + 8, "WAVE")) return false;
  // The form ends where it says or where the file does, whichever is first.
  const std::uint64_t end = std::min<std::uint64_t>(size, 8 + std::uint64_t{GetLe32(head + 4)});
  std::uint64_t at = 12;
  bool haveFmt = false;
  // at + 8 <= end leaves room for a chunk header; the chunk cap bounds the loop even when every
  // length is zero.
  for (int chunks = 0; chunks < kMaxChunks && at + 8 <= end; ++chunks) {
    std::uint8_t chunk[8];
    if (read(context, at, chunk, 8) != 8) return false;
    const std::uint64_t length = GetLe32(chunk + 4);
    const std::uint64_t body = at + 8;
    if (Id(chunk, "fmt ")) {
      // The copy is capped by the chunk's length, by 4096 bytes and by what remains of the form,
      // so a false length cannot force a large allocation.
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>({length, kMaxFmtBytes, end - body}));
      wave.Fmt.resize(count);
      if (read(context, body, wave.Fmt.data(), count) != count) return false;
      haveFmt = true;
    } else if (Id(chunk, "data")) {
      // A data chunk before any fmt chunk fails the search.
      if (!haveFmt) return false;
      wave.DataOffset = body;
      wave.DataBytes = std::min(length, end - body);
      return wave.DataBytes > 0;
    }
    // Chunks are padded to an even length.
    at = body + length + (length & 1);
  }
  return false;
}

bool FindRiffWaveInFile(int fd, TRiffWave& wave) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return FindRiffWave(ReadFd, &fd, static_cast<std::uint64_t>(st.st_size), wave);
}
