#pragma once

#include <QDialog>

class QPushButton;
class TRecScreenByCutterF;

// The view of the screen cutter: a frameless stay-on-top aqua frame, half
// see-through where a compositor runs, else masked down to its rim, its
// corner handles and its take button. Presses, moves and releases on the
// frame and the handles become the cutter's handler calls.
class TCutterView : public QDialog {
  Q_OBJECT

 public:
  TCutterView(TRecScreenByCutterF& cutter, QWidget* owner);

  // After every handler: the window follows the cutter, or closes.
  void Follow();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  TRecScreenByCutterF& cutter_;
  QPushButton* ok_ = nullptr;
  QWidget* handles_[4] = {};
  bool masked_ = false;
};

void RegisterCutterView();
