// Value dragging on tables and graphs: a table cell's number follows the
// vertical movement, chart points follow the pointer (and the rows swept
// take the value), pie boundaries move, XY points move both ways and time
// chart lanes take whole values. Every step that changes cells reports once.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/Clock.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableObjData.h"
#include "script/Values.h"

namespace {

// PointerDrag handles every pointer move made while the pointer is pressed. It checks the pressed
// display item and the selected cell, sizes the cell store to ColCount × RowCount, and turns the
// pointer into coordinates local to the item's rectangle. It then hands these to one helper per
// display kind. The helpers write through WriteCell and all share one optional copy, so ReportStep
// is called once per move with that copy and with whether the store was resized. State kept in
// members between moves includes the table's press point, clock and value, DragStarted, the chart
// value and category ranges, DragCatMin as the last pie angle, and PieMoveStart.
constexpr std::int64_t kDragStartSquared = 1024;
// Together with the squared distance above (1024, a radius of 32 board units), a table drag starts
// once the pointer is that far from the press point or once 750 ms have passed since the press.
constexpr int kDragWaitMs = 750;

// The text with blanks and control characters off both ends.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Empty text passes too, since all_of holds on an empty range. Signs and separators may also stand
// anywhere, so "1-2" passes.
bool IsNumberText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ',';
  });
}

// The rows a drag writes the value into: the shown ones from the one after
// the selected row to row R, or the selected row alone when R is it.
template <typename TShown, typename TWrite>
void ForDraggedRows(std::int32_t selected, std::int32_t R, TShown shown, TWrite write) {
  // Example: selected 3 and R 6 write rows 4, 5 and 6 if they are shown, without rewriting row 3.
  // When R equals the selected row, that row is written even if it is not shown.
  if (selected < R) {
    for (std::int32_t r = selected + 1; r <= R; ++r)
      if (shown(r)) write(r);
  } else if (selected > R) {
    for (std::int32_t r = selected - 1; r >= R; --r)
      if (shown(r)) write(r);
  } else {
    write(selected);
  }
}

}  // namespace

bool TTableObjData::PointerDrag(double x, double y, std::int32_t boardX, std::int32_t boardY) {
  // Moves without a press, or with no valid input item, are not taken.
  if (!Pressing || InputItem < 0 || InputItem >= static_cast<std::int32_t>(DispItems.size())) return false;
  const TTableDispItem item = DispItems[static_cast<std::size_t>(InputItem)];
  const TDisplayKind kind = item.Kind();
  // This test reads x and y as offsets from the part's centre. Once the pointer leaves the box,
  // InputItem is cleared, so every later move fails the check above.
  if (kind == TDisplayKind::PushButton && (std::fabs(x) > Part->Width / 2 || std::fabs(y) > Part->Height / 2)) {
    InputItem = -1;
    return false;
  }
  // Without a selected cell the move is still taken but changes nothing.
  if (SelRow == -1 || SelCol == -1) return true;
  // The store is resized before any write. The resize is reported even when no cell changes.
  const std::size_t size = static_cast<std::size_t>(ColCount) * static_cast<std::size_t>(RowCount);
  const bool resized = Cells.size() != size;
  if (resized) Cells.resize(size);

  const double W = InputItemRect.Width(), H = InputItemRect.Height();
  double px = x - InputItemRect.left, py = y - InputItemRect.top;
  // Charts clamp to the item's rectangle, so dragging past an edge pins the value at the scale
  // end. Tables use board coordinates instead and ignore px and py.
  if (kind != TDisplayKind::Table) {
    px = std::clamp(px, 0.0, W);
    py = std::clamp(py, 0.0, H);
  }
  std::optional<std::vector<std::string>> copy;
  // The step is reported only when this reference to the part tests true after the writes.
  const TObjRef self = Part;
  switch (kind) {
    case TDisplayKind::Table: DragTable(item, boardX, boardY, copy); break;
    case TDisplayKind::Line:
    case TDisplayKind::Area:
    case TDisplayKind::Bar: DragCategory(item, px, py, copy); break;
    case TDisplayKind::Pie:
      // A pointer on the pie's centre pixel changes nothing and reports nothing.
      if (!DragPie(item, px, py, copy)) return true;
      break;
    case TDisplayKind::Bubble: {
      // An inner scale leaves a 10% margin on both sides, so 80% of the size spans the range. The
      // Y factor is negative because pixel rows grow downward. Example: W 200, inner, range 0..40
      // gives fx = 40 / 160 = 0.25, and px 60 gives X = (60 - 20) × 0.25 = 10.
      const double fx = item.xinnerscale ? (DragCatMax - DragCatMin) / (0.8 * W) : (DragCatMax - DragCatMin) / W;
      const double X = item.xinnerscale ? (px - 0.1 * W) * fx + DragCatMin : px * fx + DragCatMin;
      const double fy = item.yinnerscale ? (DragValMin - DragValMax) / (0.8 * H) : (DragValMin - DragValMax) / H;
      const double Y = item.yinnerscale ? (py - 0.1 * H) * fy + DragValMax : py * fy + DragValMax;
      // Rounding by the per-pixel factor keeps no more digits than one pixel stands for. Y goes
      // into the next column only when there is one.
      WriteCell(SelCol, SelRow, NumberText(RoundToNiceUnit(X, fx)), copy);
      if (SelCol + 1 < ColCount) WriteCell(SelCol + 1, SelRow, NumberText(RoundToNiceUnit(Y, fy)), copy);
      break;
    }
    case TDisplayKind::TimeChart: DragTimeChart(item, px, py, copy); break;
    case TDisplayKind::CheckBox:
    case TDisplayKind::PushButton: break;
  }
  if (self) ReportStep(copy, resized);
  return true;
}

