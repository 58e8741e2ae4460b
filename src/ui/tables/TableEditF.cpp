/*
 * Keeps a grid in step with one table part's cells. Refresh chooses the part: the selected one,
 * else the opened one, with a non-table standing for the first table on its page. LoadGrid copies
 * counts, sizes and cells into the grid, and ApplyGrid writes the whole grid back only when
 * something differs, then lets the part's data event, its limit tables and the board follow. Cells
 * are stored column by column, so cell (c, r) sits at c × row count + r, and the grid's row 0 and
 * column 0 are headers. TakeSnapshot copies each part as it is taken up, and that copy is reported
 * as the part's old version when the part is left or the editor hides, so one opening is one undo
 * step.
 */
#include "ui/tables/TableEditF.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "board/EngineHost.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/PartTreeHosts.h"
#include "parts/table/TableObjData.h"
#include "platform/Desktop.h"
#include "platform/PlainFileName.h"
#include "script/RunSelection.h"
#include "storage/FileM.h"
#include "ui/tables/TableConfigF.h"
#include "ui/tables/TableParts.h"

namespace {

// Columns and rows the grid gains get these sizes; the reset sizes below are what ResetRowColSize
// gives every data column and row.
constexpr int kNewColumnWidth = 64;
constexpr int kNewRowHeight = 20;
constexpr int kResetColumnWidth = 64;
constexpr int kResetRowHeight = 16;
// Random fill draws from 0 to 99, both included.
constexpr int kRandomMax = 99;
// Dialog filters as label and pattern pairs separated by "|": opening offers text and CSV files or
// all files, saving offers text or CSV.
constexpr const char* kOpenFilter = "ﾃｷｽﾄ,CSVﾌｧｲﾙ (*.txt,*csv)|*.txt;*.csv|全てのﾌｧｲﾙ (*.*)|*.*";
constexpr const char* kSaveFilter = "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|CSVﾌｧｲﾙ (*.csv)|*.csv";

// The text as a decimal integer; 0 when it is not one.
int DecimalOrZero(const std::string& text) {
  // from_chars takes an optional minus sign but no plus or blanks, and the whole text must be
  // used: "12" gives 12, while "12a", "", " 5" and a number beyond int all give 0.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end ? value : 0;
}

// The first table part placed on the part's current page, in the order of
// that page's states.
TObj* FirstTableOnPage(TObj* part) {
  // A page without a state list is passed over, as are null states and states without a child;
  // null when no table is found.
  const TStateList* states = part->StatesOf(part->CurPage);
  if (!states) return nullptr;
  for (const auto& state : *states)
    if (state && state->Child && state->Child->Kind == kKindTable) return state->Child;
  return nullptr;
}

// The hourglass while the grid is written into the part and the board
// follows; off again on every way out.
class TBusyCursorScope {
 public:
  // The destructor turns the cursor off again, so it does not stay busy when ApplyGrid returns
  // early after an event removed the part.
  TBusyCursorScope() { SetBusyCursor(nullptr, true); }
  ~TBusyCursorScope() { SetBusyCursor(nullptr, false); }
  TBusyCursorScope(const TBusyCursorScope&) = delete;
  TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;
};

}  // namespace

// Refresh falls back on the opened part only when nothing is selected.
TTableEditF::TTableEditF(TObj* part) : OpenedPart(part) {}

TTableEditF::~TTableEditF() = default;

int TTableEditF::Execute() {
  // FormShow loads the grid before the modal loop, and FormHide saves and reports the editing
  // after it.
  FormShow();
  const int result = ShowModal();
  FormHide();
  return result;
}

void TTableEditF::FormShow() {
  // The open dialog starts in the board's data folder the first time; once set, the folder is
  // kept.
  if (OpenFolder.empty()) OpenFolder = BoardHost().DataFolder();
  Visible = true;
  // Forced, so the grid is reloaded even when the same part is taken up again.
  Refresh(true);
}

void TTableEditF::FormHide() {
  // The part's data is saved before the snapshot is reported, then both holds are cleared so a
  // hidden editor keeps no part.
  if (EditPart && TableData) TableData->Save(true);
  ReportSnapshot();
  EditPart = nullptr;
  TableData = nullptr;
  Visible = false;
}

