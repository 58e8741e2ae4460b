// The press and release of run-time input on tables and graphs: the cell
// under the pointer for every display kind, the state the drag and the keys
// go on from, the momentary mode, the click toggle of buttons and the
// request for the on-screen keyboard.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Clock.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableObjData.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"

namespace {

// Mouse mode in which a press sets every cell to "1" and the release empties them all, in place of
// the normal selection and drag.
constexpr int kMomentaryMouseMode = 2;
// A release counts as a click only when it comes at most this many milliseconds after the press; a
// click toggles a button or opens the on-screen keyboard.
constexpr unsigned kClickMs = 750;
// Passed to DrawSoftKeyboard: the numeric keypad when the first display item's yscalealign is
// kAlignRight, the kana keyboard otherwise.
constexpr int kNumericKeypad = -1;
constexpr int kKanaKeyboard = -2;
constexpr std::int8_t kAlignRight = 2;

// Takes the floor of the value after PixelLimit, with ClampToInt32 giving an int32.
std::int32_t Floor32(double v) { return ClampToInt32(std::floor(PixelLimit(v))); }

bool IsButton(TDisplayKind kind) { return kind == TDisplayKind::CheckBox || kind == TDisplayKind::PushButton; }

// The release ends a click: no key was typed during the press and it came
// within the click time of the press.
bool ReleaseIsClick() {
  // A key typed during the press turns the release into no click; without SimMainF only the timing
  // decides.
  if (SimMainF && SimMainF->KeySincePress) return false;
  // The difference is compared as unsigned, so a release stamped before its press wraps to a huge
  // value and fails. Example: press 1000, release 1600 gives 600, which is a click.
  return static_cast<unsigned>(RunPointerSource().ReleaseTime() - RunPointerSource().PressTime()) <= kClickMs;
}

}  // namespace

std::int32_t TTableObjData::SelectionColumn(const TTableDispItem& item) const {
  // selectcol is 1-based and 0 means none. Example: selectcol 3 with ColCount 5 gives column 2,
  // while selectcol 6 gives -1.
  return item.selectcol >= 1 && item.selectcol <= ColCount ? item.selectcol - 1 : -1;
}

void TTableObjData::RowWindow(const TTableDispItem& item, std::int64_t& first, std::int64_t& last) const {
  first = item.rows;
  // rowe is one past the last row. A rowe of 0, or one beyond the table, extends the window to the
  // last row.
  last = std::int64_t{item.rowe} - 1;
  if (last < 0 || last >= RowCount) last = RowCount - 1;
  const double p = Part->PagePos;
  // Scrolling applies only when the window is smaller than the table and the page position is
  // nonzero and finite. The window of m rows then starts at m x PagePos rounded, not at rows.
  // Example: rows 0..4 and PagePos 2 give first 10 and last 14, which RowCount 12 cuts to 10..11.
  if (last - first < RowCount - 1 && p != 0 && std::isfinite(p)) {
    // The page position scrolls the shown rows by whole windows.
    const std::int64_t m = last - first + 1;
    // The clamp keeps the conversion to an integer defined for any huge page position.
    first = static_cast<std::int64_t>(std::clamp(std::trunc(static_cast<double>(m) * p + 0.5), -1e15, 1e15));
    last = first + m - 1;
    if (first >= RowCount) first = RowCount - 1;
    if (last >= RowCount) last = RowCount - 1;
  }
  // A stream may hold negative first rows: they start at 0.
  first = std::max<std::int64_t>(first, 0);
}

void TTableObjData::WriteCell(std::int32_t column, std::int32_t row, const std::string& text,
                              std::optional<std::vector<std::string>>& copy) {
  if (column < 0 || row < 0) return;
  // Cells are stored column by column, so cell (column, row) sits at column x RowCount + row.
  const std::int64_t at = std::int64_t{column} * RowCount + row;
  if (at >= static_cast<std::int64_t>(Cells.size()) || Cells[static_cast<std::size_t>(at)] == text) return;
  // The copy is taken only before the first real change, so it holds the cells as they were when
  // the step began.
  if (!copy) copy = Cells;
  Cells[static_cast<std::size_t>(at)] = text;
}

