/*
 * Backs the table dialogs' colour choosers and number edits. Show keeps the low 24 bits of a
 * colour and picks its entry. LeadingInteger reads the number at the start of an edit's text, and
 * TypedNumber holds it to the edit's range.
 */
#include "ui/tables/DialogControls.h"

#include <algorithm>
#include <cctype>
#include <limits>

void TColourControl::Show(std::uint32_t colour) {
  Colour = colour & 0xFFFFFFu;
  const std::uint32_t r = (Colour >> 16) & 0xFF, g = (Colour >> 8) & 0xFF, b = Colour & 0xFF;
  const auto pure = [](std::uint32_t c) { return c == 0 || c == 0xFF; };
  // Each channel that is 0 or 0xFF gives one bit. 0xFF00FF gives entry 1 | 4 = 5, while 0x808080
  // gives kOtherEntry.
  Entry = pure(r) && pure(g) && pure(b) ? int(r == 0xFF) | int(g == 0xFF) << 1 | int(b == 0xFF) << 2 : kOtherEntry;
}

std::uint32_t TColourControl::EntryColour(int entry) {
  // The inverse of Show for pure colours: entry 5 gives 0xFF00FF.
  return (entry & 1 ? 0xFF0000u : 0) | (entry & 2 ? 0x00FF00u : 0) | (entry & 4 ? 0x0000FFu : 0);
}

int LeadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Beyond any control's range: held where an int still holds it.
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -value : value);
}

// With Min 1 and Max 99, "150" gives 99 and an empty text gives 1.
int TypedNumber(const TNumberControl& edit) { return std::clamp(LeadingInteger(edit.Text), edit.Min, edit.Max); }
