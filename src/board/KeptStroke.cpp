// The stroke the quick buttons act on: its region with the drawing before
// and after it, its outline for the cut, and taking it off the page so that
// the one-step restore brings it back.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/TmExeDM.h"

void TTmExeDM::MakeStrokeOutline() {
  if (DrawWidth <= 0 || DrawHeight <= 0) return;
  const TPointD a = BoardToPlane(WindowToBoard(PressPoint.x, PressPoint.y));
  const TPointD b = BoardToPlane(WindowToBoard(LastPointerPos.x, LastPointerPos.y));
  const double limit = 4.0 * std::max(DrawWidth, DrawHeight);
  auto half = [limit](double v) { return static_cast<std::int32_t>(std::round(std::clamp(2 * v, -limit, limit))); };
  if (!StrokeTrace.empty()) StrokeTrace.Line(DrawWidth, DrawHeight, half(a.x), half(a.y), half(b.x), half(b.y));
  const std::size_t plane = static_cast<std::size_t>(DrawHeight + 2) * static_cast<std::size_t>(DrawWidth);
  CutMask.assign(2 * plane + 4, 0);
  std::copy_n(StrokeTrace.data(), std::min(plane, StrokeTrace.size()), CutMask.begin());
  CutMaskWidth = DrawWidth;
  CutMaskHeight = DrawHeight;
  CutRect = StrokeBounds;
}

void TTmExeDM::KeepStrokeRegion(bool withOutline) {
  if (withOutline) MakeStrokeOutline();
  TKeptStroke& k = KeptStroke;
  k.PlaneWidth = k.PlaneHeight = 0;
  k.Region = {};
  const std::int32_t w = DrawWidth, h = DrawHeight;
  if (!DrawBuffer || w <= 0 || h <= 0 || SnapshotWidth != w || SnapshotHeight != h ||
      DrawSnapshot.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return;
  // Nothing differs: the empty rectangle at the plane's far corner.
  TRect region{w, h, w, h};
  bool any = false;
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* after = DrawBuffer + static_cast<std::int64_t>(y) * w;
    const std::uint8_t* before = DrawSnapshot.data() + static_cast<std::int64_t>(y) * w;
    if (std::memcmp(after, before, static_cast<std::size_t>(w)) == 0) continue;
    std::int32_t first = 0, last = w - 1;
    while (after[first] == before[first]) ++first;
    while (after[last] == before[last]) --last;
    region = any ? TRect{std::min(region.left, first), region.top, std::max(region.right, last + 1), y + 1}
                 : TRect{first, y, last + 1, y + 1};
    any = true;
  }
  k.PlaneWidth = w;
  k.PlaneHeight = h;
  k.Region = region;
  const std::size_t bytes = static_cast<std::size_t>(region.Width()) * static_cast<std::size_t>(region.Height());
  k.After.assign(bytes, 0);
  k.Before.assign(bytes, 0);
  for (std::int32_t y = region.top; y < region.bottom; ++y) {
    const std::int64_t at = static_cast<std::int64_t>(y) * w + region.left;
    const std::size_t row = static_cast<std::size_t>(y - region.top) * static_cast<std::size_t>(region.Width());
    std::memcpy(k.After.data() + row, DrawBuffer + at, static_cast<std::size_t>(region.Width()));
    std::memcpy(k.Before.data() + row, DrawSnapshot.data() + at, static_cast<std::size_t>(region.Width()));
  }
}

void TTmExeDM::RemoveLastStroke() {
  TKeptStroke& k = KeptStroke;
  if (k.PlaneWidth <= 0 || k.PlaneWidth != DrawWidth || k.PlaneHeight != DrawHeight || k.Region.IsEmpty() ||
      SnapshotWidth != DrawWidth || SnapshotHeight != DrawHeight)
    return;
  const std::size_t bytes = static_cast<std::size_t>(k.Region.Width()) * static_cast<std::size_t>(k.Region.Height());
  if (k.After.size() != bytes || k.Before.size() != bytes) return;
  // Where the stroke changed the page, the snapshot takes the given side.
  auto putBack = [this, &k](const std::vector<std::uint8_t>& side) {
    for (std::int32_t y = k.Region.top; y < k.Region.bottom; ++y) {
      const std::int64_t at = static_cast<std::int64_t>(y) * DrawWidth + k.Region.left;
      const std::size_t row = static_cast<std::size_t>(y - k.Region.top) * static_cast<std::size_t>(k.Region.Width());
      for (std::int32_t x = 0; x < k.Region.Width(); ++x) {
        const std::size_t i = row + static_cast<std::size_t>(x);
        if (k.Before[i] != k.After[i]) DrawSnapshot[static_cast<std::size_t>(at + x)] = side[i];
      }
    }
  };
  putBack(k.Before);
  RestoreDrawSnapshot();
  EnsureSnapshotBuffers();
  // The whole page is kept again: the swap left the snapshot holding the
  // drawing as it was before it, beyond the stroke's region too.
  SaveFullDrawSnapshot();
  if (SnapshotWidth == DrawWidth && SnapshotHeight == DrawHeight) putBack(k.After);
}