void TTableObjData::ReportStep(std::optional<std::vector<std::string>>& copy, bool resized) {
  if (copy) {
    // The optional is emptied before ReplaceCells runs the change report, so a later step starts
    // without a copy. When only the size changed, ReplaceCells is called without old cells.
    const std::vector<std::string> old = std::move(*copy);
    copy.reset();
    ReplaceCells(nullptr, &old, nullptr);
  } else if (resized) {
    ReplaceCells(nullptr, nullptr, nullptr);
  }
}

double TTableObjData::SeriesValueAt(std::int32_t column, std::int32_t index) const {
  const std::int64_t n = static_cast<std::int64_t>(VisibleRows.size());
  // Indexes count shown rows, not table rows; an index outside them reads 0.
  if (index < 0 || index >= n) return 0;
  const auto filled = [&](std::int64_t i, double& value) {
    const std::int32_t row = VisibleRows[static_cast<std::size_t>(i)];
    const std::int64_t at = std::int64_t{column} * RowCount + row;
    // A negative column, a cell beyond the grid or an empty text count as unfilled.
    if (column < 0 || at >= static_cast<std::int64_t>(Cells.size()) || Cells[static_cast<std::size_t>(at)].empty())
      return false;
    value = SaneValue(ParseNumberText(Cells[static_cast<std::size_t>(at)]));
    return true;
  };
  double value = 0;
  if (filled(index, value)) return value;
  // The nearest filled neighbours on each side are interpolated linearly. Example: shown values 2,
  // empty, empty, 8 at index 1 give 2 + 1 x 6 / 3 = 4. With one side filled its value is used;
  // with neither, 0.
  double va = 0, vb = 0;
  std::int64_t ia = index - 1, ib = index + 1;
  while (ia >= 0 && !filled(ia, va)) --ia;
  while (ib < n && !filled(ib, vb)) ++ib;
  const bool before = ia >= 0, after = ib < n;
  if (before && after) return va + static_cast<double>(index - ia) * (vb - va) / static_cast<double>(ib - ia);
  return before ? va : after ? vb : 0;
}

