#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;

// What the part search window shows on the screen: the view registers
// itself and is told when the window's fields changed.
class TFindObjWindow {
 public:
  virtual ~TFindObjWindow() = default;
  virtual void ShowWindow() = 0;
  virtual void HideWindow() = 0;
  virtual void Changed() = 0;
};

constexpr std::size_t kFindColumnCount = 7;

// The part search window: lists the parts of the board whose text, name,
// kind, memo, statements or parent's name hold a keyword, and selects the
// part clicked, turning pages so that it shows. One for the whole process
// (FindObjF()).
//
// The lists hold references that read as none once a part is gone, so a
// removed part is never read: it drops out of both lists at the next fill,
// and its row selects nothing.
class TFindObjF : public TPanel {
 public:
  TFindObjF();

  void Show();
  void Hide();
  void FormShow();
  // The run engine's selection (its root when nothing is selected) is
  // marked and offered as keyword.
  void SelectedPartChanged();
  // The search: the keyword into the history (at most 21 entries, no
  // repeats), then every matching part in pre-order, root first.
  void FindExecBtnClick();
  // A click on a title sorts by that column; a second click restores the
  // search order.
  void TitleClick(int column);
  // A click (or Space) on grid row (from 1) and column.
  void CellClick(int row, int column);
  // Selects the part and turns its ancestors' pages so that it shows.
  void SelectAndShowPart(TObj* part);
  // The part leaves the board: out of both lists.
  void ForgetPart(TObj* part);

  bool Visible = false;
  bool ClosedByKey = false;
  int SortColumn = 0;
  int MarkedRow = 0;
  TObjRef SelectedPart;
  std::string Keyword;
  std::string KeywordLower;
  std::vector<TObjRef> Matches;
  std::vector<TObjRef> Rows;

  // ---- The controls ----
  std::string Caption = "部品検索";
  std::string KeywordText;
  std::vector<std::string> History;
  std::array<std::string, kFindColumnCount> Titles{};
  // The grid's rows below the title row, each with its seven cells.
  std::vector<std::array<std::string, kFindColumnCount>> Cells;

  TFindObjWindow* Window = nullptr;

 private:
  void CollectMatches(TObj* part);
  void FillResultGrid();
  void MarkSelectedRow();
  void SetKeyword(const std::string& text);
  void TurnToPage(TObj* part, int page);
  void Changed();
};

TFindObjF& FindObjF();
// Shown, or hidden when it shows and the menu asked.
void ToggleFindWindow(bool fromMenu);

// Lower case of letters (ASCII, Latin-1, Greek, Cyrillic and the full-width
// Latin letters, each within its own width): the search's case folding.
std::string LowerLetters(const std::string& text);
