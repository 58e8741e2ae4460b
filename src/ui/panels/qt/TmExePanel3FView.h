#pragma once

#include <QDialog>

class TTmExePanel3F;

// The view of the edit panel: a button per action the panel offers, and at
// the end of a recording its check boxes. A button leaves its code in the
// panel's Choice and closes the window.
class TTmExePanel3FView : public QDialog {
  Q_OBJECT

 public:
  TTmExePanel3FView(TTmExePanel3F& panel, QWidget* owner);

 private:
  TTmExePanel3F& panel_;
};