void TTableObjData::FindInputCell(const TTableDispItem& item, double px, double py, std::int32_t& column,
                                  std::int32_t& row) {
  // px and py are relative to the item's area. Both outputs stay -1 when no cell is hit.
  column = row = -1;
  const TDisplayKind kind = item.Kind();
  const std::int64_t W = InputItemRect.Width(), H = InputItemRect.Height();
  const std::int64_t n = static_cast<std::int64_t>(VisibleRows.size());
  const std::int32_t c0 = std::max(item.cols, 0);
  // A cole of 0, or one beyond the columns, runs the item through the last column.
  const std::int32_t ce = item.cole == 0 || item.cole > ColCount ? ColCount : item.cole;
  const std::int64_t nc = std::int64_t{ce} - c0;
  if (nc <= 0 || n == 0 || W <= 0 || H <= 0) return;
  // An index outside the shown rows is clamped to the first or last shown row.
  const auto visible = [&](std::int64_t i) { return VisibleRows[static_cast<std::size_t>(std::clamp<std::int64_t>(i, 0, n - 1))]; };

  switch (kind) {
    case TDisplayKind::Table: {
      // When the item draws a child picture per cell (imgtype 2 or more), the cell is found by
      // dividing the pointer position by the picture's size. The column is clamped to the whole
      // table, not to the item's columns.
      TObj* pictures = item.imgtype >= 2 ? FindChildPart(item.imgname) : nullptr;
      if (pictures) {
        if (pictures->Width <= 0 || pictures->Height <= 0) return;
        column = std::clamp(Floor32(std::trunc(px / pictures->Width)), 0, ColCount - 1);
        row = visible(Floor32(std::trunc(py / pictures->Height)));
        return;
      }
      const auto colWidth = [&](std::int64_t c) { return static_cast<std::int64_t>(ColWidths[static_cast<std::size_t>(c)]); };
      // A name column beyond the columns is no name column.
      const std::int64_t name = item.colname >= 1 && item.colname <= ColCount ? colWidth(item.colname - 1) : 0;
      // S and T are the total width and height in layout units. Pixel boundaries are scaled by W x
      // a / S. Example: no name column, widths 30 and 70, and W 200 put the boundaries at 60 and
      // 200; px 100 hits the second column.
      std::int64_t S = name, T = 0;
      for (std::int64_t k = c0; k < ce; ++k) S += colWidth(k);
      for (std::int32_t r : VisibleRows) T += RowHeights[static_cast<std::size_t>(r)];
      if (S <= 0 || T <= 0) return;
      std::int64_t a = name;
      for (std::int64_t k = c0; k < ce; ++k) {
        // A pointer still left of this column's start lies in the name column and hits no column.
        if (px < static_cast<double>(W * a / S)) break;
        a += colWidth(k);
        if (px < static_cast<double>(W * a / S)) {
          column = static_cast<std::int32_t>(k);
          break;
        }
      }
      std::int64_t b = 0;
      for (std::int32_t r : VisibleRows) {
        b += RowHeights[static_cast<std::size_t>(r)];
        if (py < static_cast<double>(H * b / T)) {
          row = r;
          break;
        }
      }
      // A miss on either axis clears both.
      if (column < 0 || row < 0) column = row = -1;
      return;
    }
    case TDisplayKind::Line:
    case TDisplayKind::Area:
    case TDisplayKind::Bar: {
      ComputeCategoryScales(item, static_cast<double>(W), static_cast<double>(H));
      // The scales at the press are kept for the drag that follows.
      DragCatMin = CatMin, DragCatMax = CatMax, DragValMin = ValMin, DragValMax = ValMax;
      // The category pitch, less the marker size, is shared among the columns. o is one category's
      // whole group width, at least one pixel per column.
      const double pitch = std::trunc(PixelLimit((CategoryPitch - item.imgsize) / static_cast<double>(nc)));
      const double o = static_cast<double>(nc) * std::max(1.0, pitch);
      const bool sideways = item.horzdisp != 0;
      const double q = sideways ? py : px, L = static_cast<double>(sideways ? H : W);
      const bool inner = sideways ? item.yinnerscale != 0 : item.xinnerscale != 0;
      std::int64_t i = 0;
      double u = 0;
      // With an inner scale the n categories sit centred in n equal slots; otherwise they span the
      // full length with n - 1 gaps. i is the nearest category and u the pointer's offset from it.
      // Example: n 5, L 400 and q 230 give i 2 and u 30.
      if (inner) {
        const double q2 = q - L * 0.5 / static_cast<double>(n);
        i = Floor32(static_cast<double>(n) * q2 / L + 0.5);
        u = q2 - static_cast<double>(i) * L / static_cast<double>(n);
      } else if (n > 1) {
        i = Floor32(static_cast<double>(n - 1) * q / L + 0.5);
        u = q - static_cast<double>(i) * L / static_cast<double>(n - 1);
      }
      i = std::clamp<std::int64_t>(i, 0, n - 1);
      std::int64_t k = 0;
      if (kind == TDisplayKind::Bar && !item.stack) {
        // For unstacked bars the column is the bar of the group under the pointer. Example: nc 3
        // and pitch 10 give o 30, and u 5 gives (15 + 5) x 3 / 30 = 2.
        k = Floor32(std::trunc((o * 0.5 + u) * static_cast<double>(nc) / o));
      } else {
        // Otherwise the pointer is turned into a value on the value axis (an inner scale leaves
        // 10% at each end), and the series nearest that value is chosen. Stacked series compare
        // running sums, and ties keep the earlier column.
        const double range = ValMax - ValMin;
        double V = 0;
        if (sideways)
          V = item.xinnerscale ? (px - 0.1 * static_cast<double>(W)) * range / (0.8 * static_cast<double>(W)) + ValMin
                               : px * range / static_cast<double>(W) + ValMin;
        else
          V = item.yinnerscale ? (py - 0.1 * static_cast<double>(H)) * -range / (0.8 * static_cast<double>(H)) + ValMax
                               : py * -range / static_cast<double>(H) + ValMax;
        double B = 0, best = 0;
        for (std::int32_t c = c0; c < ce; ++c) {
          const double value = SeriesValueAt(c, static_cast<std::int32_t>(i));
          B = item.stack ? B + value : value;
          const double d = std::fabs(V - B);
          if (c == c0 || d < best) {
            best = d;
            k = c - c0;
          }
        }
      }
      row = visible(i);
      column = static_cast<std::int32_t>(c0 + std::clamp<std::int64_t>(k, 0, nc - 1));
      return;
    }
    case TDisplayKind::TimeChart: {
      ComputeCategoryScales(item, static_cast<double>(W), static_cast<double>(H));
      DragCatMin = CatMin, DragCatMax = CatMax;
      std::int64_t i = 0;
      // With an inner scale the rows sit in n + 1 slots offset by half a slot.
      if (item.xinnerscale)
        i = Floor32(static_cast<double>(n + 1) * (px - static_cast<double>(W) * 0.5 / static_cast<double>(n + 1)) /
                    static_cast<double>(W));
      else
        i = Floor32(static_cast<double>(n) * px / static_cast<double>(W));
      row = visible(i);
      // Lanes split the height evenly among the columns; an inner y scale shifts them by a 10%
      // margin.
      const double lane = item.yinnerscale ? py - 0.1 * static_cast<double>(H) : py;
      column = static_cast<std::int32_t>(
          c0 + std::clamp<std::int64_t>(Floor32(std::trunc(static_cast<double>(nc) * lane / static_cast<double>(H))), 0, nc - 1));
      std::int64_t first = 0, last = 0;
      RowWindow(item, first, last);
      const std::int32_t s = SelectionColumn(item);
      // The drag range starts at 0..1 and widens to the column's values over the row window. Rows
      // whose selection cell is not above zero are skipped, and set ymin and ymax override the
      // range.
      DragValMin = 0;
      DragValMax = 1.0;
      for (std::int64_t r = first; r <= last; ++r) {
        if (s >= 0 && !(GetCellValue(s, static_cast<std::int32_t>(r)) > 0)) continue;
        const double v = SaneValue(GetCellValue(column, static_cast<std::int32_t>(r)));
        DragValMin = std::min(DragValMin, v);
        DragValMax = std::max(DragValMax, v);
      }
      if (ScaleTextSet(item.ymin)) DragValMin = ScaleTextValue(item.ymin);
      if (ScaleTextSet(item.ymax)) DragValMax = ScaleTextValue(item.ymax);
      return;
    }
    case TDisplayKind::Pie: {
      // The radius leaves room for half the line width plus 2 pixels. The hole is ydispaxispos
      // percent of it and is kept at least one pixel smaller.
      const std::int64_t R = std::min(W, H) / 2 - (std::clamp<std::int64_t>(item.linewidth, 0, 1000) / 2 + 2);
      std::int64_t hole = R * std::clamp<std::int64_t>(item.ydispaxispos, 0, 100) / 100;
      if (hole >= R) hole = R - 1;
      const double dx = px - static_cast<double>(W / 2), dy = py - static_cast<double>(H / 2);
      // A press within a pixel of the centre hits no cell; PointerDown treats it as the pie's
      // centre.
      if (std::fabs(dx) < 1 && std::fabs(dy) < 1) return;
      // The angle runs clockwise from straight up, with y pointing down, in 0..2π. Example: a
      // pointer directly right of the centre gives π/2.
      const double angle = std::fmod(std::atan2(dx, -dy) + 4 * std::numbers::pi, 2 * std::numbers::pi);
      DragCatMin = angle;
      // Rings count inward: the outer edge is the first column and the hole's edge is the last.
      const double ring = R - hole == 0 ? 0 : static_cast<double>(nc) * (static_cast<double>(R) - std::hypot(dx, dy)) / static_cast<double>(R - hole);
      column = static_cast<std::int32_t>(c0 + std::clamp<std::int64_t>(Floor32(std::trunc(ring)), 0, nc - 1));
      double S = 0;
      for (std::int32_t r : VisibleRows) S += std::fabs(SaneValue(GetCellValue(column, r)));
      if (std::fabs(S) < 1e-10) {
        // A ring of zeros becomes equal slices; reported like every change.
        std::optional<std::vector<std::string>> copy;
        for (std::int32_t r : VisibleRows) WriteCell(column, r, "1", copy);
        S = 0;
        for (std::int32_t r : VisibleRows) S += std::fabs(GetCellValue(column, r));
        const TObjRef self = Part;
        ReportStep(copy, false);
        if (!self || S == 0) {
          column = -1;
          return;
        }
      }
      double A = 0, before = 0;
      // The last shown row is the fallback when rounding leaves the angle at or past the final
      // boundary.
      row = VisibleRows.back();
      for (std::int32_t r : VisibleRows) {
        before = A;
        A += std::fabs(SaneValue(GetCellValue(column, r)));
        if (angle < 2 * std::numbers::pi * A / S) {
          row = r;
          break;
        }
      }
      // Q is the angle in value units. PieMoveStart records whether the pointer is nearer the
      // slice's starting edge than its ending edge.
      const double Q = angle * S / (2 * std::numbers::pi);
      PieMoveStart = std::fabs(Q - before) < std::fabs(Q - A);
      return;
    }
    case TDisplayKind::Bubble: {
      ComputeXYScales(item, static_cast<double>(W), static_cast<double>(H));
      // X and Y are the pointer in data units, and the nearest point by squared distance wins.
      // With a single column, y equals x.
      DragCatMin = CatMin, DragCatMax = CatMax, DragValMin = ValMin, DragValMax = ValMax;
      const double fw = static_cast<double>(W), fh = static_cast<double>(H);
      const double X = item.xinnerscale ? (px - 0.1 * fw) * (CatMax - CatMin) / (0.8 * fw) + CatMin
                                        : (CatMax - CatMin) * px / fw + CatMin;
      const double Y = item.yinnerscale ? (py - 0.1 * fh) * (ValMin - ValMax) / (0.8 * fh) + ValMax
                                        : (ValMin - ValMax) * py / fh + ValMax;
      if (c0 >= ColCount) return;
      const bool two = c0 + 1 < ColCount;
      double best = 0;
      for (std::int32_t r : VisibleRows) {
        const double x = SaneValue(GetCellValue(c0, r)), y = two ? SaneValue(GetCellValue(c0 + 1, r)) : x;
        const double d = (x - X) * (x - X) + (y - Y) * (y - Y);
        if (row < 0 || d < best) {
          best = d;
          row = r;
        }
      }
      if (row >= 0) column = c0;
      return;
    }
    case TDisplayKind::CheckBox:
    case TDisplayKind::PushButton:
      // Buttons always act on cell (0, 0).
      column = row = 0;
      return;
  }
}