void TTableEditF::TakeSnapshot() {
  // What came before the editor (the part's making, often in the same
  // engine step) is a step of its own: undo of the editing must not take it.
  if (EditPart) ChangeHub().MarkUndoStep();
  // The copy has no parent; with no part, the snapshot is emptied instead.
  Snapshot.reset(EditPart ? TObj::CreateCopy(nullptr, EditPart.Get(), false, -1) : nullptr);
  // SnapshotOf remembers which part the copy belongs to, so ReportSnapshot can tell whether that
  // part still exists.
  SnapshotOf = EditPart;
}

void TTableEditF::ReportSnapshot() {
  // Only the part the snapshot was made of may be replaced by it in undo.
  if (Snapshot && SnapshotOf) {
    ChangeHub().NotifyPartReplace(Snapshot.get(), SnapshotOf.Get(), -1, nullptr);
    // Nor may what follows join the editing.
    ChangeHub().MarkUndoStep();
  }
  // Both are cleared either way, so a second call reports nothing.
  Snapshot.reset();
  SnapshotOf = nullptr;
}

void TTableEditF::Refresh(bool force) {
  // A hidden editor holds no part, so nothing is saved or reported for it later.
  if (!Visible) {
    EditPart = nullptr;
    return;
  }
  TObj* p = SelectedPart();
  if (!p) p = OpenedPart.Get();
  // The skip is checked before a non-table is replaced by its page's table, so selecting a
  // non-table part always goes on; a part flagged kChangedLook is reloaded too.
  if (!force && p == EditPart.Get() && !(p && (p->ChangeFlags & kChangedLook))) return;
  if (p && p->Kind != kKindTable) p = FirstTableOnPage(p);
  if (p != EditPart.Get()) {
    // The changes made to the part held so far are its own undo step.
    if (EditPart && TableData) TableData->Save(true);
    ReportSnapshot();
    // Switching takes a fresh snapshot; switching to no part leaves none.
    EditPart = p;
    TakeSnapshot();
  }
  // The type data is read again on every refresh; no part, or a part without table data, hides the
  // grid.
  TableData = p ? p->GetTypeData<TTableObjData>() : nullptr;
  if (!TableData) {
    GridVisible = false;
    Caption = "表ｸﾞﾗﾌ -";
    return;
  }
  GridVisible = true;
  // Name, column and row counts and stored cell count, for example "表ｸﾞﾗﾌ - T [3][4]:12".
  Caption = "表ｸﾞﾗﾌ - " + p->Name + " [" + std::to_string(TableData->ColCount) + "][" +
            std::to_string(TableData->RowCount) + "]:" + std::to_string(TableData->Cells.size());
  LoadGrid();
}

bool TTableEditF::HasTable() const { return EditPart && TableData && EditPart->Kind == kKindTable; }

void TTableEditF::LoadGrid() {
  if (!HasTable()) return;
  // Loading makes ApplyGrid ignore the grid changes that loading itself causes.
  Loading = true;
  TTableObjData& t = *TableData;
  // The arrow positions keep the arrows' ranges (rows up to 999), while the texts show the stored
  // counts unclamped, for example 0 or 2000.
  ColCountPos = std::clamp(t.ColCount, 1, kMaxColumns);
  RowCountPos = std::clamp(t.RowCount, 1, kArrowMaxRows);
  ColCountText = std::to_string(t.ColCount);
  RowCountText = std::to_string(t.RowCount);
  // Counts beyond the stream's limits would not fit the grid's lists.
  const int cols = std::clamp(t.ColCount, 1, kMaxColumns), rows = std::clamp(t.RowCount, 1, kMaxRows);
  // One header column and one header row are added; a stored count of 0 still gives one data
  // column or row.
  Grid.Resize(cols + 1, rows + 1, kNewColumnWidth, kNewRowHeight);
  // Stored size lists shorter than the count grow with the grid's current sizes; a stored size
  // that differs is capped at 500 in the part and then shown, so 700 becomes 500 in both.
  const auto loadSizes = [](std::vector<std::int32_t>& stored, std::vector<int>& shown, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (i >= stored.size()) stored.push_back(shown[i + 1]);
      if (shown[i + 1] == stored[i]) continue;
      stored[i] = std::min(stored[i], kMaxCellSize);
      shown[i + 1] = stored[i];
    }
  };
  loadSizes(t.ColWidths, Grid.ColWidths, static_cast<std::size_t>(cols));
  loadSizes(t.RowHeights, Grid.RowHeights, static_cast<std::size_t>(rows));
  for (int c = 0; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) {
      // The stride is the stored row count, not the clamped one, so the cells keep the part's
      // layout: with 4 rows, column 2 row 1 is cell 9. Missing cells show empty, and only cells
      // that changed are set.
      const std::size_t at = static_cast<std::size_t>(c) * static_cast<std::size_t>(t.RowCount) + r;
      const std::string& text = at < t.Cells.size() ? t.Cells[at] : std::string();
      if (Grid.Cell(c + 1, r + 1) != text) Grid.SetCell(c + 1, r + 1, text);
    }
  }
  Loading = false;
}

