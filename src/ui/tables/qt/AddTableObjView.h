#pragma once

#include <QDialog>
#include <map>

#include "ui/tables/AddTableObjF.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

// The view of the create-table dialog: the range grid, the two boxes and the
// kind buttons. The grid's selection, its section sizes and moves go to the
// plain dialog, which decides the range, the headers and the caption.
class TAddTableObjView : public QDialog {
  Q_OBJECT

 public:
  TAddTableObjView(TAddTableObjF& dialog, QWidget* owner);

  QTableWidget* Grid() const { return grid_; }
  QPushButton* Button(TTableKindButton button) const { return buttons_.at(button); }
  QCheckBox* InputEnableBox() const { return input_; }
  QCheckBox* MinLabelBox() const { return min_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The grid's selected rectangle into the plain dialog.
  void TakeSelection();
  void ShowSelection();
  void ShowRange();
  void ShowSizes();
  // A row or column the user dragged elsewhere (the grid has put it back).
  void SectionMoved(bool columns, int oldVisual, int newVisual);
  void CloseIfAsked();

  TAddTableObjF& dialog_;
  QTableWidget* grid_ = nullptr;
  QCheckBox* input_ = nullptr;
  QCheckBox* min_ = nullptr;
  std::map<TTableKindButton, QPushButton*> buttons_;
  bool syncing_ = false;
};

void RegisterAddTableView();
