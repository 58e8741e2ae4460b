#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// The buttons that make a part, and Enter in the grid, which makes a plain
// table with the defaults of a new table part.
enum class TTableKindButton { EmptyTable, NumberedTable, Line, Area, Bar, Pie };

// A rectangle of grid cells, both corners included; grid column g >= 1 is data
// column g - 1 and grid row g >= 1 data row g - 1.
struct TGridSelection {
  int Left = 1;
  int Top = 1;
  int Right = 1;
  int Bottom = 1;
};

// The create-table dialog ("表グラフ作成"): the user selects in a grid of data
// columns D0..D8 and rows 0..99 the range the new part holds and shows,
// sizes the grid's columns and rows for the table's widths and heights, and
// presses a kind button; the part is made under TargetParent.
class TAddTableObjF : public TPanel {
 public:
  static constexpr int kGridColumns = 10;
  static constexpr int kGridRows = 101;
  static constexpr int kDefaultColWidth = 45;
  static constexpr int kDefaultRowHeight = 20;
  static constexpr const char* kInstruction =
      "ｸﾘｯｸかﾄﾞﾗｯｸﾞで範囲を指定して種類ﾎﾞﾀﾝを押して下さい。枠ｻｲｽﾞもﾄﾞﾗｯｸﾞで変更出来ます。";
  static constexpr const char* kInputEnableCaption = "ドラッグやキー入力での値の入力有効";
  static constexpr const char* kMinLabelCaption = "グラフの最小値を表示";
  static constexpr const char* kCancelCaption = "キャンセル";

  struct TButtonFace {
    TTableKindButton Button;
    const char* Caption;
    const char* Hint;
  };
  // The six kind buttons in the order they stand.
  static const std::vector<TButtonFace>& Buttons();
  static constexpr const char* kInputEnableHint =
      "値の入力を有効にします。表の場合は上下のドラッグで値の変更が左右のドラッグで上下で変化する量が変わります。グラフの場合"
      "はクリックでも値が変わります。";
  static constexpr const char* kMinLabelHint =
      "折れ線や面、棒グラフの最小値を表示します。ドラッグして後で値を変更することが出来ます。チェックなしの場合は最大値側の"
      "みが表示されます。";
  static constexpr const char* kCancelHint = "キャンセル\n部品の作成をキャンセルします。";

  TAddTableObjF();

  // Set by the caller: the part the new part goes under (none: the board the
  // main window shows).
  TObjRef TargetParent;
  // The part made; none while nothing was made.
  TObjRef CreatedPart;
  bool InputEnableChecked = true;
  bool MinLabelChecked = true;
  // Sizes of the grid's columns and rows by position, the headers' first.
  std::vector<int> ColWidths;
  std::vector<int> RowHeights;
  TGridSelection Selection;
  // What RefreshRange shows: the headers of grid columns and rows 1.. and the
  // window caption.
  std::vector<std::string> ColumnHeaders;
  std::vector<std::string> RowHeaders;
  std::string Caption = "表グラフ作成 - ";
  // Set by a kind button and by Cancel: the view closes.
  bool CloseRequested = false;

  void FormShow();
  // A click selected a cell: a single cell widens to the range from (1, 1).
  void TableStrGridClick();
  // A column (columns) or row moved from grid position from to position to:
  // its size goes with it.
  void TableStrGridMoved(bool columns, int from, int to);
  // Enter in the grid moves to the next cell, the range following it as a
  // click's does; a part is made only by a kind button.
  void TableStrGridKeyPress(char key);
  void TableObjBtnClick(TTableKindButton sender);
  void CancelBtnClick() { CloseRequested = true; }
  void RefreshRange();

 private:
  // Sum of the sizes from position first to last.
  static int SizeSum(const std::vector<int>& sizes, int first, int last);
  void AddGraphLimits(TObj* graph);
  // A part larger than the board is scaled to fit it, the scale baked in.
  static void FitToBoard(TObj* part, TObj* board);
};

// Opens the dialog over parent (none: the shown board); the part it made, or
// none.
TObj* RunAddTableDialog(TObj* parent);
