// Cells, size, selection and drops: every change of the grid is reported
// once, with the cells as they were before.

#include <algorithm>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "parts/table/TableText.h"
#include "script/RunControl.h"
#include "script/RunServices.h"
#include "script/Values.h"

namespace {

// Limits enforced by SetTableSize.
constexpr std::int32_t kMaxColumns = 100;
constexpr std::int32_t kMaxRows = 999;
// Passed as formatStep to OnDataChanged. A nonzero value allows the redraw to be skipped when the
// format shows no digits.
constexpr int kFormatStep = 1;

// The table part whose cell was selected last.
TObjRef FocusedTablePart;

// Looks for any display item of the Table kind.
bool HasTableItem(const TTableObjData& table) {
  return std::any_of(table.DispItems.begin(), table.DispItems.end(),
                     [](const TTableDispItem& item) { return item.Kind() == TDisplayKind::Table; });
}

// A number format that leaves no digit once its quoted sections are gone
// shows the same text whatever the cells hold. A double quote without a
// partner goes alone.
bool FormatShowsNoDigits(const std::string& format) {
  // Examples: "Yes" in quotes leaves nothing and gives true. 0.00 "kg" leaves 0.00 and gives
  // false. A lone opening quote before abc is dropped, leaving abc, which gives true. A blank
  // format gives false.
  const std::string_view trimmed = TrimText(format);
  if (trimmed.empty()) return false;
  std::string rest;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] != '"') {
      rest += trimmed[i];
      continue;
    }
    const std::size_t close = trimmed.find('"', i + 1);
    if (close != std::string_view::npos) i = close;
  }
  return rest.find_first_of("0#") == std::string::npos;
}

// Sizes of new columns or rows repeat the last old one.
void Resize(std::vector<std::int32_t>& sizes, std::int32_t count, std::int32_t fallback) {
  // New entries copy the last old size, or the fallback when the list is empty. Shrinking drops
  // the tail.
  const std::int32_t last = sizes.empty() ? fallback : sizes.back();
  sizes.resize(static_cast<std::size_t>(count), last);
}

}  // namespace

bool TTableObjData::DataGrid(std::int32_t& columns, std::int32_t& rows) const {
  columns = ColCount;
  rows = RowCount;
  return true;
}

void TTableObjData::FitCells() {
  // Cells are stored column by column at column * RowCount + row. Resizing keeps the existing
  // entries in place and pads with empty strings.
  Cells.resize(static_cast<std::size_t>(ColCount) * static_cast<std::size_t>(RowCount));
}

void TTableObjData::MarkPartChanged() { Part->SetChangeFlags(Part->ChangeFlags | kChangedAll); }

// The part reference is checked after each notification in case the part is gone. The result is
// false once it is.
bool TTableObjData::ReportCells(const std::vector<std::string>& old, TObj* source) {
  const TObjRef self = Part;
  PartChangeReports().NotifyChange(Part, TChangeCode::Data, source, TOldValue(old), -1);
  if (!self) return false;
  Part->FireEvent(TChangeCode::Data);
  if (!self) return false;
  OnDataChanged(source, kFormatStep);
  return static_cast<bool>(self);
}

// With neither list given, the current cells are reported as the old state. With new cells, only
// differing entries are written, and the snapshot is taken before the first write. With only old,
// the change is reported as given.
void TTableObjData::ReplaceCells(const std::vector<std::string>* cells, const std::vector<std::string>* old,
                                 TObj* source) {
  std::vector<std::string> copy;
  bool copied = false;
  // Copies at most once, and only when the caller supplied no old state.
  const auto keepOld = [&] {
    if (!old && !copied) {
      copy = Cells;
      copied = true;
    }
  };
  bool changed = false;
  if (!cells && !old) {
    keepOld();
    changed = true;
  } else if (cells) {
    if (cells->size() == Cells.size()) {
      for (std::size_t i = 0; i < Cells.size(); ++i) {
        if (Cells[i] == (*cells)[i]) continue;
        keepOld();
        Cells[i] = (*cells)[i];
        changed = true;
      }
    } else {
      keepOld();
      Cells = *cells;
      changed = true;
    }
  } else {
    changed = true;
  }
  // A cell being typed goes on from the text it holds now, so that the end
  // of the edit keeps what an undo or a statement just wrote there.
  if (Editing && SelRow >= 0 && SelCol >= 0) {
    const std::int64_t at = std::int64_t{SelCol} * RowCount + SelRow;
    if (at < static_cast<std::int64_t>(Cells.size())) EditText = Cells[static_cast<std::size_t>(at)];
  }
  // When copied is false here, old is non-null: every path that sets changed without old also sets
  // copied.
  if (changed) ReportCells(copied ? copy : *old, source);
}

