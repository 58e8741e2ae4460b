// The one-step snapshot of the current page's drawing, and the repaint of
// the area in which two drawings differ.
#include <algorithm>
#include <cstring>
#include <new>

#include "board/PlaneRepaint.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"

namespace {

// The smallest rectangle holding every byte in which the two planes of
// width x height differ; empty when none does.
TRect FindDifference(const std::uint8_t* a, const std::uint8_t* b, std::int32_t width, std::int32_t height) {
  // Stays empty while no row differs; the first differing row sets the box and later rows only
  // widen it and move its bottom down.
  TRect box;
  bool any = false;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* ra = a + static_cast<std::int64_t>(y) * width;
    const std::uint8_t* rb = b + static_cast<std::int64_t>(y) * width;
    // Equal rows are skipped with one memcmp; a row that differs is certain to stop both scans
    // below inside the row.
    if (std::memcmp(ra, rb, static_cast<std::size_t>(width)) == 0) continue;
    std::int32_t first = 0, last = width - 1;
    while (ra[first] == rb[first]) ++first;
    while (ra[last] == rb[last]) --last;
    // For the first differing row the merge that follows leaves this box unchanged; for later rows
    // top keeps the first row's value.
    if (!any) box = {first, y, last + 1, y + 1};
    box = {std::min(box.left, first), box.top, std::max(box.right, last + 1), y + 1};
    any = true;
  }
  return box;
}

}  // namespace

