#pragma once

#include <array>
#include <span>

#include "core/Rect.h"

// An area waiting to be painted, kept as a few rectangles that do not meet:
// changes far apart (the end of a stroke and a button of the bar) are each
// painted on their own instead of together with everything between them.
// Rectangles that meet, or whose box is hardly larger than the two, are
// joined; past the last free place the closest pair is joined.
class TDirtyPieces {
 public:
  static constexpr int kMaxPieces = 4;

  void Clear() { Count = 0; }
  void Add(const TRect& rect);
  std::span<const TRect> Pieces() const { return {Rects.data(), static_cast<std::size_t>(Count)}; }
  // The smallest rectangle holding every piece.
  TRect Bounds() const;

 private:
  std::array<TRect, kMaxPieces> Rects{};
  int Count = 0;
};
