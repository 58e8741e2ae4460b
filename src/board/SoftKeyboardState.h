#pragma once

#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "core/Rect.h"
#include "model/ObjRef.h"

enum class TSoftKeyboardMode : std::uint8_t { Closed = 0, NumericPad = 3, Kana = 4 };

// The on-screen keyboard of a table part: which one is open, for which
// table, its picture and place, and the key and cell it remembers.
struct TSoftKeyboardState {
  TSoftKeyboardMode Mode = TSoftKeyboardMode::Closed;
  // The table part being typed into.
  TObjRef Part;
  // The keyboard's picture; its bounds are its place on the board picture
  // (client pixels). None while closed.
  std::unique_ptr<TImg> Image;
  // The picture's bounds at placement and at each press on it.
  TRect Rect;
  // The key pressed last, -1 when none since opening.
  int LastKey = -1;
  // The table's selected cell, given back when the keyboard reopens.
  std::int32_t Column = -1;
  std::int32_t Row = -1;
};