// Any size change drops the snapshot as invalid, so a restore never copies bytes laid out for
// another width.
void TTmExeDM::NewSnapshotBuffers() {
  // A fresh block holds nothing that a restore could bring back.
  SnapshotHeld.SnapshotValid = 0;
  SnapshotHeld.DrawSnapshot.clear();
  StrokeTrace.Free();
  SnapshotHeld.SnapshotWidth = SnapshotHeld.SnapshotHeight = 0;
  if (DrawWidth > 0 && DrawHeight > 0) {
    // The snapshot and the stroke trace get blocks of the same size.
    const std::size_t bytes = static_cast<std::size_t>(DrawHeight + 2) * DrawWidth + 4;
    try {
      SnapshotHeld.DrawSnapshot = TZeroedBuffer(bytes);
      StrokeTrace.Allocate(bytes);
      StrokeTrace.Forget(DrawWidth);
      // An empty buffer is treated like a failed allocation so both paths release both buffers the
      // same way.
      if (SnapshotHeld.DrawSnapshot.empty() || StrokeTrace.empty()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
      // Without a snapshot there is nothing to restore; the next call tries again.
      SnapshotHeld.DrawSnapshot.clear();
      StrokeTrace.Free();
      // SnapshotWidth and SnapshotHeight stay 0 here, which makes EnsureSnapshotBuffers call again
      // on its next use.
      return;
    }
    SnapshotHeld.SnapshotWidth = DrawWidth;
    SnapshotHeld.SnapshotHeight = DrawHeight;
  }
  // The whole plane counts as dirty, so the next SaveDrawSnapshot copies every byte into the fresh
  // block.
  SnapshotHeld.SnapshotDirtyRect = {0, 0, DrawWidth, DrawHeight};
}

void TTmExeDM::EnsureSnapshotBuffers() {
  // Reallocates when the plane's size changed or when a plane exists but the earlier allocation
  // failed.
  if (SnapshotHeld.SnapshotWidth != DrawWidth || SnapshotHeld.SnapshotHeight != DrawHeight || (DrawWidth > 0 && SnapshotHeld.DrawSnapshot.empty()))
    NewSnapshotBuffers();
}

void TTmExeDM::CopyWholePlaneToSnapshot() {
  const std::size_t bytes = static_cast<std::size_t>(DrawWidth) * static_cast<std::size_t>(DrawHeight);
  // Pages of the plane nobody touched are zeros: copying them would only
  // fault in both sides, the slowest part of sizing a large board.
  TTmDrawDataCache* entry = CurrentDrawDataCache;
  // Both sides are known to be zeros only when the current plane is the cache entry's untouched
  // colour plane.
  if (entry && entry->HasPlane() && DrawBuffer == entry->ColourPlane() && entry->PlaneUntouched()) {
    if (SnapshotHeld.DrawSnapshot.IsUntouched(0, bytes)) return;
    // A freshly zeroed block replaces the old snapshot instead of clearing it byte by byte; if
    // that block cannot be had, the plain copy below runs.
    TZeroedBuffer fresh(SnapshotHeld.DrawSnapshot.size());
    if (!fresh.empty()) {
      SnapshotHeld.DrawSnapshot = std::move(fresh);
      return;
    }
  }
  std::memcpy(SnapshotHeld.DrawSnapshot.data(), DrawBuffer, bytes);
}

void TTmExeDM::SaveDrawSnapshot() {
  EnsureSnapshotBuffers();
  // Cleared first, so a failure to get buffers or a plane leaves nothing that a restore would use.
  SnapshotHeld.SnapshotValid = 0;
  if (SnapshotHeld.DrawSnapshot.empty() || !DrawBuffer) return;
  SnapshotHeld.SnapshotValid = 1;
  // StrokeRect is in window pixels, the snapshot in drawing-plane pixels.
  if (!StrokeRect.IsEmpty()) SnapshotHeld.SnapshotDirtyRect = UniteRects(SnapshotHeld.SnapshotDirtyRect, WindowRectToPlane(StrokeRect));
  const TRect plane{0, 0, DrawWidth, DrawHeight};
  const TRect& d = SnapshotHeld.SnapshotDirtyRect;
  // The dirty area grows by one pixel on each side and is clipped to the plane: dirty {10, 10, 20,
  // 20} copies {9, 9, 21, 21}; an empty dirty area copies no row.
  const TRect copy = d.IsEmpty() ? TRect{} : IntersectRects({d.left - 1, d.top - 1, d.right + 1, d.bottom + 1}, plane);
  if (copy == plane) {
    CopyWholePlaneToSnapshot();
  } else {
    for (std::int32_t y = copy.top; y < copy.bottom; ++y) {
      const std::int64_t at = static_cast<std::int64_t>(y) * DrawWidth + copy.left;
      std::memcpy(SnapshotHeld.DrawSnapshot.data() + at, DrawBuffer + at, static_cast<std::size_t>(copy.Width()));
    }
  }
  // Everything dirty is now in the snapshot, so the next save starts from nothing.
  SnapshotHeld.SnapshotDirtyRect = {};
}

void TTmExeDM::SaveFullDrawSnapshot() {
  EnsureSnapshotBuffers();
  SnapshotHeld.SnapshotValid = 0;
  if (SnapshotHeld.DrawSnapshot.empty() || !DrawBuffer) return;
  SnapshotHeld.SnapshotValid = 1;
  CopyWholePlaneToSnapshot();
}

void TTmExeDM::RestoreDrawSnapshot() {
  // Restores only from a valid snapshot of exactly the current plane's size.
  if (!(SnapshotHeld.SnapshotValid & 1) || !DrawBuffer || SnapshotHeld.DrawSnapshot.empty() || SnapshotHeld.SnapshotWidth != DrawWidth ||
      SnapshotHeld.SnapshotHeight != DrawHeight)
    return;
  const std::int64_t count = static_cast<std::int64_t>(DrawWidth) * DrawHeight;
  // The drawing as it stands is kept so it can become the new snapshot once the swap is done.
  const std::vector<std::uint8_t> kept(DrawBuffer, DrawBuffer + count);
  DrawingChanged = 1;
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  for (std::int32_t y = 0; y < DrawHeight; ++y) {
    const std::int64_t row = static_cast<std::int64_t>(y) * DrawWidth;
    // Rows that match are skipped; in a changed row only the bytes that differ are written and
    // flagged in the changed plane.
    if (std::memcmp(DrawBuffer + row, SnapshotHeld.DrawSnapshot.data() + row, static_cast<std::size_t>(DrawWidth)) == 0) continue;
    for (std::int64_t i = row; i < row + DrawWidth; ++i)
      if (DrawBuffer[i] != SnapshotHeld.DrawSnapshot[i]) {
        DrawBuffer[i] = SnapshotHeld.DrawSnapshot[i];
        changed[i] = 1;
      }
  }
  EnsureSnapshotBuffers();
  // The snapshot now holds the drawing from before the restore, so that a
  // second restore brings it back.
  std::memcpy(SnapshotHeld.DrawSnapshot.data(), kept.data(), static_cast<std::size_t>(count));
  // After the swap the plane and the snapshot still differ in the same bytes as before, so that
  // area is repainted.
  InvalidateSnapshotDifference();
  ReportWholePageDrawing();
}

void TTmExeDM::RestoreSnapshotForPenTools() {
  if (IsEraserOrPen(CurrentTool)) RestoreDrawSnapshot();
}

void TTmExeDM::RevertToDrawSnapshot() {
  if (!(SnapshotHeld.SnapshotValid & 1) || !DrawBuffer || SnapshotHeld.DrawSnapshot.empty() || SnapshotHeld.SnapshotWidth != DrawWidth ||
      SnapshotHeld.SnapshotHeight != DrawHeight)
    return;
  DrawingChanged = 1;
  // Runs before the copy, because afterwards the plane equals the snapshot and no difference would
  // be found.
  InvalidateSnapshotDifference();
  const std::int64_t count = static_cast<std::int64_t>(DrawWidth) * DrawHeight;
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  // The snapshot itself is left as it is, so a second revert finds nothing to change.
  for (std::int64_t i = 0; i < count; ++i)
    if (DrawBuffer[i] != SnapshotHeld.DrawSnapshot[i]) {
      DrawBuffer[i] = SnapshotHeld.DrawSnapshot[i];
      changed[i] = 1;
    }
  EnsureSnapshotBuffers();
  ReportWholePageDrawing();
}

void TTmExeDM::InvalidateSnapshotDifference() {
  if (!DrawBuffer || !FrontImage || SnapshotHeld.DrawSnapshot.empty() || SnapshotHeld.SnapshotWidth != DrawWidth ||
      SnapshotHeld.SnapshotHeight != DrawHeight)
    return;
  const TRect box = FindDifference(DrawBuffer, SnapshotHeld.DrawSnapshot.data(), DrawWidth, DrawHeight);
  if (box.IsEmpty()) return;
  // Inclusive edges from here on.
  std::int64_t left = box.left, top = box.top, right = box.right - 1, bottom = box.bottom - 1;
  if (DrawWidth != BoardWidth || DrawHeight != BoardHeight) {
    left = BoardWidth * left / DrawWidth - 1;
    top = BoardHeight * top / DrawHeight - 1;
    right = BoardWidth * right / DrawWidth + 2;
    bottom = BoardHeight * bottom / DrawHeight + 2;
  }
  const TRect bounds = FrontImage->Bounds;
  // When only part of the front image is in view, board coordinates are scaled to the image's
  // bounds, with two board pixels more on each side.
  if (ViewRect != bounds && ViewRect.Width() > 0 && ViewRect.Height() > 0) {
    const std::int64_t iw = bounds.Width(), ih = bounds.Height();
    const std::int64_t vw = ViewRect.Width(), vh = ViewRect.Height();
    left = iw * (left - 2 - ViewRect.left) / vw;
    top = ih * (top - 2 - ViewRect.top) / vh;
    right = iw * (right + 2 - ViewRect.left) / vw;
    bottom = ih * (bottom + 2 - ViewRect.top) / vh;
  }
  InvalidateBoardRect({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right + 1), static_cast<std::int32_t>(bottom + 1)});
}

