/*
 * Turns the create-table dialog's state into a new table part. The state is the grid selection
 * made by clicks and Enter, the column and row sizes carried along when grid headers are dragged,
 * and the two check boxes. FormShow, a click, a move and Enter each change Selection or the sizes
 * and then call RefreshRange, which rebuilds the header texts and the caption the view shows. A
 * kind button runs TableObjBtnClick. It makes the part under TargetParent or the shown board,
 * sizes it, adds a label child and, for line, area and bar graphs, the limit tables. It then
 * compiles the part and sets CreatedPart and CloseRequested. RunAddTableDialog runs the dialog
 * modally and returns CreatedPart.
 */
#include "ui/tables/AddTableObjF.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/Prog.h"
#include "ui/tables/TableParts.h"

namespace {

constexpr const char* kTableMemo =
    "上下のﾄﾞﾗｯｸﾞで表の値が変化します。左右のﾄﾞﾗｯｸﾞで上下の変化量が変わります。ﾏｳｽｶｰｿﾙが枠上にある時はｷｰﾎﾞｰﾄﾞからの入力"
    "も可能です。";
constexpr const char* kGraphMemo =
    "ｸﾞﾗﾌ（表ｸﾞﾗﾌ部品）はﾏｳｽのｸﾘｯｸやﾄﾞﾗｯｸﾞで値の変更が出来ます。ﾏｳｽ位置の対象にｷｰﾎﾞｰﾄﾞから入力も可能です。ｴﾝﾀｰｷｰかﾏｳｽが"
    "移動した時にｷｰﾎﾞｰﾄﾞからの値に更新されます。";
constexpr const char* kGraphHintTail =
    "ｸﾞﾗﾌ上をｸﾘｯｸやﾄﾞﾗｯｸﾞすることで値の変更が出来ます。最小値と最大値のﾃｷｽﾄも編集可能です。";

// Fixed settings given to a new part; a table's size is its grid pixel sizes times kTableZoom.
constexpr float kTableFontSize = 20.0f;
constexpr std::int8_t kTableLineWidth = 2;
constexpr int kTableZoom = 4;
constexpr int kGraphColumnWidth = 40;
constexpr int kGraphHeight = 480;
constexpr int kPieSize = 240;
constexpr int kLabelTextSize = 40;
constexpr int kLabelDragMode = 0;
constexpr std::int32_t kBlack = 0;

// Only the two table buttons count as tables; every other button makes a graph.
bool IsTableButton(TTableKindButton b) {
  return b == TTableKindButton::EmptyTable || b == TTableKindButton::NumberedTable;
}

// The display kind a graph button gives, as the attribute's text.
const char* GraphKindText(TTableKindButton b) {
  switch (b) {
    case TTableKindButton::Line: return "1";
    case TTableKindButton::Area: return "2";
    case TTableKindButton::Bar: return "3";
    case TTableKindButton::Pie: return "4";
    // Reached only by the table buttons, which TableObjBtnClick handles before it asks for a graph
    // kind.
    default: return nullptr;
  }
}

}  // namespace

// The hints are function statics, so the c_str pointers stored in faces stay valid for as long as
// faces does; the pie hint is a plain literal because it does not end with kGraphHintTail.
const std::vector<TAddTableObjF::TButtonFace>& TAddTableObjF::Buttons() {
  static const std::string tableHint =
      "表を作成\n表を表示する表・ｸﾞﾗﾌ部品を作成します。表の枠位置にﾏｳｽを移動してからｷｰ入力やﾏｳｽﾄﾞﾗｯｸﾞで値を変更することも可能"
      "です。";
  static const std::string lineHint = std::string("折れ線グラフを作成\n折れ線ｸﾞﾗﾌを表示する表・ｸﾞﾗﾌ部品を作成します。") + kGraphHintTail;
  static const std::string areaHint = std::string("面グラフを作成\n面ｸﾞﾗﾌを表示する表・ｸﾞﾗﾌ部品を作成します。") + kGraphHintTail;
  static const std::string barHint = std::string("棒グラフを作成\n棒ｸﾞﾗﾌを表示する表・ｸﾞﾗﾌ部品を作成します。") + kGraphHintTail;
  static const std::vector<TButtonFace> faces = {
      {TTableKindButton::EmptyTable, "表 [  ]", tableHint.c_str()},
      {TTableKindButton::NumberedTable, "表 [0]", tableHint.c_str()},
      {TTableKindButton::Line, "折れ線", lineHint.c_str()},
      {TTableKindButton::Area, "面ｸﾞﾗﾌ", areaHint.c_str()},
      {TTableKindButton::Bar, "棒ｸﾞﾗﾌ", barHint.c_str()},
      {TTableKindButton::Pie, "円ｸﾞﾗﾌ",
       "円グラフを作成\n円ｸﾞﾗﾌを表示する表・ｸﾞﾗﾌ部品を作成します。ｸﾞﾗﾌ上をｸﾘｯｸやﾄﾞﾗｯｸﾞすることで値の変更が出来ます。ﾃﾞｰﾀが"
       "１つしかない円ｸﾞﾗﾌは、0～100の値を表示します。"},
  };
  return faces;
}

