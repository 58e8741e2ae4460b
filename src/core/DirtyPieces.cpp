#include "core/DirtyPieces.h"

#include <cstdint>
#include <limits>

namespace {

// Pixels a paint of its own is worth: two rectangles whose box adds no more
// than this to them are painted as one.
constexpr std::int64_t kSeparatePaintPixels = 64 * 64;

std::int64_t Area(const TRect& r) { return r.IsEmpty() ? 0 : std::int64_t{r.Width()} * r.Height(); }

// What painting the two as one box costs over painting each.
std::int64_t JoinCost(const TRect& a, const TRect& b) { return Area(UniteRects(a, b)) - Area(a) - Area(b); }

bool Meet(const TRect& a, const TRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The piece to join with the rectangle: one it meets or nearly touches; when
// no place is free, the cheapest to join; otherwise none (-1).
int JoinWith(std::span<const TRect> pieces, const TRect& rect, bool full) {
  int cheapest = -1;
  std::int64_t cheapestCost = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
    const std::int64_t cost = JoinCost(pieces[i], rect);
    if (Meet(pieces[i], rect) || cost <= kSeparatePaintPixels) return i;
    if (cost < cheapestCost) cheapest = i, cheapestCost = cost;
  }
  return full ? cheapest : -1;
}

}  // namespace

void TDirtyPieces::Add(const TRect& rect) {
  if (rect.IsEmpty()) return;
  TRect piece = rect;
  // A joined piece may reach others: joined until none is left to join.
  for (int i; (i = JoinWith(Pieces(), piece, Count == kMaxPieces)) >= 0;) {
    piece = UniteRects(piece, Rects[i]);
    Rects[i] = Rects[--Count];
  }
  Rects[Count++] = piece;
}

TRect TDirtyPieces::Bounds() const {
  TRect box;
  for (const TRect& r : Pieces()) box = UniteRects(box, r);
  return box;
}
