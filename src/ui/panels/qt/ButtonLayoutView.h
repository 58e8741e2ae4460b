#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class TTmBtnConfigF;

// The view of the tool-button layout dialog: the bar's slots on the left,
// the catalogue on the right, each item with its face and caption; every
// click goes to the dialog's handler.
class TButtonLayoutView : public QDialog {
  Q_OBJECT

 public:
  TButtonLayoutView(TTmBtnConfigF& dialog, QWidget* owner);

 protected:
  void reject() override;

 private:
  void Refresh();

  TTmBtnConfigF& dialog_;
  QListWidget* slots_ = nullptr;
  QListWidget* catalogue_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* del_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  std::vector<QIcon> icons_;
};

void RegisterButtonLayoutView();