void TTableEditF::ApplyGrid() {
  // Nothing is written while loading or without a table part.
  if (!EditPart || !TableData || Loading || EditPart->Kind != kKindTable) return;
  // The type data is read afresh from the part rather than taken from the held pointer.
  TableData = EditPart->GetTypeData<TTableObjData>();
  if (!TableData) return;
  TTableObjData& t = *TableData;
  // Grid sizes have the header entry first, so grid index i + 1 matches stored index i.
  const int cols = Grid.Cols() - 1, rows = Grid.Rows() - 1;
  bool differs = cols != t.ColCount || rows != t.RowCount;
  for (int c = 0; !differs && c < cols; ++c)
    differs = static_cast<std::size_t>(c) >= t.ColWidths.size() || Grid.ColWidths[static_cast<std::size_t>(c) + 1] != t.ColWidths[static_cast<std::size_t>(c)];
  for (int r = 0; !differs && r < rows; ++r)
    differs = static_cast<std::size_t>(r) >= t.RowHeights.size() || Grid.RowHeights[static_cast<std::size_t>(r) + 1] != t.RowHeights[static_cast<std::size_t>(r)];
  const std::size_t stored = t.Cells.size();
  static const std::string empty;
  // Cells are compared only once the counts match, so here the grid's row count is the stored
  // stride.
  for (int c = 0; !differs && c < cols; ++c) {
    const std::size_t base = static_cast<std::size_t>(c) * static_cast<std::size_t>(rows);
    for (int r = 0; r < rows; ++r) {
      const std::size_t at = base + static_cast<std::size_t>(r);
      if (Grid.Cell(c + 1, r + 1) != (at < stored ? t.Cells[at] : empty)) {
        differs = true;
        break;
      }
    }
  }
  // An unchanged grid fires no event and leaves the part untouched.
  if (!differs) return;

  const TBusyCursorScope busy;
  // The old cells are kept for the limit tables to compare against.
  const std::vector<std::string> before = t.Cells;
  t.Cells.clear();
  t.Cells.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  t.RowCount = rows;
  t.ColCount = cols;
  t.ColWidths.assign(Grid.ColWidths.begin() + 1, Grid.ColWidths.end());
  t.RowHeights.assign(Grid.RowHeights.begin() + 1, Grid.RowHeights.end());
  // Written column by column to keep the c × rows + r layout.
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) t.Cells.push_back(Grid.Cell(c, r));
  // Held by reference so that a removal of the part by its event or by the limit tables is seen;
  // TableData is fetched again after each of them.
  const TObjRef part = EditPart;
  part->FireEvent(TChangeCode::Data);
  if (!part || !(TableData = part->GetTypeData<TTableObjData>())) return;
  TableData->OnDataChanged(nullptr, 0);
  TableData->ResetOffsets();
  LimitTablesFollowData(part.Get(), before, TableData->Cells);
  if (!part || !(TableData = part->GetTypeData<TTableObjData>())) return;
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  LetBoardFollow();
}

void TTableEditF::RefillGridCells() {
  if (!HasTable()) return;
  const std::vector<std::string>& cells = TableData->Cells;
  const std::size_t rows = static_cast<std::size_t>(Grid.Rows() - 1);
  for (int c = 1; c < Grid.Cols(); ++c)
    for (int r = 1; r < Grid.Rows(); ++r) {
      // Unlike LoadGrid, this uses the grid's row count as the stride, so cells reflow when the
      // row count changed: cells a to f of 2 columns × 3 rows, shown with 2 rows, give a, b in
      // column 1 and c, d in column 2.
      const std::size_t at = static_cast<std::size_t>(c - 1) * rows + static_cast<std::size_t>(r - 1);
      Grid.SetCell(c, r, at < cells.size() ? cells[at] : std::string());
    }
}

