/*
 * Reads icons by reading the file whole (at most 64 MB), decoding its bytes with DecodeIco and
 * handing the picture to the image; && stops at the first step that fails and returns false.
 */
#include "storage/IcoReader.h"

#include <vector>

#include "core/Bmp.h"
#include "core/PixelBuffer.h"
#include "platform/SafeFile.h"

namespace {

// Larger files are no icons.
constexpr std::int64_t kMaxIcoFileBytes = std::int64_t{64} << 20;

}  // namespace

bool ReadIcoBytes(const std::uint8_t* data, std::size_t size, TImg& out) {
  TDecodedImage picture;
  return DecodeIco(data, size, picture) && TakeDecodedPicture(out, picture);
}

bool ReadIcoFile(const std::string& path, TImg& out) {
  std::vector<std::uint8_t> bytes;
  return ReadWholeFile(path, bytes, kMaxIcoFileBytes) && ReadIcoBytes(bytes.data(), bytes.size(), out);
}
