#pragma once

// The block grid with which the drawing and the background picture are
// split into clusters: one byte for each 4 x 4 block of pixels, with a
// border of two blocks on every side. Blocks near a marked pixel get
// kNear; a cluster being taken gets kTaken.

#include <cstdint>
#include <vector>

#include "core/Rect.h"

class TBlockGrid {
 public:
  static constexpr std::uint8_t kEmpty = 0;
  static constexpr std::uint8_t kNear = 1;
  static constexpr std::uint8_t kTaken = 2;

  // The grid of a picture of pixelWidth x pixelHeight; an empty one for a
  // size of 0 or less.
  TBlockGrid(std::int32_t pixelWidth, std::int32_t pixelHeight);

  std::int32_t Width() const { return GridWidth; }
  std::int32_t Height() const { return GridHeight; }
  static std::int32_t BlockOf(std::int32_t pixel) { return pixel / 4 + 2; }
  std::uint8_t At(std::int32_t gx, std::int32_t gy) const {
    return Cells[static_cast<std::size_t>(gy) * static_cast<std::size_t>(GridWidth) + static_cast<std::size_t>(gx)];
  }
  bool Taken(std::int32_t pixelX, std::int32_t pixelY) const { return At(BlockOf(pixelX), BlockOf(pixelY)) == kTaken; }

  // A drawn block of the drawing's first pass: kNear with the kTaken bit as
  // its "already drawn" mark, which ClearDrawnMarks takes off again.
  bool Drawn(std::int32_t gx, std::int32_t gy) const { return (At(gx, gy) & kTaken) != 0; }
  void SetDrawn(std::int32_t gx, std::int32_t gy) { Cell(gx, gy) |= kNear | kTaken; }
  void ClearDrawnMarks();

  // Marks the blocks around a drawn block: up to four blocks aside, fewer
  // further up and down (radii 4, 4, 4, 3, 2 by the row distance).
  void MarkDrawingNeighbourhood(std::int32_t gx, std::int32_t gy);
  // Marks one block kNear; blocks off the grid are left alone.
  void Mark(std::int32_t gx, std::int32_t gy) {
    if (gx >= 0 && gy >= 0 && gx < GridWidth && gy < GridHeight) Cell(gx, gy) |= kNear;
  }
  // Marks the disc of radius 2 without its corners around a block.
  void MarkBackgroundNeighbourhood(std::int32_t gx, std::int32_t gy);

  // Marks kTaken the cluster of kNear blocks holding (gx, gy), four-connected;
  // answers its block bounds (right and bottom exclusive). The pending spans
  // are kept on the heap: a cluster of any size needs no deep call stack.
  TRect FillCluster(std::int32_t gx, std::int32_t gy);
  // The blocks of the cluster taken last go back to kEmpty.
  void ReleaseTaken(const TRect& blocks);

  // Calls take(pixel area of the cluster's blocks) for every cluster of the
  // inner grid, row by row, releasing each cluster after it.
  template <class Take>
  void ForEachCluster(Take take) {
    for (std::int32_t gy = 2; gy < GridHeight - 2; ++gy)
      for (std::int32_t gx = 2; gx < GridWidth - 2; ++gx) {
        if (At(gx, gy) != kNear) continue;
        const TRect blocks = FillCluster(gx, gy);
        const TRect inner = IntersectRects(blocks, {2, 2, GridWidth - 2, GridHeight - 2});
        take(TRect{(inner.left - 2) * 4, (inner.top - 2) * 4, (inner.right - 2) * 4, (inner.bottom - 2) * 4});
        ReleaseTaken(blocks);
      }
  }

 private:
  std::uint8_t& Cell(std::int32_t gx, std::int32_t gy) {
    return Cells[static_cast<std::size_t>(gy) * static_cast<std::size_t>(GridWidth) + static_cast<std::size_t>(gx)];
  }

  std::int32_t GridWidth = 0;
  std::int32_t GridHeight = 0;
  std::vector<std::uint8_t> Cells;
};
