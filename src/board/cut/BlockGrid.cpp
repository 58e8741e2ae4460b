/*
 * Keeps one byte per 4 x 4 pixel block, with a border of two blocks, so the neighbourhood marks
 * near the picture's edge stay on the grid. Callers mark blocks kNear around inked pixels through
 * the neighbourhood methods. FillCluster then fills each four-connected kNear region to kTaken
 * through ScanFill and answers its block bounds. ReleaseTaken sets those cells back to kEmpty, so
 * a later scan passes over them.
 */
#include "board/cut/BlockGrid.h"

#include <algorithm>
#include <array>

#include "board/ScanFill.h"

TBlockGrid::TBlockGrid(std::int32_t pixelWidth, std::int32_t pixelHeight) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  // For example, 10 pixels give 10 / 4 + 4 = 6 blocks.
  GridWidth = pixelWidth / 4 + 4;
  GridHeight = pixelHeight / 4 + 4;
  Cells.assign(static_cast<std::size_t>(GridWidth) * static_cast<std::size_t>(GridHeight), kEmpty);
}

void TBlockGrid::MarkDrawingNeighbourhood(std::int32_t gx, std::int32_t gy) {
  static constexpr std::array<std::int32_t, 5> kRadius{4, 4, 4, 3, 2};
  for (std::int32_t j = -4; j <= 4; ++j) {
    // The row distance |j| indexes the radius table, so rows ±4 mark 5 blocks and row 0 marks 9.
    const std::int32_t r = kRadius[static_cast<std::size_t>(j < 0 ? -j : j)];
    for (std::int32_t i = -r; i <= r; ++i) Mark(gx + i, gy + j);
  }
}

void TBlockGrid::MarkBackgroundNeighbourhood(std::int32_t gx, std::int32_t gy) {
  for (std::int32_t j = -2; j <= 2; ++j) {
    // Rows ±2 mark 3 blocks and the other rows 5, which is 21 blocks in all.
    const std::int32_t r = j == -2 || j == 2 ? 1 : 2;
    for (std::int32_t i = -r; i <= r; ++i) Mark(gx + i, gy + j);
  }
}

TRect TBlockGrid::FillCluster(std::int32_t gx, std::int32_t gy) {
  // The bounds start inverted, so the first span sets them through min and max; if no span is
  // reported they stay empty and an empty rect is answered.
  TRect bounds{GridWidth, GridHeight, 0, 0};
  if (gx < 0 || gy < 0 || gx >= GridWidth || gy >= GridHeight) return {};
  std::uint8_t* cells = Cells.data();
  const std::int64_t w = GridWidth;
  // Cells already filled hold kTaken and fail this test, and so does a drawn cell (kNear |
  // kTaken).
  auto near = [&](std::int64_t x, std::int64_t y) { return cells[y * w + x] == kNear; };
  ScanFill(
      GridWidth, GridHeight, gx, gy, near, near, [&](std::int64_t x, std::int64_t y) { cells[y * w + x] = kTaken; },
      [&](std::int64_t y, std::int64_t left, std::int64_t right) {
        bounds.left = std::min(bounds.left, static_cast<std::int32_t>(left));
        // Spans report an inclusive right end, so adding 1 makes right exclusive; y + 1 does the
        // same for bottom.
        bounds.right = std::max(bounds.right, static_cast<std::int32_t>(right + 1));
        bounds.top = std::min(bounds.top, static_cast<std::int32_t>(y));
        bounds.bottom = std::max(bounds.bottom, static_cast<std::int32_t>(y + 1));
      });
  return bounds.IsEmpty() ? TRect{} : bounds;
}

void TBlockGrid::ClearDrawnMarks() {
  // Only the kTaken bit is cleared: a drawn cell (3) becomes kNear, and a plain kTaken cell
  // becomes kEmpty.
  for (std::uint8_t& cell : Cells) cell = static_cast<std::uint8_t>(cell & ~kTaken);
}

void TBlockGrid::ReleaseTaken(const TRect& blocks) {
  // The rectangle is clamped to the grid before it is walked.
  for (std::int32_t y = std::max(0, blocks.top); y < std::min(GridHeight, blocks.bottom); ++y)
    for (std::int32_t x = std::max(0, blocks.left); x < std::min(GridWidth, blocks.right); ++x) {
      // Only cells exactly kTaken are reset, so kNear cells of other clusters inside the same box
      // keep their mark.
      if (Cell(x, y) == kTaken) Cell(x, y) = kEmpty;
    }
}