// One size per grid position, the header at index 0: ten widths of 45 and 101 heights of 20.
TAddTableObjF::TAddTableObjF()
    : ColWidths(kGridColumns, kDefaultColWidth), RowHeights(kGridRows, kDefaultRowHeight) {}

void TAddTableObjF::FormShow() {
  // Starts on the single cell (1, 1), which is data column D0, row 0.
  Selection = {1, 1, 1, 1};
  RefreshRange();
}

void TAddTableObjF::TableStrGridClick() {
  // A single cell becomes the range from (1, 1) to it. For example, a click on grid (3, 5) gives
  // {1, 1, 3, 5}, which is D0-D2, rows 0-4. A dragged range keeps its own corners.
  if (Selection.Left == Selection.Right && Selection.Top == Selection.Bottom) {
    Selection.Left = 1;
    Selection.Top = 1;
  }
  RefreshRange();
}

void TAddTableObjF::TableStrGridMoved(bool columns, int from, int to) {
  std::vector<int>& sizes = columns ? ColWidths : RowHeights;
  const int count = static_cast<int>(sizes.size());
  // Position 0 is the header and never moves. For example, sizes {32, 45, 60, 45} with from 2 and
  // to 1 become {32, 60, 45, 45}.
  if (from < 1 || to < 1 || from >= count || to >= count || from == to) return;
  const int moved = sizes[static_cast<std::size_t>(from)];
  sizes.erase(sizes.begin() + from);
  sizes.insert(sizes.begin() + to, moved);
  RefreshRange();
}

void TAddTableObjF::TableStrGridKeyPress(char key) {
  if (key != '\r') return;
  // As in the data editor: down the column, then on at the next column's top.
  int column = Selection.Right, row = Selection.Bottom;
  // At the bottom row, Enter goes to row 1 of the next column, so (3, 100) becomes (4, 1). In the
  // last column the column stays: (9, 100) becomes (9, 1).
  if (row < kGridRows - 1) {
    ++row;
  } else {
    if (column < kGridColumns - 1) ++column;
    row = 1;
  }
  Selection = {column, row, column, row};
  // The new single cell then widens to the range from (1, 1), as a click's cell does.
  TableStrGridClick();
}

// Headers below Right and Bottom are plain; the others are in parentheses. Counts start at data 0,
// not at Left, so Selection {2, 3, 4, 6} gives "4 x 6", and the range suffix reads D1-D3,2-5.
void TAddTableObjF::RefreshRange() {
  const int columns = std::max(Selection.Right, 1);
  const int rows = std::max(Selection.Bottom, 1);
  ColumnHeaders.clear();
  for (int i = 0; i + 1 < kGridColumns; ++i)
    ColumnHeaders.push_back(i < columns ? "D" + std::to_string(i) : "(D" + std::to_string(i) + ")");
  RowHeaders.clear();
  for (int i = 0; i + 1 < kGridRows; ++i)
    RowHeaders.push_back(i < rows ? " " + std::to_string(i) : " (" + std::to_string(i) + ")");
  Caption = "表グラフ作成 - " + std::to_string(columns) + " x " + std::to_string(rows);
  if (Selection.Left != 1 || Selection.Top != 1)
    Caption += " (表示範囲 D" + std::to_string(Selection.Left - 1) + "-D" + std::to_string(Selection.Right - 1) + "," +
               std::to_string(Selection.Top - 1) + "-" + std::to_string(Selection.Bottom - 1) + ")";
}

