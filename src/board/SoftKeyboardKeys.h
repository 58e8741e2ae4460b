#pragma once

// The on-screen keyboard's keys and the rules by which a key edits the text
// of a table cell, apart from the engine that draws and places it.

#include <string>
#include <string_view>

#include "core/Rect.h"

// One keyboard: its grid and the labels shown on and typed by each key, row
// by row (index = row x Columns + column).
struct TSoftKeyboardLayout {
  int Columns = 0;
  int Rows = 0;
  const std::string_view* Shown = nullptr;
  const std::string_view* Typed = nullptr;
  int KeyCount() const { return Columns * Rows; }
};

const TSoftKeyboardLayout& NumericPadLayout();
const TSoftKeyboardLayout& KanaLayout();

// The label that deletes the last character.
inline constexpr std::string_view kSoftKeyBack = "≪";

// The cell's text after the key typed label; firstKey: the first key since
// the keyboard opened, which replaces the text unless it deletes.
std::string ApplySoftKey(std::string text, std::string_view label, bool firstKey);

// The key under (x, y) of a keyboard image at bounds (integer steps, as the
// keys are laid out); -1 outside the image.
int SoftKeyIndexAt(const TSoftKeyboardLayout& layout, const TRect& bounds, int x, int y);

// Where a w x h keyboard with keys of size s goes beside a part at partRect
// on a picture of width x height: below (or above, or at the bottom) a part
// wider than tall, right of (or left of, or at the right edge) a taller one.
TRect PlaceSoftKeyboard(const TRect& partRect, int w, int h, double s, int width, int height);