void TTmExeDM::InvalidateDrawingChange(const std::vector<std::uint8_t>& before) {
  // The area repainted is the smallest box in which before and the current plane differ; before
  // must hold DrawWidth times DrawHeight bytes.
  InvalidatePlaneRect(*this, FindDifference(before.data(), DrawBuffer, DrawWidth, DrawHeight));
}

void InvalidatePlaneRect(TTmExeDM& engine, const TRect& box) {
  const TTmExeDM& e = engine;
  if (box.IsEmpty() || !e.FrontImage) return;
  std::int64_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
  // Each axis is scaled on its own and only when its plane and board sizes differ; edges stay
  // exclusive, with one pixel of margin before and two after.
  if (e.DrawWidth != e.BoardWidth) {
    left = left * e.BoardWidth / e.DrawWidth - 1;
    right = (right - 1) * e.BoardWidth / e.DrawWidth + 2;
  }
  if (e.DrawHeight != e.BoardHeight) {
    top = top * e.BoardHeight / e.DrawHeight - 1;
    bottom = (bottom - 1) * e.BoardHeight / e.DrawHeight + 2;
  }
  const TRect bounds = e.FrontImage->Bounds;
  const TRect& view = e.ViewRect;
  if (view != bounds && view.Width() > 0 && view.Height() > 0) {
    const std::int64_t iw = bounds.Width(), ih = bounds.Height();
    const std::int64_t vw = view.Width(), vh = view.Height();
    left = (left - view.left) * iw / vw - 1;
    top = (top - view.top) * ih / vh - 1;
    right = (right - view.left) * iw / vw + 1;
    bottom = (bottom - view.top) * ih / vh + 1;
  }
  engine.InvalidateBoardRect({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                              static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)});
}

void TTmExeDM::ReportDrawingChange(const TRect* rect, bool erase) {
  // Changes still waiting are reported before this one, keeping their order.
  ReportWaitingDrawingChanges();
  if (!CommToBLinkF || !BoardPart) return;
  // A null rect means the whole page; StrokeRect only gathers the given rects, which
  // SaveDrawSnapshot later adds to the dirty area.
  if (rect) StrokeRect = UniteRects(StrokeRect, *rect);
  CommToBLinkF->NotifyDrawingChange(BoardPart->CurPage, rect, nullptr, erase);
}

void TTmExeDM::ReportWholePageDrawing() { ReportDrawingChange(nullptr, false); }
