/*
 * Keeps the editor grid's texts in one vector, column by column: cell (c, r) is at c * Rows + r.
 * Resize and Move must therefore change Texts in step with ColWidths and RowHeights. Resize copies
 * the block shared by the old and new sizes into a new vector. Move rotates the texts and the size
 * lists, and never moves the header column or header row.
 */
#include "ui/tables/EditGrid.h"

#include <algorithm>

void TEditGrid::Resize(int cols, int rows, int width, int height) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  if (cols == Cols() && rows == Rows()) return;
  // The new vector uses the new row count as its stride. The old index still uses
  // RowHeights.size() because that list is resized only after the copy.
  std::vector<std::string> texts(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  const int keepCols = std::min(cols, Cols()), keepRows = std::min(rows, Rows());
  for (int c = 0; c < keepCols; ++c)
    for (int r = 0; r < keepRows; ++r)
      texts[static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + r] = std::move(Texts[static_cast<std::size_t>(c) * RowHeights.size() + r]);
  Texts = std::move(texts);
  ColWidths.resize(static_cast<std::size_t>(cols), width);
  RowHeights.resize(static_cast<std::size_t>(rows), height);
  // The selected cell is pulled back inside a grid that shrank.
  Col = std::min(Col, cols - 1);
  Row = std::min(Row, rows - 1);
}

void TEditGrid::Move(bool columns, int from, int to) {
  const int count = columns ? Cols() : Rows();
  if (from < 1 || to < 1 || from >= count || to >= count || from == to) return;
  // A rotation works on the span of blocks from min(from, to) to max(from, to). For example, with
  // 3 rows, moving column 1 to 3 rotates texts 3 to 11 left by 3, so column 1's block ends last.
  const auto rotate = [&](auto& list, std::size_t stride, std::size_t block) {
    // Rotating the span between the two positions moves one block.
    auto first = list.begin() + static_cast<std::ptrdiff_t>(std::min(from, to) * stride);
    auto last = list.begin() + static_cast<std::ptrdiff_t>((std::max(from, to) + 1) * stride);
    if (from < to)
      std::rotate(first, first + static_cast<std::ptrdiff_t>(block), last);
    else
      std::rotate(first, last - static_cast<std::ptrdiff_t>(block), last);
  };
  if (columns) {
    rotate(Texts, RowHeights.size(), RowHeights.size());
    rotate(ColWidths, 1, 1);
  } else {
    // A row's cells lie apart, one in each column's run, so each run is rotated by one cell on its
    // own.
    const std::size_t rows = RowHeights.size();
    for (std::size_t c = 0; c < ColWidths.size(); ++c) {
      auto first = Texts.begin() + static_cast<std::ptrdiff_t>(c * rows);
      auto low = first + std::min(from, to), high = first + std::max(from, to) + 1;
      if (from < to)
        std::rotate(low, low + 1, high);
      else
        std::rotate(low, high - 1, high);
    }
    rotate(RowHeights, 1, 1);
  }
}