void TTableEditF::SetGridRows(int rows) {
  // New rows take the last row's height, or 20 when only the header row exists.
  const int height = Grid.Rows() > 1 ? Grid.RowHeights.back() : kNewRowHeight;
  Grid.Resize(Grid.Cols(), rows + 1, kNewColumnWidth, height);
  RefillGridCells();
}

void TTableEditF::CountEditExit(bool columns, const std::string& text) {
  if (!HasTable()) return;
  // Typed counts may reach 100 columns or 1000 rows; text that is no number gives 1, and the
  // edit's text is rewritten with the count used.
  const int n = std::clamp(DecimalOrZero(text), 1, columns ? kMaxColumns : kMaxRows);
  (columns ? ColCountText : RowCountText) = std::to_string(n);
  // Added columns or rows take the last one's size, or the new-grid size when only the header
  // exists.
  const int width = Grid.Cols() > 1 ? Grid.ColWidths.back() : kNewColumnWidth;
  const int height = Grid.Rows() > 1 ? Grid.RowHeights.back() : kNewRowHeight;
  // An unchanged count stops here, after its text was normalised.
  if ((columns ? Grid.Cols() : Grid.Rows()) == n + 1) return;
  const TObjRef part = EditPart;
  // The start column and row attributes go back to "0"; the second is set only if the first left
  // the part in place.
  TableData->SetAttribute("ColS", -1, "0", true);
  if (part) TableData->SetAttribute("RowS", -1, "0", true);
  if (!part) return;
  // sizes refers to the grid's own list, so summing it again after the resize gives the new total;
  // an old total of 0 counts as 1 to avoid dividing by zero.
  const std::vector<int>& sizes = columns ? Grid.ColWidths : Grid.RowHeights;
  std::int64_t oldSum = 0;
  for (std::size_t i = 1; i < sizes.size(); ++i) oldSum += sizes[i];
  if (oldSum == 0) oldSum = 1;
  if (columns) {
    ColCountPos = n;
    Grid.Resize(n + 1, Grid.Rows(), width, height);
  } else {
    // The arrow position stops at 999 even when 1000 rows were typed.
    RowCountPos = std::min(n, kArrowMaxRows);
    Grid.Resize(Grid.Cols(), n + 1, width, height);
  }
  // The part's cells reflow into the new shape before they are written back.
  RefillGridCells();
  std::int64_t newSum = 0;
  for (std::size_t i = 1; i < sizes.size(); ++i) newSum += sizes[i];
  if (TableData->GetDisplayKind() == TDisplayKind::Table && newSum != oldSum) {
    // A table grows or shrinks with its grid, within its parent.
    TObj* owner = part->Parent;
    if (columns) {
      // Scaled by the size totals and capped at the parent: width 300 with 3 columns of 64 grown
      // to 4 gives 400, cut to 350 in a parent 350 wide. The left edge stays put.
      std::int64_t w = part->Width * newSum / oldSum;
      if (owner) w = std::min<std::int64_t>(w, owner->Width);
      const TRect box = part->GetBoxRect();
      part->SetBoundsRect({box.left, box.top, static_cast<std::int32_t>(box.left + w), box.bottom}, nullptr);
    } else {
      std::int64_t h = part->Height * newSum / oldSum;
      if (owner) h = std::min<std::int64_t>(h, owner->Height);
      part->SetSize(part->Width, static_cast<int>(h), nullptr);
    }
  }
  // A part removed by the resizing is not written.
  if (!part) return;
  // ApplyGrid stores the new shape, then the forced refresh reloads it.
  ApplyGrid();
  Refresh(true);
}

void TTableEditF::CountArrow(bool columns, int delta) {
  const std::string& text = columns ? ColCountText : RowCountText;
  // Rows stop at 999 here, one short of what may be typed; unreadable text counts as 0, so one
  // step up gives 1.
  const int n = std::clamp(DecimalOrZero(text) + delta, 1, columns ? kMaxColumns : kArrowMaxRows);
  CountEditExit(columns, std::to_string(n));
}

