#pragma once

#include <string>
#include <vector>

// The string grid of the table data editor, its header column and header
// row included: grid column c + 1 is table column c, grid row r + 1 table
// row r. Texts are held column by column so that a column's cells lie
// together, as the table's own cells do.
class TEditGrid {
 public:
  static constexpr int kHeaderWidth = 32;
  static constexpr int kHeaderHeight = 16;

  int Cols() const { return static_cast<int>(ColWidths.size()); }
  int Rows() const { return static_cast<int>(RowHeights.size()); }
  // New counts (at least the headers); cells keep their column and row, new
  // columns take width, new rows height.
  void Resize(int cols, int rows, int width, int height);
  const std::string& Cell(int c, int r) const { return Texts[static_cast<std::size_t>(c) * RowHeights.size() + r]; }
  void SetCell(int c, int r, std::string text) { Texts[static_cast<std::size_t>(c) * RowHeights.size() + r] = std::move(text); }
  // Moves a column (columns) or a row from position from to position to,
  // with its texts and its size.
  void Move(bool columns, int from, int to);

  std::vector<int> ColWidths = std::vector<int>{kHeaderWidth};
  std::vector<int> RowHeights = std::vector<int>{kHeaderHeight};
  // The selected cell.
  int Col = 1;
  int Row = 1;

 private:
  std::vector<std::string> Texts = std::vector<std::string>(1);
};