bool TTableObjData::DragTable(const TTableDispItem& item, std::int32_t boardX, std::int32_t boardY,
                              std::optional<std::vector<std::string>>& copy) {
  if (!DragStarted) {
    const std::int64_t dx = std::int64_t{boardX} - PressPointX, dy = std::int64_t{boardY} - PressPointY;
    if (dx * dx + dy * dy >= kDragStartSquared || MillisecondsSince(PressClock) > kDragWaitMs) {
      DragStarted = true;
      // The press point moves to where the drag started, so the first step is measured from there
      // rather than from the press.
      PressPointX = boardX, PressPointY = boardY;
    }
    if (!DragStarted) return false;
  }
  // The cell text only decides whether dragging is allowed and how many decimals to keep. The new
  // value always starts from PressValue.
  const std::string cell = GetCellText(SelCol, SelRow);
  const std::string_view text = Trimmed(cell);
  if (!IsNumberText(text)) return false;
  // Without set limits the range defaults to 0..100 for the step, but only set limits bound the
  // value below.
  const bool loSet = ScaleTextSet(item.ymin), hiSet = ScaleTextSet(item.ymax);
  const double lo = loSet ? ScaleTextValue(item.ymin) : 0, hi = hiSet ? ScaleTextValue(item.ymax) : 100;
  // d is the value per board unit of motion. It is negative because board y grows downward, so
  // moving up raises the value.
  double d = -1;
  int decimals = 0;
  // A set increment gives the step directly, and zero falls back to -1.
  if (ScaleTextSet(item.yinc)) {
    d = -ScaleTextValue(item.yinc);
    if (d == 0) d = -1;
  } else if (loSet && hiSet) {
    double g = hi - lo;
    if (g < 0) {
      g = -g;
      d = 1;
    }
    if (g > 1e-10) {
      const double E = std::floor(std::log10(g)) - 2;
      g /= std::pow(10.0, E);
      d *= std::pow(10.0, E);
      if (g > 500)
        d *= 10;
      else if (g > 200)
        d *= 5;
      else if (g > 100)
        d *= 2;
    }
  } else if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
    for (std::size_t i = point + 1; i < text.size() && decimals < 2 && text[i] >= '0' && text[i] <= '9'; ++i) {
      d *= 0.1;
      ++decimals;
    }
  }
  // dy is measured from the last point where a value was stored, so whole steps accumulate onto
  // PressValue.
  std::int64_t dy = std::int64_t{boardY} - PressPointY;
  if (dy == 0) return false;
  // Sideways motion slows the drag. Beyond 10 units, dy is divided by (h - 5) / 2 and rounded, so
  // h 25 and dy 30 give 3 steps. A small dy can round to zero.
  const std::int64_t h = std::llabs(std::int64_t{boardX} - PressPointX);
  if (h > 10) dy = static_cast<std::int64_t>(std::floor(static_cast<double>(dy) / ((static_cast<double>(h) - 5) * 0.5) + 0.5));
  // PressValue is first snapped to a multiple of d, so every result lands on the step grid.
  double V = std::floor(PressValue / d + 0.5) * d + static_cast<double>(dy) * d;
  // Reaching a set limit stores the limit and the current point, so moving back responds at once
  // instead of first undoing the overshoot.
  const auto hold = [&](double limit) {
    V = limit;
    PressPointY = boardY;
    PressValue = V;
  };
  // For a reversed range the comparisons swap so that lo and hi still bound V.
  if (lo < hi) {
    if (loSet && V < lo) hold(lo);
    if (hiSet && V > hi) hold(hi);
  } else {
    if (loSet && V > lo) hold(lo);
    if (hiSet && V < hi) hold(hi);
  }
  // The stored value and point advance only after a whole step. Smaller moves keep adding up
  // against the old point.
  if (dy != 0) {
    PressPointY = boardY;
    PressValue = V;
  }
  std::string out;
  // Decimals taken from the cell are written with exactly that count; otherwise NumberText formats
  // V.
  if (decimals > 0) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, SaneValue(V));
    out = buffer;
  } else {
    out = NumberText(V);
  }
  WriteCell(SelCol, SelRow, out, copy);
  return true;
}

