#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"
#include "ui/tables/EditGrid.h"

class TObj;
class TTableObjData;

// The quick buttons of the editor's tool bar.
enum class TQuickChart { Table, Line, Bar };

// The fill rules of the grid's pop-up menu.
enum class TFillRule { Clear, Random, ZeroToN, OneToN, Centred };

// The table data editor ("表ｸﾞﾗﾌ - "): the cells of a table part as a grid
// with counts, fill rules, CSV files and quick chart buttons. Every change
// goes into the part when the user leaves a cell or uses a control, so the
// board follows; everything done in one opening is one change for undo and
// sharing, reported when the editor closes.
class TTableEditF : public TPanel {
 public:
  static constexpr int kMaxColumns = 100;
  static constexpr int kMaxRows = 1000;
  // The arrows stop one short of what may be typed.
  static constexpr int kArrowMaxRows = 999;
  static constexpr int kMaxCellSize = 500;
  static constexpr const char* kGridHint =
      "表ﾃﾞｰﾀの編集\n表・ｸﾞﾗﾌで使用するﾃﾞｰﾀを編集します。値は文字列の配列として変数名Dに格納され関係式で参照可能です。ｸﾞﾚｰの番号"
      "部分をﾄﾞﾗｯｸﾞすることで、幅の変更や、ﾃﾞｰﾀの移動が可能です。右ｸﾘｯｸで全ﾃﾞｰﾀのｸﾘｱや幅高さの初期化が行えます。";

  // part: the part the editor opens on when no part is selected.
  explicit TTableEditF(TObj* part);
  ~TTableEditF() override;

  // The size kept between openings.
  std::int32_t Width = 400;
  std::int32_t Height = 300;

  TObjRef EditPart;
  TTableObjData* TableData = nullptr;
  bool Loading = false;
  bool Visible = false;
  bool GridVisible = false;
  std::string Caption = "表ｸﾞﾗﾌ -";
  TEditGrid Grid;
  // The count edits and their arrows.
  std::string ColCountText;
  std::string RowCountText;
  int ColCountPos = 1;
  int RowCountPos = 1;
  // Set by Close: the view closes.
  bool CloseRequested = false;

  // Shows the editor modally between FormShow and FormHide.
  int Execute();
  void FormShow();
  // Reports everything done since the part was taken up as one change.
  void FormHide();
  void CloseBtnClick() { CloseRequested = true; }
  // Takes up the selected part (a table, or the first table on a part's
  // page) and reloads the grid.
  void Refresh(bool force);
  void LoadGrid();
  // Writes the grid into the part when anything differs.
  void ApplyGrid();

  // A count edit (columns or rows) committed with its text.
  void CountEditExit(bool columns, const std::string& text);
  // An arrow key or arrow button: the number moved by delta, within the
  // arrows' range, then committed.
  void CountArrow(bool columns, int delta);
  // Enter in the grid goes down, from the last row to the next column's
  // first row.
  void StringGridKeyPress(char key);
  void StringGridSelectCell(int col, int row);
  void StringGridMoved(bool columns, int from, int to);
  void Fill(TFillRule rule);
  void ResetRowColSize();
  // The file buttons: through the desktop's file dialogs.
  void ReadBtnClick();
  void WriteBtnClick();
  void ChartTypeBtnClick(TQuickChart chart);
  // The display-settings dialog over the part, then the grid again.
  void ConfigBtnClick();

  // Replaces the random source of "0～99" (tests seed it).
  std::mt19937 Random{std::random_device{}()};

 private:
  // The part's state when it was taken up; reported as the old version.
  void TakeSnapshot();
  void ReportSnapshot();
  // Cells of the grid from the part's cells read with the grid's row count.
  void RefillGridCells();
  bool HasTable() const;
  // The file the table's data is read from (written to, when save), asked
  // after the grid went into the part; empty when cancelled or no table.
  std::string AskCsvFile(bool save);
  void SetGridRows(int rows);
  void CreateLimitTables();

  TObjRef OpenedPart;
  TObjRef SnapshotOf;
  std::unique_ptr<TObj> Snapshot;
  std::string OpenFolder;
};