void TTableObjData::SetCells(const std::vector<std::string>& list, bool force) {
  // An empty list is ignored. force reports the change even when no cell differs.
  if (list.empty()) return;
  std::vector<std::string> copy = Cells;
  bool changed = false;
  if (list.size() != Cells.size()) {
    Cells = list;
    changed = true;
  } else {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (Cells[i] == list[i]) continue;
      Cells[i] = list[i];
      changed = true;
    }
  }
  if (changed || force) ReplaceCells(nullptr, &copy, nullptr);
}

void TTableObjData::SetCellText(std::int32_t row, std::int32_t column, const std::string& text) {
  // Out-of-range cells are ignored. FitCells runs first so that the index is inside Cells.
  if (row < 0 || row >= RowCount || column < 0 || column >= ColCount) return;
  FitCells();
  const auto at = static_cast<std::size_t>(column) * static_cast<std::size_t>(RowCount) + static_cast<std::size_t>(row);
  if (at >= Cells.size() || Cells[at] == text) return;
  std::vector<std::string> copy = Cells;
  Cells[at] = text;
  ReplaceCells(nullptr, &copy, nullptr);
}

void TTableObjData::SetTableSize(std::int32_t columns, std::int32_t rows, bool report) {
  const TObjRef self = Part;
  // The edit is committed first, since committing can report a change. The part is rechecked
  // afterward.
  EndCellEdit(true);
  if (!self) return;
  std::vector<std::string> copy = Cells;
  columns = std::clamp(columns, 1, kMaxColumns);
  rows = std::clamp(rows, 1, kMaxRows);
  if (columns == ColCount && rows == RowCount) return;
  // New columns default to 64 and new rows to 16 when there is no earlier size.
  Resize(ColWidths, columns, 64);
  Resize(RowHeights, rows, 16);
  ColCount = columns;
  RowCount = rows;
  // A new size clears every cell. copy keeps the old contents for the report.
  Cells.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), std::string());
  Save(report);
  PartChangeReports().NotifyChange(Part, TChangeCode::Data, nullptr, TOldValue(std::move(copy)), -1);
  if (!self) return;
  Part->FireEvent(TChangeCode::Data);
  if (!self) return;
  OnDataChanged(Part, 0);
  ResetOffsets();
  MarkPartChanged();
}

// Each line keeps its old row height when that height is positive, otherwise the last kept one,
// starting at 16. For example, old heights {20, 0} with three lines give {20, 20, 20}. The column
// count stays, and extra fields are dropped.
void TTableObjData::FillCells(std::vector<std::vector<std::string>> lines) {
  EndCellEdit(false);
  std::vector<std::int32_t> heights;
  heights.reserve(lines.size());
  std::int32_t kept = 16;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i < RowHeights.size() && RowHeights[i] > 0) kept = RowHeights[i];
    heights.push_back(kept);
  }
  RowHeights = std::move(heights);
  RowCount = static_cast<std::int32_t>(lines.size());
  FitCells();
  bool changed = false;
  std::string empty;
  // A cell that no field fills becomes empty, whatever the size was before.
  for (std::size_t r = 0; r < lines.size(); ++r) {
    for (std::size_t c = 0; c < static_cast<std::size_t>(ColCount); ++c) {
      std::string& field = c < lines[r].size() ? lines[r][c] : empty;
      // The index uses the new row count, because RowCount was just set.
      std::string& cell = Cells[c * lines.size() + r];
      if (cell == field) continue;
      cell = std::move(field);
      // Clearing matters when field is the shared empty string: moving from it leaves its content
      // unspecified.
      field.clear();
      changed = true;
    }
  }
  // This path fires the event but sends no change report with old cells.
  if (!changed) return;
  const TObjRef self = Part;
  Part->FireEvent(TChangeCode::Data);
  if (self) OnDataChanged(nullptr, kFormatStep);
}

void TTableObjData::BeginCellEdit() {
  // Editing needs a selected cell and starts from empty text.
  if (Editing || SelRow == -1 || SelCol == -1) return;
  EditText.clear();
  Editing = true;
}

