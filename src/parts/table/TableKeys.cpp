// Key input into tables and graphs while a board runs: arrows move the
// selected cell or step its value, Enter walks the shown cells, typed
// characters, Backspace and Delete edit the cell.

#include <cmath>

#include "core/NumberText.h"
#include "model/Obj.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableObjData.h"
#include "platform/Utf8.h"
#include "platform/VirtualKeys.h"

namespace {

// The phases in which the run engine hands keys over.
enum class TKeyPhase : int { Down = 0, Character = 1, Up = 2 };

// Code of the Return character delivered in the Character phase.
constexpr int kCharReturn = 13;

// Keys the table never takes: paging, Home, End, Esc, Insert, Pause, F1-F12.
bool NeverTaken(int key) {
  // These keys are refused, so they reach other handlers. F1 to F12 are the 12 codes from kVkF1.
  return key == kVkPageUp || key == kVkPageDown || key == kVkEnd || key == kVkHome || key == kVkEscape ||
         key == kVkInsert || key == kVkPause || (key >= kVkF1 && key <= kVkF1 + 11);
}

// The text without its last character (a whole UTF-8 sequence).
void DropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.back());
    text.pop_back();
    // UTF-8 continuation bytes (10xxxxxx) are dropped until a lead byte goes. Example: "é" (C3 A9)
    // loses A9, then C3.
    if ((byte & 0xC0) != 0x80) break;
  }
}

}  // namespace

bool TTableObjData::KeyInput(int phase, int keyCode, std::uint16_t shift, double x, double y) {
  const auto keyPhase = static_cast<TKeyPhase>(phase);
  // In the Character phase keyCode carries the character, so key is 0 there; in other phases ch is
  // 0.
  const int key = keyPhase == TKeyPhase::Character ? 0 : keyCode;
  const std::uint32_t ch = keyPhase == TKeyPhase::Character ? static_cast<std::uint32_t>(keyCode) : 0;
  // The Up phase only asks whether the table takes the key. It answers true once a cell is
  // selected.
  const bool query = keyPhase == TKeyPhase::Up;
  if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return false;
  // During a press the pressed item stays the input item.
  if (!Pressing) HitTestInputItem(TruncateToInt32(x), TruncateToInt32(y), true);
  if (InputItem < 0 || InputItem >= static_cast<std::int32_t>(DispItems.size()) || (shift & kCtrlKey)) return false;
  if (NeverTaken(key)) return false;
  const TTableDispItem item = DispItems[static_cast<std::size_t>(InputItem)];
  if (item.Kind() == TDisplayKind::CheckBox || item.Kind() == TDisplayKind::PushButton) return false;
  const TObjRef self = Part;
  if (SelRow == -1 || SelCol == -1) {
    // Without a selected cell a simulated press at the pointer selects one. Pressing is then
    // cleared, since no real press happened.
    PointerDown(x, y, true, PressPointX, PressPointY);
    if (!self) return true;
    Pressing = false;
    if (SelRow == -1 || SelCol == -1) return false;
  }
  if (query) return true;

  if (key >= kVkLeft && key <= kVkDown) {
    EndCellEdit(true);
    if (!self) return true;
    const bool shifted = (shift & kShiftKey) != 0;
    if (item.Kind() == TDisplayKind::Table && !shifted) {
      std::int32_t row = SelRow, column = SelCol;
      const std::int32_t lastColumn = ColCount - 1, lastRow = RowCount - 1;
      // Unshifted arrows in a table move the selection and wrap. Up from the first row goes to the
      // last row of the previous column. Example: 3 columns, 4 rows, Up at (0, 0) goes to row 3,
      // column 2.
      if (key == kVkLeft) column = column > 0 ? column - 1 : lastColumn;
      if (key == kVkRight) column = column < lastColumn ? column + 1 : 0;
      if (key == kVkUp && --row < 0) {
        row = lastRow;
        column = column > 0 ? column - 1 : lastColumn;
      }
      if (key == kVkDown && ++row > lastRow) {
        row = 0;
        column = column < lastColumn ? column + 1 : 0;
      }
      SelectCell(row, column);
      return true;
    }
    const std::string text = GetCellText(SelCol, SelRow);
    const double old = SaneValue(ParseNumberText(text));
    // yinc sets the step, and a step of 0 becomes 1. In a table Left and Right step ten times; in
    // charts Shift steps ten times.
    double step = ScaleTextSet(item.yinc) ? ScaleTextValue(item.yinc) : 1;
    if (step == 0) step = 1;
    const double size = item.Kind() == TDisplayKind::Table ? (key == kVkLeft || key == kVkRight ? 10 : 1)
                                                           : (shifted ? 10 : 1);
    const double sign = key == kVkUp || key == kVkRight ? 1 : -1;
    double value = old + sign * size * step;
    const double unit = std::fabs(step);
    // The result snaps to a multiple of the step toward the old value. Example: step 1 from 2.5
    // gives 3 up and 2 down. ymin and ymax then bound it.
    value = value > old ? std::floor(value / unit) * unit : std::ceil(value / unit) * unit;
    if (ScaleTextSet(item.ymin) && value < ScaleTextValue(item.ymin)) value = ScaleTextValue(item.ymin);
    if (ScaleTextSet(item.ymax) && value > ScaleTextValue(item.ymax)) value = ScaleTextValue(item.ymax);
    std::optional<std::vector<std::string>> copy;
    WriteCell(SelCol, SelRow, NumberText(value), copy);
    ReportStep(copy, false);
    return true;
  }

  if (ch == kCharReturn) {
    EndCellEdit(true);
    if (!self) return true;
    // The walk covers the input item's own shown rows and columns.
    ShownRows(item);
    std::int32_t row = SelRow + 1, column = SelCol;
    // Past the last shown row, the walk moves to the first row of the next column, wrapping to the
    // first column.
    if (row > LastRow) {
      row = FirstRow;
      if (++column > LastCol) column = FirstCol;
    }
    SelectCell(row, column);
    return true;
  }

  const bool typed = ch >= 32, back = key == kVkBack, del = key == kVkDelete;
  // Other control characters are taken without any change.
  if (!typed && !back && !del) return true;
  if (!Editing) BeginCellEdit();
  if (back) DropLastCharacter(EditText);
  // Delete empties the whole text. Each key writes the edited text into the cell at once.
  if (del) EditText.clear();
  if (typed) AppendUtf8(EditText, static_cast<char32_t>(ch));
  SetCellText(SelRow, SelCol, EditText);
  return true;
}