bool TTableObjData::PointerDown(double x, double y, bool force, std::int32_t boardX, std::int32_t boardY) {
  Pressing = false;
  DragStarted = false;
  // A pointer beyond any pixel hits nothing.
  if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) {
    InputItem = -1;
    return false;
  }
  HitTestInputItem(TruncateToInt32(x), TruncateToInt32(y), force);
  if (InputItem < 0 || InputItem >= static_cast<std::int32_t>(DispItems.size())) return false;
  Pressing = true;
  PressPointX = boardX, PressPointY = boardY;
  PressClock = MillisecondsOfDay();
  // A copy: the selection's change may run statements that change the items.
  const TTableDispItem item = DispItems[static_cast<std::size_t>(InputItem)];
  const TRect area = InputItemRect;
  const TObjRef self = Part;
  SelectCell(-1, -1);
  if (!self) return true;
  PressValue = 0;

  std::int64_t first = 0, last = 0;
  RowWindow(item, first, last);
  const std::int32_t s = SelectionColumn(item);
  // VisibleRows is rebuilt from the row window, keeping only rows whose selection cell reads above
  // zero. FindInputCell and the drag index through it.
  VisibleRows.clear();
  for (std::int64_t r = first; r <= last; ++r)
    if (s < 0 || ParseNumberText(GetCellText(s, static_cast<std::int32_t>(r))) > 0)
      VisibleRows.push_back(static_cast<std::int32_t>(r));

  std::int32_t column = -1, row = -1;
  InputItemRect = area;
  FindInputCell(item, x - area.left, y - area.top, column, row);
  if (!self) return true;
  const bool pieCentre = item.Kind() == TDisplayKind::Pie && column < 0;
  SelectCell(row, column);
  if (!self) return true;
  // A press at the pie's centre takes no press value.
  if (pieCentre && Pressing) return true;
  const std::int64_t at = std::int64_t{column} * RowCount + row;
  if (row >= 0 && column >= 0 && at < static_cast<std::int64_t>(Cells.size()))
    PressValue = SaneValue(ParseNumberText(Cells[static_cast<std::size_t>(at)]));

  // Outside the momentary mode buttons answer false here; their toggle happens on the release in
  // PointerUp.
  if (Part->GetMouseMode() != kMomentaryMouseMode) return !IsButton(item.Kind());
  // The momentary mode: the cells read 1 while the part is held.
  std::optional<std::vector<std::string>> copy;
  // All cells are set to "1" with a single report. The press then ends at once if the part
  // survives.
  for (std::size_t i = 0; i < Cells.size(); ++i)
    if (Cells[i] != "1") {
      if (!copy) copy = Cells;
      Cells[i] = "1";
    }
  ReportStep(copy, false);
  if (self) Pressing = false;
  return false;
}

