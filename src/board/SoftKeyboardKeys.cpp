/*
 * Keeps the two fixed keyboard layouts and the stateless rules the engine uses to turn a press
 * point into a key, a key into new cell text, and a keyboard size into a place beside its table.
 * The numeric pad shows full-width digits but types ASCII ones, while the kana board types exactly
 * what it shows. Edits work on whole UTF-8 characters at the end of the text, so deleting, voicing
 * or appending never splits a multi-byte character.
 */
#include "board/SoftKeyboardKeys.h"

#include <algorithm>
#include <array>

namespace {

using namespace std::string_view_literals;

// Twelve labels, row by row, for 3 columns by 4 rows. The key shown as " -." types "-", which
// ApplySoftKey turns into a point after non-blank text.
constexpr std::array<std::string_view, 12> kPadShown{"７"sv, "８"sv, "９"sv, "４"sv, "５"sv, "６"sv,
                                                     "１"sv, "２"sv, "３"sv, "≪"sv, "０"sv, " -."sv};
constexpr std::array<std::string_view, 12> kPadTyped{"7"sv, "8"sv, "9"sv, "4"sv, "5"sv, "6"sv,
                                                     "1"sv, "2"sv, "3"sv, "≪"sv, "0"sv, "-"sv};
// Eleven columns by five rows, with the same array for shown and typed labels. The "〝" and "°"
// keys change the last character instead of appending.
constexpr std::array<std::string_view, 55> kKana{
    "ゃ"sv, "わ"sv, "ら"sv, "や"sv, "ま"sv, "は"sv, "な"sv, "た"sv, "さ"sv, "か"sv, "あ"sv,  //
    "ゅ"sv, "を"sv, "り"sv, "ゆ"sv, "み"sv, "ひ"sv, "に"sv, "ち"sv, "し"sv, "き"sv, "い"sv,  //
    "ょ"sv, "ん"sv, "る"sv, "よ"sv, "む"sv, "ふ"sv, "ぬ"sv, "つ"sv, "す"sv, "く"sv, "う"sv,  //
    "っ"sv, "ー"sv, "れ"sv, "〝"sv, "め"sv, "へ"sv, "ね"sv, "て"sv, "せ"sv, "け"sv, "え"sv,  //
    "≪"sv, "\u3000"sv, "ろ"sv, "°"sv, "も"sv, "ほ"sv, "の"sv, "と"sv, "そ"sv, "こ"sv, "お"sv};

// These arrays are paired by index: a last character found in the first list is swapped for its
// partner in the second. kHa and kSemiVoiced pair the same way.
constexpr std::array<std::string_view, 20> kUnvoiced{"か"sv, "き"sv, "く"sv, "け"sv, "こ"sv, "さ"sv, "し"sv,
                                                     "す"sv, "せ"sv, "そ"sv, "た"sv, "ち"sv, "つ"sv, "て"sv,
                                                     "と"sv, "は"sv, "ひ"sv, "ふ"sv, "へ"sv, "ほ"sv};
constexpr std::array<std::string_view, 20> kVoiced{"が"sv, "ぎ"sv, "ぐ"sv, "げ"sv, "ご"sv, "ざ"sv, "じ"sv,
                                                   "ず"sv, "ぜ"sv, "ぞ"sv, "だ"sv, "ぢ"sv, "づ"sv, "で"sv,
                                                   "ど"sv, "ば"sv, "び"sv, "ぶ"sv, "べ"sv, "ぼ"sv};
constexpr std::array<std::string_view, 5> kHa{"は"sv, "ひ"sv, "ふ"sv, "へ"sv, "ほ"sv};
constexpr std::array<std::string_view, 5> kSemiVoiced{"ぱ"sv, "ぴ"sv, "ぷ"sv, "ぺ"sv, "ぽ"sv};

const TSoftKeyboardLayout kPadLayout{3, 4, kPadShown.data(), kPadTyped.data()};
const TSoftKeyboardLayout kKanaLayout{11, 5, kKana.data(), kKana.data()};

// Where the text's last UTF-8 character begins.
std::size_t LastCharStart(const std::string& text) {
  // Steps back over UTF-8 continuation bytes (10xxxxxx). Empty text gives 0, so erasing from there
  // removes nothing. For example, "a" followed by a 3-byte character gives 1.
  std::size_t i = text.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
  }
  return i;
}

template <std::size_t N>
void ReplaceLast(std::string& text, const std::array<std::string_view, N>& from,
                 const std::array<std::string_view, N>& to) {
  // When the last character matches no entry, or the text is empty, the text is left unchanged.
  const std::size_t start = LastCharStart(text);
  const std::string_view last = std::string_view(text).substr(start);
  for (std::size_t i = 0; i < N; ++i)
    if (last == from[i]) {
      text.replace(start, std::string::npos, to[i]);
      return;
    }
}

bool BlankOnly(const std::string& text) {
  // Empty text counts as blank.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

const TSoftKeyboardLayout& NumericPadLayout() { return kPadLayout; }
const TSoftKeyboardLayout& KanaLayout() { return kKanaLayout; }

std::string ApplySoftKey(std::string text, std::string_view label, bool firstKey) {
  // Back on the first key deletes from the existing text instead of clearing it.
  if (firstKey && label != kSoftKeyBack) text.clear();
  if (label == kSoftKeyBack) {
    text.erase(LastCharStart(text));
  } else if (label == "〝") {
    ReplaceLast(text, kUnvoiced, kVoiced);
  } else if (label == "°") {
    ReplaceLast(text, kHa, kSemiVoiced);
  } else if (label == "-") {
    // For example, "" becomes "-", "3" becomes "3." and "-" becomes "-.".
    text += BlankOnly(text) ? "-" : ".";
  } else {
    text += label;
  }
  return text;
}

int SoftKeyIndexAt(const TSoftKeyboardLayout& layout, const TRect& bounds, int x, int y) {
  if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return -1;
  const std::int64_t c = layout.Columns, r = layout.Rows;
  // Column is Columns * dx / Width and row is Rows * dy / Height, truncated. For example, the pad
  // at 120 x 160 with a press at offset (70, 100) gives column 1, row 2, key 7. Points inside the
  // bounds stay below KeyCount.
  const std::int64_t k = c * (x - bounds.left) / bounds.Width() + c * (r * (y - bounds.top) / bounds.Height());
  return static_cast<int>(k);
}

TRect PlaceSoftKeyboard(const TRect& part, int w, int h, double s, int width, int height) {
  const int step = static_cast<int>(s);
  int left = 0, top = 0;
  // For example, with height 600, a wide part at top 300 and bottom 500, and h 200, there is no
  // room below (100). The keyboard goes above at 300 - 200 = 100, offset one key right of the part
  // and clamped to the picture.
  if (part.Width() > part.Height()) {
    top = part.bottom;
    if (h >= height - part.bottom) top = h >= part.top ? height - h : part.top - h;
    left = std::clamp(part.left + step, 0, std::max(0, width - w));
  } else {
    left = part.right;
    if (w >= width - part.right) left = w >= part.left ? width - w : part.left - w;
    top = std::clamp(part.top + step, 0, std::max(0, height - h));
  }
  return {left, top, left + w, top + h};
}
