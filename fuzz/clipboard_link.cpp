// Links and copy markers offered on the clipboard by other programs: the
// first byte picks the reader ("text/x-moz-url", a one-line
// "text/uri-list", the marker text), the rest are the bytes offered. A link
// read is valid UTF-8 of at most 8192 bytes with a scheme and no blank or
// control character; a marker read names the id that written again reads
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/ClipboardLink.h"
#include "board/CopyMarker.h"
#include "platform/Utf8.h"

namespace {

void CheckLink(const std::string& link) {
  if (link.empty()) return;
  if (link.size() > 8192 || !IsValidUtf8(link) || link.find(':') == std::string::npos) std::abort();
  for (char c : link)
    if (static_cast<unsigned char>(c) <= ' ') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: CheckLink(LinkOfMozUrl(bytes)); break;
    case 1: CheckLink(SingleLinkOfUriList(bytes)); break;
    default:
      if (const auto instance = InstanceOfMarkerText(bytes))
        if (InstanceOfMarkerText(CopyMarkerText(*instance)) != instance) std::abort();
      break;
  }
  return 0;
}