void TTableObjData::PointerUp(double x, double y, std::int32_t boardX, std::int32_t boardY) {
  const TObjRef self = Part;
  if (Editing) {
    // A release during an edit commits the typed text before anything else.
    EndCellEdit(true);
    if (!self) return;
  } else if (Pressing && IsButton(GetDisplayKind())) {
    Pressing = false;
    if (ReleaseIsClick() && !Cells.empty()) {
      std::optional<std::vector<std::string>> copy;
      // A click toggles cell (0, 0) between "1" and empty: a value below 1 turns on.
      WriteCell(0, 0, GetCellValue(0, 0) < 1 ? "1" : "", copy);
      ReportStep(copy, false);
    }
    return;
  } else if (Pressing) {
    // The release position is applied as a last drag move.
    PointerDrag(x, y, boardX, boardY);
    if (!self) return;
  }
  if (InputItem < 0 || InputItem >= static_cast<std::int32_t>(DispItems.size())) {
    Pressing = false;
    return;
  }
  if (Part->GetMouseMode() == kMomentaryMouseMode) {
    Pressing = false;
    std::optional<std::vector<std::string>> copy;
    // The momentary mode's release empties every cell with one report.
    for (std::size_t i = 0; i < Cells.size(); ++i)
      if (!Cells[i].empty()) {
        if (!copy) copy = Cells;
        Cells[i].clear();
      }
    ReportStep(copy, false);
    return;
  }
  const TTableDispItem& item = DispItems[static_cast<std::size_t>(InputItem)];
  // A click on a table opens the on-screen keyboard, but only while the run engine has no selected
  // part.
  if (item.Kind() == TDisplayKind::Table && Pressing && ReleaseIsClick() && !RunEngineHost().SelectedPart()) {
    const bool numeric = DispItems.empty() || DispItems.front().yscalealign == kAlignRight;
    Pressing = false;
    RunBoardTyping().DrawSoftKeyboard(Part, numeric ? kNumericKeypad : kKanaKeyboard);
    return;
  }
  Pressing = false;
}
