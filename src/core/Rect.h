#pragma once

#include <cstdint>

// Half-open rectangle: left and top inside, right and bottom outside.
struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const TRect&) const = default;
};

TRect IntersectRects(const TRect& a, const TRect& b);

// Smallest rectangle holding both; an empty rectangle adds nothing.
inline TRect UniteRects(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
          a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The box of a width x height part, centred on its origin.
inline TRect CentredBox(int32_t width, int32_t height) {
  const int32_t left = -(width / 2);
  const int32_t top = -(height / 2);
  return TRect{left, top, left + width, top + height};
}