void TTableEditF::StringGridKeyPress(char key) {
  // Only Enter moves; from the last row of the last column it returns to row 1 of that same
  // column.
  if (key != '\r') return;
  if (Grid.Row < Grid.Rows() - 1) {
    ++Grid.Row;
  } else {
    if (Grid.Col < Grid.Cols() - 1) ++Grid.Col;
    Grid.Row = 1;
  }
  // Leaving a cell commits the grid.
  ApplyGrid();
}

void TTableEditF::StringGridSelectCell(int col, int row) {
  // The header row and column and positions past the grid are ignored, each on its own.
  if (col >= 1 && col < Grid.Cols()) Grid.Col = col;
  if (row >= 1 && row < Grid.Rows()) Grid.Row = row;
  ApplyGrid();
}

void TTableEditF::StringGridMoved(bool columns, int from, int to) {
  Grid.Move(columns, from, to);
  ApplyGrid();
}

void TTableEditF::Fill(TFillRule rule) {
  if (!HasTable()) return;
  const std::int64_t rowsN = Grid.Rows() - 1, colsN = Grid.Cols() - 1;
  std::uniform_int_distribution<int> draw(0, kRandomMax);
  for (int c = 1; c <= colsN; ++c) {
    for (int r = 1; r <= rowsN; ++r) {
      // Centred subtracts half the data cell count, rounded down: 2 columns of 3 rows subtract 3,
      // so the first cell shows -3.
      const std::int64_t index = (r - 1) + static_cast<std::int64_t>(c - 1) * (rowsN + 1);
      std::string text;
      switch (rule) {
        case TFillRule::Clear: break;
        case TFillRule::Random: text = std::to_string(draw(Random)); break;
        case TFillRule::ZeroToN: text = std::to_string(index); break;
        case TFillRule::OneToN: text = std::to_string(index + 1); break;
        case TFillRule::Centred: text = std::to_string(index - colsN * rowsN / 2); break;
      }
      Grid.SetCell(c, r, std::move(text));
    }
  }
  // The filled grid goes to the part in one write.
  ApplyGrid();
}

void TTableEditF::ResetRowColSize() {
  // Every data column becomes 64 wide and every data row 16 high; the header entries go back to
  // the grid's header sizes.
  Grid.ColWidths.assign(Grid.ColWidths.size(), kResetColumnWidth);
  Grid.ColWidths[0] = TEditGrid::kHeaderWidth;
  Grid.RowHeights.assign(Grid.RowHeights.size(), kResetRowHeight);
  Grid.RowHeights[0] = TEditGrid::kHeaderHeight;
  ApplyGrid();
}

std::string TTableEditF::AskCsvFile(bool save) {
  // The grid goes into the part first, so a saved file holds the latest edit.
  ApplyGrid();
  if (!HasTable()) return {};
  TFileDialogRequest request;
  request.kind = save ? TFileDialogKind::Save : TFileDialogKind::Open;
  request.title = save ? "表データを保存" : "表データを開く";
  request.filter = save ? kSaveFilter : kOpenFilter;
  request.defaultExtension = save ? "txt" : "csv";
  // Saving proposes a name made from the part's name; opening starts in the remembered folder.
  if (save)
    request.fileName = PlainFileName(EditPart->Name);
  else
    request.folder = OpenFolder;
  const TFileDialogAnswer answer = CurrentDesktop().RunFileDialog(request);
  // The part may have gone while the dialog was open.
  if (!answer.accepted || answer.paths.empty() || !HasTable()) return {};
  // Only the first chosen path is used.
  return answer.paths.front();
}

void TTableEditF::ReadBtnClick() {
  const std::string path = AskCsvFile(false);
  if (path.empty()) return;
  // Refresh reloads the grid from the cells the file put into the part.
  TableData->LoadCsv(path, 0, 0, "");
  Refresh(true);
  LetBoardFollow();
}

void TTableEditF::WriteBtnClick() {
  const std::string path = AskCsvFile(true);
  if (path.empty()) return;
  TableData->SaveCsv(path);
  LetBoardFollow();
  // The path is quoted so that a path with spaces stays one argument; without a FileM nothing is
  // launched.
  if (FileM) FileM->QueueFileLaunch("\"" + path + "\"", "");
}

