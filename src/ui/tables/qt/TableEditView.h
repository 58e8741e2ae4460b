#pragma once

#include <QDialog>
#include <map>

#include "ui/tables/TableEditF.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The view of the table data editor: the tool bar with the file and quick
// chart buttons and the two counts, and the grid. Typing goes into the
// plain editor's grid; leaving a cell, moving a section or using a control
// lets the editor write the grid into the part, and the view then shows
// what the editor holds.
class TTableEditView : public QDialog {
  Q_OBJECT

 public:
  TTableEditView(TTableEditF& editor, QWidget* owner);

  QTableWidget* Grid() const { return grid_; }
  QSpinBox* ColCount() const { return colCount_; }
  QSpinBox* RowCount() const { return rowCount_; }
  QPushButton* ChartButton(TQuickChart chart) const { return charts_.at(chart); }
  QPushButton* CloseButton() const { return close_; }
  // The grid's pop-up menu entry of the rule, as a user picks it.
  void PickFill(TFillRule rule);
  void PickSizeReset();

  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Everything the editor holds into the widgets.
  void ShowEditor();
  // The text of a cell whose line editor is open into the editor's grid.
  void TakeTypedCell();
  // A row or column the user dragged elsewhere (the grid has put it back).
  void SectionMoved(bool columns, int oldVisual, int newVisual);
  // The column or row count's label and box at the end of the tool bar.
  QSpinBox* AddCount(QBoxLayout& bar, const char* label, bool columns, int most);
  void CountCommitted(bool columns);
  void PopupMenu(const QPoint& at);

  TTableEditF& editor_;
  QTableWidget* grid_ = nullptr;
  QSpinBox* colCount_ = nullptr;
  QSpinBox* rowCount_ = nullptr;
  QPushButton* close_ = nullptr;
  std::map<TQuickChart, QPushButton*> charts_;
  bool showing_ = false;
  // Enter came while a cell was typed: the move follows the line editor's close.
  bool enterAfterTyping_ = false;
};

void RegisterTableEditView();
