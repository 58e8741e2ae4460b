// Drops from other programs: the bytes are split into typed parts (a byte
// picking the type, two bytes of length, the part's bytes; a short last part
// takes what is left). Whatever they hold, the drop read is one of the
// pending list's forms: files alone, or at most one item, "*2" alone exactly
// when a picture of a sane size came, every text valid UTF-8 and the
// exchange text short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/DropData.h"
#include "board/ExchangeMime.h"
#include "core/DecodedImage.h"
#include "platform/Utf8.h"

namespace {

const char* const kTypes[] = {"text/uri-list", "text/x-moz-url", "image/png", "image/jpeg", "image/bmp",
                              "text/plain",    "text/plain;charset=utf-8", kExchangeMimeType, "application/x-other"};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<TMimePart> parts;
  size_t at = 0;
  while (size - at >= 3) {
    const char* type = kTypes[data[at] % (sizeof kTypes / sizeof *kTypes)];
    size_t length = data[at + 1] | size_t{data[at + 2]} << 8;
    at += 3;
    if (length > size - at) length = size - at;
    parts.push_back({type, std::vector<std::uint8_t>(data + at, data + at + length)});
    at += length;
  }
  const TDropData drop = DecodeDropData(parts);
  Check(drop.Items.size() <= 1);
  Check(drop.Files.empty() || drop.Items.empty());
  for (const std::string& path : drop.Files)
    Check(!path.empty() && path.front() == '/' && path.find('\0') == std::string::npos);
  const bool picture = drop.Items.size() == 1 && drop.Items.front() == "*2";
  Check(picture == drop.Picture.HasPixels());
  if (picture) Check(IsSanePictureSize(drop.Picture.Width, drop.Picture.Height));
  for (const std::string& item : drop.Items) {
    Check(item.starts_with("*1") || item.starts_with("*2") || item.starts_with("*3"));
    Check(IsValidUtf8(item));
  }
  Check(IsValidUtf8(drop.Title) && IsValidUtf8(drop.Exchange) && drop.Exchange.size() <= 4096);
  return 0;
}