void TTableObjData::DragCategory(const TTableDispItem& item, double px, double py,
                                 std::optional<std::vector<std::string>>& copy) {
  // The position along the category axis picks a visible row. With an inner scale the rows sit
  // centred in n equal slots; otherwise n points span the whole length. Example: n 4, L 400, not
  // inner, q 140 gives floor(3 × 140 / 400 + 0.5) = 1.
  const std::int64_t n = static_cast<std::int64_t>(VisibleRows.size());
  if (n == 0) return;
  const double W = InputItemRect.Width(), H = InputItemRect.Height();
  // horzdisp swaps the axes, so categories run down and values run across.
  const bool sideways = item.horzdisp != 0;
  const double q = sideways ? py : px, L = sideways ? H : W;
  const bool inner = sideways ? item.yinnerscale != 0 : item.xinnerscale != 0;
  double i = 0;
  if (inner)
    i = std::floor(static_cast<double>(n) * (q - L * 0.5 / static_cast<double>(n)) / L + 0.5);
  else if (n > 1)
    i = std::floor(static_cast<double>(n - 1) * q / L + 0.5);
  const std::int32_t R = VisibleRows[static_cast<std::size_t>(std::clamp<double>(i, 0, static_cast<double>(n - 1)))];
  double f = 0, V = 0;
  if (sideways) {
    f = item.xinnerscale ? (DragValMax - DragValMin) / (0.8 * W) : (DragValMax - DragValMin) / W;
    V = item.xinnerscale ? (px - 0.1 * W) * f + DragValMin : px * f + DragValMin;
  } else {
    f = item.yinnerscale ? (DragValMin - DragValMax) / (0.8 * H) : (DragValMin - DragValMax) / H;
    V = item.yinnerscale ? (py - 0.1 * H) * f + DragValMax : py * f + DragValMax;
  }
  const std::int32_t c0 = std::max(item.cols, 0);
  // In a stacked chart the pointer marks the top of the stack, so the values of the lower columns
  // in the selected row are taken off.
  if (item.stack)
    for (std::int32_t k = c0; k < SelCol; ++k) V -= SaneValue(GetCellValue(k, SelRow));
  const std::string text = NumberText(RoundToNiceUnit(V, f));
  const std::int32_t s = SelectionColumn(item);
  // Rows whose selection-column value is not above zero are skipped.
  ForDraggedRows(
      SelRow, R, [&](std::int32_t r) { return s < 0 || GetCellValue(s, r) > 0; },
      [&](std::int32_t r) { WriteCell(SelCol, r, text, copy); });
  // Moving the selection to R makes the next move sweep from here, so a fast drag still fills
  // every row it passes.
  SelectCell(R, SelCol);
}