void TTableObjData::EndCellEdit(bool commit) {
  if (!Editing || SelRow == -1 || SelCol == -1) return;
  Editing = false;
  if (!commit) return;
  FitCells();
  const std::int64_t at = std::int64_t{SelCol} * RowCount + SelRow;
  std::string text = std::move(EditText);
  EditText.clear();
  // Out-of-range positions and unchanged text are dropped without a report.
  if (at < 0 || at >= static_cast<std::int64_t>(Cells.size()) || Cells[static_cast<std::size_t>(at)] == text) return;
  std::vector<std::string> copy = Cells;
  Cells[static_cast<std::size_t>(at)] = std::move(text);
  ReplaceCells(nullptr, &copy, nullptr);
}

void TTableObjData::SelectCell(std::int32_t row, std::int32_t column) {
  TObj* focused = FocusedTablePart.Get();
  // When focus moves from another table that is on the shown board and has a table item, that
  // table is redrawn so its selection disappears.
  if (focused != Part) {
    const TObjRef self = Part;
    TObj* board = BoardHost().ShownBoard();
    TTableObjData* other = focused ? focused->GetTypeData<TTableObjData>() : nullptr;
    // The other table's selection disappears.
    if (other && board && board->Contains(focused) && HasTableItem(*other)) other->OnDataChanged(nullptr, kFormatStep);
    if (!self) return;
    FocusedTablePart = Part;
  }
  // Reselecting the same cell changes nothing beyond taking the focus.
  if (row == SelRow && column == SelCol) return;
  const TObjRef self = Part;
  EndCellEdit(true);
  if (!self) return;
  SelRow = row;
  SelCol = column;
  if (HasTableItem(*this)) OnDataChanged(nullptr, kFormatStep);
}

void TTableObjData::OnDataChanged(TObj* source, int formatStep) {
  // Records the run step count in PressTime when short calc buttons are on, a push button exists,
  // and cell (0, 0) leads with a decimal of at least 1.
  if (BoardHost().ShortCalcButtons() && HasPushButton() && LeadingDecimal(GetCellText(0, 0)) >= 1)
    PressTime = RunControl().GetStepCount();
  // A lone table item whose format shows no digits looks the same after a change, so the redraw is
  // skipped.
  if (formatStep && DispItems.size() == 1 && DispItems.front().Kind() == TDisplayKind::Table &&
      FormatShowsNoDigits(DispItems.front().yscalefmt))
    return;
  NeedsRender = true;
  // Changes coming from the share source are not added back to the shared set.
  if (source != ShareHost().ShareSource()) ShareHost().AddChangedPart(Part);
  MarkPartChanged();
}

void TTableObjData::AcceptDroppedPart(bool entering, TObj* part) {
  const TDisplayKind first = GetDisplayKind();
  // When the first item is a check box or push button, the dropped part is ignored and the drop
  // acts as an empty one.
  if (!DispItems.empty() && (first == TDisplayKind::CheckBox || first == TDisplayKind::PushButton)) {
    part = nullptr;
  } else if (Part->GetMouseMode() != 2 && !part) {
    return;
  }
  std::string fill;
  if (entering) {
    // Entering a table copies its cells. Entering another part uses its text lines, or "1" when it
    // has none. Entering with no part fills every cell with "1".
    LastDropPart = part;
    if (part) {
      if (const TTableObjData* table = part->GetTypeData<TTableObjData>()) {
        SetCells(table->Cells, true);
        return;
      }
      std::vector<std::string> lines;
      CollectPartTextLines(part, lines);
      if (lines.empty()) lines.emplace_back("1");
      SetCells(lines, true);
      return;
    }
    fill = "1";
  } else if (part != LastDropPart.Get()) {
    return;
  }
  // Cells that already all equal the fill are left unreported.
  if (std::all_of(Cells.begin(), Cells.end(), [&](const std::string& cell) { return cell == fill; })) return;
  SetCells(std::vector<std::string>(Cells.size(), fill), false);
}

bool TTableObjData::AcceptsDrop() const {
  // The first Table, check box or push button item decides. Other kinds decide only when their
  // input is enabled.
  for (const TTableDispItem& item : DispItems) {
    switch (item.Kind()) {
      case TDisplayKind::Table: return true;
      case TDisplayKind::CheckBox:
      case TDisplayKind::PushButton: return false;
      default:
        if (item.inputenablemode != 0) return true;
    }
  }
  return false;
}
