#pragma once

// Bitmaps for the tests of text masks.

#include "platform/MonoBitmap.h"

// A blank bitmap of the given size.
inline TMonoBitmap Sized(int width, int height) {
  TMonoBitmap bitmap;
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  return bitmap;
}

// How many of the bitmap's bits are set.
inline int CountInk(const TMonoBitmap& bitmap) {
  int ink = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) ink += bitmap.Pixel(x, y);
  return ink;
}