bool TTableObjData::DragPie(const TTableDispItem& item, double px, double py,
                            std::optional<std::vector<std::string>>& copy) {
  const double W = InputItemRect.Width(), H = InputItemRect.Height();
  // The angle is measured clockwise from twelve o'clock around the truncated centre, then brought
  // into 0 .. 2π.
  const double dx = px - std::trunc(W / 2), dy = py - std::trunc(H / 2);
  if (std::fabs(dx) < 1 && std::fabs(dy) < 1) return false;
  constexpr double pi = std::numbers::pi;
  double a = std::fmod(std::atan2(dx, -dy) + 4 * pi, 2 * pi);
  // The boundary does not jump across twelve o'clock.
  if (DragCatMin > pi && a < pi / 2)
    a = 2 * pi;
  else if (DragCatMin <= pi && a > 3 * pi / 2)
    a = 0;
  // The angle is kept for the twelve o'clock test on the next move.
  DragCatMin = a;
  // A single row holds the angle as a fraction of a full turn, from 0 to 1.
  if (RowCount == 1) {
    WriteCell(SelCol, 0, NumberText(a / (2 * pi)), copy);
    return true;
  }
  const std::int32_t s = SelectionColumn(item);
  const auto value = [&](std::int32_t r) { return std::fabs(SaneValue(GetCellValue(SelCol, r))); };
  // P0 and P1 are the running totals where the selected slice starts and ends among the visible
  // rows. S is floored so that the divisions stay finite.
  double S = 0, P0 = 0, P1 = 0;
  for (std::int32_t r : VisibleRows) {
    if (r == SelRow) P0 = S;
    S += value(r);
    if (r == SelRow) P1 = S;
  }
  if (S < 1e-10) S = 1e-10;
  // A is the pointer angle in the same units as the cell values.
  const double A = a * S / (2 * pi);
  const auto hidden = [&](std::int32_t r) { return s >= 0 && GetCellValue(s, r) <= 0; };
  std::int32_t j1 = SelRow + 1;
  while (j1 < RowCount && hidden(j1)) ++j1;
  // The first row can move only its end boundary and the last row only its start. Rows between
  // them keep the side chosen before.
  if (SelRow == 0) PieMoveStart = false;
  if (SelRow >= RowCount - 1) PieMoveStart = true;
  std::int32_t j0 = SelRow;
  double delta = 0;
  // Moving the start trades value between the nearest shown row before and the selected row.
  // Moving the end trades between the selected row and the nearest shown row after it.
  if (PieMoveStart) {
    j0 = SelRow - 1;
    while (j0 >= 0 && hidden(j0)) --j0;
    j1 = SelRow;
    delta = A - P0;
  } else {
    delta = A - P1;
  }
  // The change is rounded to whole percent of the total: S 200 and delta 7.3 give floor(3.65 +
  // 0.5) × 2 = 8.
  delta = std::floor(delta * 100 / S + 0.5) * (S * 0.01);
  // With no neighbour on the moved side, nothing is written.
  if (j0 < 0 || j1 >= RowCount) return true;
  double a0 = value(j0), a1 = value(j1);
  // If either slice would go negative, the pair's whole value goes to the larger of the two.
  if (a0 + delta < 0 || a1 - delta < 0) {
    if (a0 >= a1) {
      a0 += a1;
      a1 = 0;
    } else {
      a1 += a0;
      a0 = 0;
    }
  } else {
    a0 += delta;
    a1 -= delta;
  }
  WriteCell(SelCol, j0, NumberText(a0), copy);
  WriteCell(SelCol, j1, NumberText(a1), copy);
  return true;
}

void TTableObjData::DragTimeChart(const TTableDispItem& item, double px, double py,
                                  std::optional<std::vector<std::string>>& copy) {
  // The input item's own columns, resolved as for drawing.
  const std::int64_t F = std::max(item.cols, 0);
  // A cole of 0, or one beyond ColCount, means up to the last column.
  const std::int64_t end = item.cole == 0 || item.cole > ColCount ? ColCount : item.cole;
  const std::int64_t m = end - F, n = static_cast<std::int64_t>(VisibleRows.size());
  const std::int64_t W = InputItemRect.Width(), H = InputItemRect.Height();
  if (m <= 0 || n == 0 || W <= 0) return;
  // Each column from F to end gets a lane of H / m rows, inset by imgsize at top and bottom. t is
  // the top of the selected column's lane and l its usable height, both in integer division.
  const std::int64_t t = H * (SelCol - F) / m + item.imgsize;
  const std::int64_t l = H / m - 2 * std::int64_t{item.imgsize};
  if (l <= 0) return;
  double i = 0;
  // Rows take n + 1 slots with an inner scale and n slots otherwise, and the slot index is
  // floored, not rounded.
  if (item.xinnerscale)
    i = std::floor(static_cast<double>(n + 1) * (px - static_cast<double>(W) * 0.5 / static_cast<double>(n + 1)) /
                   static_cast<double>(W));
  else
    i = std::floor(static_cast<double>(n) * px / static_cast<double>(W));
  const std::int32_t R = VisibleRows[static_cast<std::size_t>(std::clamp<double>(i, 0, static_cast<double>(n - 1)))];
  // The lane maps onto the value range with its top at DragValMax. The value is then rounded to a
  // whole number and held inside the range.
  double V = (py - static_cast<double>(t)) * (DragValMin - DragValMax) / static_cast<double>(l) + DragValMax;
  V = std::floor(V + 0.5);
  if (V < DragValMin) V = DragValMin;
  if (V > DragValMax) V = DragValMax;
  const std::string text = NumberText(V);
  const std::int32_t s = SelectionColumn(item);
  ForDraggedRows(
      SelRow, R, [&](std::int32_t r) { return s < 0 || GetCellValue(s, r) > 0; },
      [&](std::int32_t r) { WriteCell(SelCol, r, text, copy); });
  SelectCell(R, SelCol);
}

