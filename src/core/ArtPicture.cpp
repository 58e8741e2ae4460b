/*
 * Reads the program's fixed-size PNG pictures: LoadArtPicture reads a file of at most
 * kMaxArtFileBytes whole and hands its bytes to DecodeArtPicture, which matches the header's width
 * and height to the asked ones, decodes, then checks the decoded size again.
 */
#include "core/ArtPicture.h"

#include <cstring>
#include <vector>

#include "core/Png.h"
#include "platform/SafeFile.h"

namespace {

// Far more than any 32-pixel-high strip of pictures needs.
constexpr int64_t kMaxArtFileBytes = 1 << 20;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The signature, then the header chunk: length 13, "IHDR", width, height.
bool HeaderHasSize(const uint8_t* data, size_t size, int32_t width, int32_t height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 24 bytes cover the 8-byte signature, the chunk length, "IHDR", width and height.
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0) return false;
  if (BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  return BigEndian32(data + 16) == static_cast<uint32_t>(width) &&
         BigEndian32(data + 20) == static_cast<uint32_t>(height);
}

}  // namespace

bool DecodeArtPicture(const uint8_t* data, size_t size, int32_t width, int32_t height, TDecodedImage& out) {
  // The size test runs before HeaderHasSize, so its casts to uint32_t only ever see positive
  // values.
  if (!data || width <= 0 || height <= 0 || !HeaderHasSize(data, size, width, height)) return false;
  TDecodedImage picture;
  if (!DecodePng(data, size, picture) || picture.Width != width || picture.Height != height ||
      picture.Pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return false;
  // The picture is decoded into a local first, so out keeps its old contents on any failure.
  out = std::move(picture);
  return true;
}

bool LoadArtPicture(const std::string& path, int32_t width, int32_t height, TDecodedImage& out) {
  std::vector<uint8_t> bytes;
  return ReadWholeFile(path, bytes, kMaxArtFileBytes) &&
         DecodeArtPicture(bytes.data(), bytes.size(), width, height, out);
}