void TTableEditF::ChartTypeBtnClick(TQuickChart chart) {
  ApplyGrid();
  if (!HasTable()) return;
  const TObjRef part = EditPart;
  // The row count before any reshaping sets the chart's width further down.
  const std::int32_t rowsBefore = TableData->RowCount;
  const std::size_t cellCount = TableData->Cells.size();
  const std::size_t columns = static_cast<std::size_t>(std::max(TableData->ColCount, 1));
  // Rows needed for the stored cells, rounded up and kept to 1..1000: 10 cells in 3 columns need 4
  // rows.
  const int rows = static_cast<int>(std::clamp<std::size_t>((cellCount + columns - 1) / columns, 1, kMaxRows));
  // A differing row count reshapes the grid and the part first; a removed part ends the click.
  if (rows != TableData->RowCount) {
    SetGridRows(rows);
    ApplyGrid();
    Refresh(true);
    if (!part || !HasTable()) return;
  }
  TableData->SetAttribute("ColS", -1, "0", true);
  if (part) TableData->SetAttribute("RowS", -1, "0", true);
  if (!part) return;
  // The box is fitted to the parent, or to the part itself when it has none.
  const TObj* reference = part->Parent ? part->Parent : part.Get();
  const double x = part->X;
  const auto setBox = [&](int w, int h) {
    // The box is centred on its origin, so w = 481 gives left -240 and right 241; the old X is
    // then set again, so the horizontal place is kept.
    const std::int32_t left = -(w / 2), top = -(h / 2);
    part->SetBoundsRect({left, top, left + w, top + h}, nullptr);
    if (part) part->SetX(x);
  };
  if (chart == TQuickChart::Table) {
    // The table look: font size 20, frame, axis and both grid line widths 2, and a box four times
    // the grid's size fitted by FitBoxInto; limit tables are dropped.
    TableData->ApplyQuickKind(static_cast<std::int32_t>(TDisplayKind::Table));
    TTableSettings& s = TableData->Settings;
    s.fontsize = 20.0f;
    s.framelinewidth = s.axislinewidth = s.hlinewidth = s.vlinewidth = 2;
    std::int64_t sumW = 0, sumH = 0;
    for (std::size_t i = 1; i < Grid.ColWidths.size(); ++i) sumW += Grid.ColWidths[i];
    for (std::size_t i = 1; i < Grid.RowHeights.size(); ++i) sumH += Grid.RowHeights[i];
    const auto [w, h] = FitBoxInto(static_cast<int>(std::min<std::int64_t>(4 * sumW, INT32_MAX)),
                                   static_cast<int>(std::min<std::int64_t>(4 * sumH, INT32_MAX)), reference->Width,
                                   reference->Height);
    setBox(w, h);
    if (part) DeleteLimitTables(part.Get());
  } else {
    TableData->ApplyQuickKind(static_cast<std::int32_t>(chart == TQuickChart::Line ? TDisplayKind::Line : TDisplayKind::Bar));
    // Line and bar charts get 40 of width per former row and a height of 480, so 12 rows give 480
    // × 480, plus Min and Max limit tables.
    setBox(40 * rowsBefore, 480);
    if (part) CreateLimitTables();
  }
  if (!part) return;
  Refresh(true);
  LetBoardFollow();
}

void TTableEditF::ConfigBtnClick() {
  // The grid goes into the part before the dialog opens, and the refresh afterwards shows what the
  // dialog changed.
  ApplyGrid();
  if (!HasTable()) return;
  RunTableConfig(EditPart.Get());
  Refresh(true);
}

void TTableEditF::CreateLimitTables() {
  TObj* part = EditPart.Get();
  // Old limit tables are removed first so that Min and Max are never doubled.
  DeleteLimitTables(part);
  const auto [low, high] = GraphLimitRange(TableData->Cells);
  const TObjRef keep = part;
  const double half = part->Height / 2;
  // Min sits at minus half the part's height and Max at plus half, with GraphLimitRange's values
  // as text; Max is added only if the part survived Min.
  AddLimitTable(part, "Min", "YMin", NumberText(low), -half);
  if (keep) AddLimitTable(part, "Max", "YMax", NumberText(high), half);
}
