/*
 * FreeAreaPosition lays 16-pixel cells over the work area and marks those touched by stay-on-top
 * windows. It sums them so that a block the dialog's size is tested in constant time, and keeps
 * the free block nearest the cursor-centred place. The result is then pushed inside the margin.
 * FrameInsideWorkArea and ConstrainWindowPosChanging are separate clamps, one of a frame and one
 * of a proposed resize.
 */
#include "core/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kCell = 16;
constexpr int kMargin = 8;
// Larger than any distance in cells, so the first free block found is always taken.
constexpr int kNoDistance = 100000;

// Cells covered by other programs' windows, summed so that a block of cells
// is tested at once.
class TCellGrid {
 public:
  // sums_ has an extra zero row and column, so At(0, c) and At(r, 0) read 0 without a bounds test.
  TCellGrid(int cols, int rows)
      : cols_(cols), rows_(rows), cells_(static_cast<size_t>(cols) * rows, 0),
        sums_(static_cast<size_t>(cols + 1) * (rows + 1), 0) {}

  // Marks the cells of the given columns and rows that lie inside the grid.
  void Cover(int col0, int row0, int col1, int row1) {
    // A window reaching outside the work area covers only the cells inside; one wholly outside
    // leaves an empty range.
    col0 = std::max(col0, 0);
    row0 = std::max(row0, 0);
    col1 = std::min(col1, cols_ - 1);
    row1 = std::min(row1, rows_ - 1);
    for (int r = row0; r <= row1; ++r)
      for (int c = col0; c <= col1; ++c) cells_[static_cast<size_t>(r) * cols_ + c] = 1;
  }

  void Sum() {
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c)
        At(r + 1, c + 1) = cells_[static_cast<size_t>(r) * cols_ + c] + At(r, c + 1) + At(r + 1, c) - At(r, c);
  }

  bool BlockFree(int row, int col, int rowsTall, int colsWide) const {
    const int r1 = row + rowsTall, c1 = col + colsWide;
    // Inclusion-exclusion counts the covered cells of the block; for a block at (0, 0) only
    // At(rowsTall, colsWide) remains.
    return At(r1, c1) - At(row, c1) - At(r1, col) + At(row, col) == 0;
  }

 private:
  int& At(int r, int c) { return sums_[static_cast<size_t>(r) * (cols_ + 1) + c]; }
  int At(int r, int c) const { return sums_[static_cast<size_t>(r) * (cols_ + 1) + c]; }

  int cols_;
  int rows_;
  std::vector<uint8_t> cells_;
  std::vector<int> sums_;
};

}  // namespace

TDesktopPoint FreeAreaPosition(const TDesktopRect& work, TDesktopPoint cursor, int width, int height,
                               const std::vector<TDesktopRect>& topmost, int dx, int dy) {
  const int L = work.left, T = work.top, R = work.right, B = work.bottom;
  const int x0 = cursor.x - width / 2 + dx;
  const int y0 = cursor.y - height / 2 + dy;
  int x = x0, y = y0;

  // Rounded up so that a partial cell counts: a work area 1000 wide gives 63 columns, and a dialog
  // 300 wide gives 19.
  const int cols = (R - L + 15) / kCell;
  const int rows = (B - T + 15) / kCell;
  const int fw = (width + 15) / kCell;
  const int fh = (height + 15) / kCell;
  if (cols > 0 && rows > 0 && fw <= cols && fh <= rows) {
    TCellGrid grid(cols, rows);
    const int64_t workArea = static_cast<int64_t>(R - L) * (B - T);
    for (const TDesktopRect& w : topmost) {
      const int64_t area = static_cast<int64_t>(w.Width()) * w.Height();
      if (area * 2 >= workArea) continue;
      // Left and top round down, right and bottom round up less one, so any cell touched at all is
      // covered.
      grid.Cover((w.left - L) / kCell, (w.top - T) / kCell, (w.right - L + 15) / kCell - 1,
                 (w.bottom - T + 15) / kCell - 1);
    }
    grid.Sum();
    int best = kNoDistance;
    for (int r = 0; r + fh <= rows; ++r) {
      for (int c = 0; c + fw <= cols; ++c) {
        if (!grid.BlockFree(r, c, fh, fw)) continue;
        const int64_t ex = x0 / kCell - (L / kCell + c);
        const int64_t ey = y0 / kCell - (T / kCell + r);
        // Distance in whole cells, truncated: offsets of 3 and 4 give 5.
        const int distance = static_cast<int>(std::sqrt(static_cast<double>(ex * ex + ey * ey)));
        // Ties keep the first block found, scanning rows from the top and columns from the left.
        if (distance >= best) continue;
        best = distance;
        // Only when both offsets are 0 is the exact centred place kept rather than snapped to the
        // grid.
        if (distance == 0) {
          x = x0;
          y = y0;
        } else {
          x = L + kCell * c;
          y = T + kCell * r;
        }
      }
    }
  }

  x = std::max(x, L + kMargin);
  y = std::max(y, T + kMargin);
  // Right and bottom are applied last, so they win for a dialog too large for the margins.
  if (x + width > R - kMargin) x = R - kMargin - width;
  if (y + height > B - kMargin) y = B - kMargin - height;
  return {x, y};
}

TDesktopRect FrameInsideWorkArea(const TDesktopRect& frame, int minWidth, int minHeight, const TDesktopRect& work) {
  const int width = std::min(frame.Width(), std::max(work.Width(), minWidth));
  const int height = std::min(frame.Height(), std::max(work.Height(), minHeight));
  // The frame is moved in from the right, then from the left. With width 1100 in 0..1000, left
  // becomes 0, keeping the title bar inside.
  const int left = std::max(std::min(frame.left, work.right - width), work.left);
  const int top = std::max(std::min(frame.top, work.bottom - height), work.top);
  return {left, top, left + width, top + height};
}

void ConstrainWindowPosChanging(TWindowPosChange& change, const TWindowPosContext& context) {
  // The work size is applied last, so it wins over a larger minimum: minimum 800 with work 600
  // gives 600.
  change.width = std::min(std::max(change.width, context.minWidth), context.workWidth);
  change.height = std::min(std::max(change.height, context.minHeight), context.workHeight);
  if (!context.formStayOnTop || change.noZOrder || !context.applicationActive ||
      !context.hasActiveWindow || context.activeIsForm || !context.hasFocusWindow ||
      !context.activeEnabled || !context.activeInProcess)
    return;
  if (context.activeIsHintWindow || context.activeIsSiblingStayOnTop) change.noZOrder = true;
}
