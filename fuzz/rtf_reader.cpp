// RTF comes from boards, the clipboard and files: any bytes must read
// without a fault or a hang, and what was read must write and read back to
// the same RTF.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "parts/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TRichText text;
  ReadRtf(bytes, text);
  const std::string written = WriteRtf(text);
  TRichText again;
  if (!ReadRtf(written, again)) __builtin_trap();
  if (WriteRtf(again) != written || again.PlainText() != text.PlainText()) __builtin_trap();
  // The engine's own operations on what was read.
  again.Delete(static_cast<int>(size % 7), static_cast<int>(size % 13));
  again.ChangeFormats([](TCharFormat& format) { format.SetPoints(format.Points() * 3 / 2); });
  return 0;
}
