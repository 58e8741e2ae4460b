#pragma once

#include <QDialog>

class QGridLayout;
class TPopupMouseCheckTimer;
class TTmExePanel3F;

// The view of the edit panel. Mode 6: the editor button over a grid of the
// part or board commands as the panel sets them up (captions, hints,
// enabled), closed by a button, by leaving it or by a right click. Other
// modes: a button per action the panel offers, and at the end of a recording
// its check boxes. A button leaves its code in the
// panel's Choice and closes the window.
class TTmExePanel3FView : public QDialog {
  Q_OBJECT

 public:
  TTmExePanel3FView(TTmExePanel3F& panel, QWidget* owner);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildEditPanel(QGridLayout& grid);

  TTmExePanel3F& panel_;
  TPopupMouseCheckTimer* mouseCheck_ = nullptr;
  QWidget* focus_ = nullptr;
};
