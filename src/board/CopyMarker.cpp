/*
 * Builds and reads the marker by which a copy is recognised. MarkerBytes packs the instance id
 * big-endian, followed by the four letters; WriteCopyMarker stores these bytes in the alpha of the
 * leading pixels and InstanceOfPictureMarker reassembles them. The text pair formats and parses
 * the decimal form.
 */
#include "board/CopyMarker.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/Img.h"

namespace {

constexpr std::string_view kLetters = "BRIS";
constexpr std::size_t kMarkerBytes = 8;
constexpr std::size_t kIdBytes = 4;

std::array<std::uint8_t, kMarkerBytes> MarkerBytes(std::uint32_t instance) {
  std::array<std::uint8_t, kMarkerBytes> bytes{};
  // Big-endian: instance 0x01020304 gives bytes 1, 2, 3, 4.
  for (std::size_t i = 0; i < kIdBytes; ++i) bytes[i] = static_cast<std::uint8_t>(instance >> (8 * (kIdBytes - 1 - i)));
  for (std::size_t i = 0; i < kLetters.size(); ++i) bytes[kIdBytes + i] = static_cast<std::uint8_t>(kLetters[i]);
  return bytes;
}

std::size_t PixelCount(const TImg& picture) {
  // A picture without pixels or with a non-positive side counts as zero pixels.
  if (!picture.HasPixels() || picture.Width <= 0 || picture.Height <= 0) return 0;
  return static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height);
}

}  // namespace

std::string CopyMarkerText(std::uint32_t instance) { return std::string(kLetters) + std::to_string(instance); }

std::optional<std::uint32_t> InstanceOfMarkerText(std::string_view text) {
  if (!text.starts_with(kLetters)) return std::nullopt;
  const char* first = text.data() + kLetters.size();
  const char* last = text.data() + text.size();
  std::uint32_t instance = 0;
  const auto [end, error] = std::from_chars(first, last, instance);
  // end == first means no digit followed the letters.
  if (error != std::errc{} || end == first) return std::nullopt;
  return instance;
}

void WriteCopyMarker(TImg& picture, std::uint32_t instance) {
  const auto bytes = MarkerBytes(instance);
  // A picture of five pixels receives only the first five marker bytes.
  const std::size_t count = std::min(kMarkerBytes, PixelCount(picture));
  for (std::size_t i = 0; i < count; ++i)
    picture.Pixels[i] = (picture.Pixels[i] & 0x00FFFFFFu) | (std::uint32_t{bytes[i]} << 24);
}

std::optional<std::uint32_t> InstanceOfPictureMarker(const TImg& picture) {
  auto bytes = MarkerBytes(0);
  const std::size_t count = std::min(kMarkerBytes, PixelCount(picture));
  // With fewer than four pixels, the id bytes cannot all be read.
  if (count < kIdBytes) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(picture.Pixels[i] >> 24);
  if (!std::equal(kLetters.begin(), kLetters.end(), bytes.begin() + kIdBytes)) return std::nullopt;
  std::uint32_t instance = 0;
  for (std::size_t i = 0; i < kIdBytes; ++i) instance = (instance << 8) | bytes[i];
  return instance;
}
