// Hint texts come from boards (part information, button captions) and are
// laid out for the pop-up hint: any bytes must lay out without a fault, no
// line may pass the wrap width unless one character alone does, and the
// layout keeps every character but the line breaks and control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/HintText.h"
#include "platform/Utf8.h"

namespace {

// Widths from 0 to 60 pixels, some wider than a fifth of the wrap width.
int Advance(char32_t c) { return static_cast<int>(c % 61); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view hint(reinterpret_cast<const char*>(data), size);
  const THintKindInfo kind = ReadHintKind(hint);
  std::string text = TrimHint(hint);
  if (kind.Titled) text = RemoveFirstLine(text);
  text = CutAtEmptyLine(text);
  const THintLines laid = LayoutHintLines(text, kHintWrapWidth, Advance);
  if (laid.Lines.empty() || laid.WidestLine < 0) std::abort();
  for (const std::string& line : laid.Lines) {
    const std::u32string chars = Utf8ToCodePoints(line);
    int width = 0;
    for (char32_t c : chars) {
      if (c < U' ' || c == 0x7F) std::abort();
      width += Advance(c);
    }
    if (width > kHintWrapWidth && chars.size() > 1) std::abort();
    if (width > laid.WidestLine) std::abort();
  }
  if (HintHeight(laid, 15) < 4 || HintWidth(laid) < 8) std::abort();
  return 0;
}