int TAddTableObjF::SizeSum(const std::vector<int>& sizes, int first, int last) {
  int sum = 0;
  // first is raised to 0 and last is held to the vector's end; an empty span sums to 0.
  for (int i = std::max(first, 0); i <= last && i < static_cast<int>(sizes.size()); ++i) sum += sizes[static_cast<std::size_t>(i)];
  return sum;
}

void TAddTableObjF::TableObjBtnClick(TTableKindButton sender) {
  // With no TargetParent, the board the main window shows becomes the parent; with no board,
  // nothing is made.
  if (!TargetParent) TargetParent = BoardHost().ShownBoard();
  TObj* parent = TargetParent.Get();
  if (!parent) return;
  // Each far corner is clamped to at least its near corner, so the range always holds a cell.
  // Selection {2, 3, 4, 6} gives k = 3 columns and m = 4 rows.
  const int left = std::clamp(Selection.Left, 1, kGridColumns - 1);
  const int top = std::clamp(Selection.Top, 1, kGridRows - 1);
  const int right = std::clamp(Selection.Right, left, kGridColumns - 1);
  const int bottom = std::clamp(Selection.Bottom, top, kGridRows - 1);
  const int k = right - left + 1;
  const int m = bottom - top + 1;

  TObjRef part = new TObj(parent, "Table", kKindTable, parent->CurPage);
  auto* table = part->GetTypeData<TTableObjData>();
  if (!table) return;
  part->RunFlags |= kRunShown;
  // The table holds every column and row from data 0 to the far corner; ColS and RowS, set below,
  // give where the shown range starts.
  table->SetTableSize(right, bottom, false);
  if (!part) return;
  part->Memo = InputEnableChecked ? (IsTableButton(sender) ? kTableMemo : kGraphMemo) : "";
  // Table column i takes the width of grid column i + 1, which skips the header.
  for (int i = 0; i < right; ++i) table->ColWidths[static_cast<std::size_t>(i)] = ColWidths[static_cast<std::size_t>(i + 1)];
  for (int i = 0; i < bottom; ++i) table->RowHeights[static_cast<std::size_t>(i)] = RowHeights[static_cast<std::size_t>(i + 1)];

  if (IsTableButton(sender)) {
    TTableSettings& s = table->Settings;
    s.fontsize = kTableFontSize;
    s.framelinewidth = s.axislinewidth = s.hlinewidth = s.vlinewidth = kTableLineWidth;
    // Only the selected columns and rows count. Three columns of 45 and four rows of 20 ask for
    // 540 x 320 before FitBoxInto fits the box to the parent.
    const auto [w, h] = FitBoxInto(kTableZoom * SizeSum(ColWidths, left, right), kTableZoom * SizeSum(RowHeights, top, bottom),
                                   parent->Width, parent->Height);
    part->SetSize(w, h, nullptr);
  } else if (const char* kind = GraphKindText(sender)) {
    table->SetAttribute("DispType", -1, kind, true);
    if (sender == TTableKindButton::Pie) {
      table->SetAttribute("WallType", -1, "0", true);
      if (part) part->SetSize(kPieSize, kPieSize, nullptr);
    } else {
      // Each graph is 480 high. With k = 3 and m = 4, a line or area graph is 160 wide and a bar
      // graph 480.
      const int width = kGraphColumnWidth * m * (sender == TTableKindButton::Bar ? k : 1);
      if (part) part->SetSize(width, kGraphHeight, nullptr);
      if (part) AddGraphLimits(part.Get());
    }
  }
  if (!part) return;

  TObjRef label = new TObj(part.Get(), "Label", kKindText, part->CurPage);
  label->RunFlags |= kRunShown;
  label->SetMouseDragMode(kLabelDragMode, nullptr);
  // The numbered table's cells get their own index as text: 0, 1, 2 and so on.
  if (sender == TTableKindButton::NumberedTable) {
    std::vector<std::string> cells(table->Cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = std::to_string(i);
    table->SetCells(cells, false);
  }
  if (auto* text = label ? label->GetTypeData<TTextObjData>() : nullptr) {
    text->SetText("@D", kLabelTextSize, nullptr);
    text->SetTextColor(kBlack, nullptr);
    text->ApplyPendingText(nullptr);
  }
  // Sets X to minus half the part's width minus half the label's scaled width. For a part 160 wide
  // and a label 40 wide at scale 1, X = -80 - 20 = -100.
  if (label && part) label->SetX(-(part->Width / 2) - 0.5 * label->GetLocalScaleX() * label->Width);
  if (!part) return;
  if (!IsTableButton(sender)) {
    table->SetAttribute("YHideScale", -1, "1", true);
    table->SetAttribute("XHideScale", -1, "1", true);
  }
  table->SetAttribute("InputEnableMode", -1, InputEnableChecked ? "1" : "0", true);
  // Written only when the range does not start at data 0; the attributes hold data indexes, so
  // left 2 writes ColS "1".
  if (left != 1) table->SetAttribute("ColS", -1, std::to_string(left - 1), true);
  if (top != 1) table->SetAttribute("RowS", -1, std::to_string(top - 1), true);
  if (!part) return;
  if (ProgF) ProgF->CompilePart(part.Get(), false);
  // Only a part whose parent is top-level, with no Parent of its own, is scaled down to fit that
  // parent.
  if (part && !parent->Parent) FitToBoard(part.Get(), parent);
  // CreatedPart is what RunAddTableDialog returns; CloseRequested closes the view.
  CreatedPart = part;
  CloseRequested = true;
}

void TAddTableObjF::AddGraphLimits(TObj* graph) {
  // keep lets each later step be skipped once the graph no longer has a live reference.
  TObjRef keep = graph;
  auto* table = graph->GetTypeData<TTableObjData>();
  const double half = graph->Height / 2;
  // With the box checked, a Min table at -half carries YMin "0". Otherwise YMin is only set on the
  // graph. A graph 480 high puts the tables at -240 and +240.
  if (MinLabelChecked) {
    AddLimitTable(graph, "Min", "YMin", "0", -half);
  } else if (table) {
    table->SetAttribute("YMin", -1, "0", true);
  }
  if (!keep) return;
  // The Max table is always added, while keep holds, whatever MinLabelChecked is.
  AddLimitTable(graph, "Max", "YMax", "1", half);
}

void TAddTableObjF::FitToBoard(TObj* part, TObj* board) {
  // A board file may hold a size of 0: no limit in that direction.
  double s = 1.0;
  // s is the largest ratio of part to board, and at least 1. A 540 x 320 part on a 400 x 400 board
  // gives s = 1.35, so both scales become about 0.741.
  if (board->Width != 0) s = std::max(s, std::fabs(static_cast<double>(part->Width) / board->Width));
  if (board->Height != 0) s = std::max(s, std::fabs(static_cast<double>(part->Height) / board->Height));
  if (s == 1.0) return;
  TObjRef keep = part;
  const double oldX = part->GetLocalScaleX();
  const double oldY = part->GetLocalScaleY();
  part->SetScaleX(1 / s);
  if (keep) part->SetScaleY(1 / s);
  if (!keep) return;
  // The changes are announced with the scales held before, then the transform is baked in. Each
  // step runs only while keep still holds the part.
  ChangeHub().NotifyChange(part, TChangeCode::ScaleX, nullptr, TOldValue(oldX), -1);
  if (keep) ChangeHub().NotifyChange(part, TChangeCode::ScaleY, nullptr, TOldValue(oldY), -1);
  if (keep) ChangeHub().NotifyTextChange(part, TChangeCode::SendApplyMag, "1", nullptr, -1, "");
  if (keep) part->BakeTransform(true, nullptr);
}

TObj* RunAddTableDialog(TObj* parent) {
  // The dialog lives on the stack for the modal run; with parent null, TableObjBtnClick uses the
  // shown board.
  TAddTableObjF dialog;
  dialog.TargetParent = parent;
  dialog.ShowModal();
  return dialog.CreatedPart.Get();
}
