#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;
class QToolButton;
class TTmNewF;

// The view of the new and add dialog: the nine large buttons in three rows,
// the child box and Cancel. A click or a drag let go inside the window runs
// the button's handler; the window closes when the dialog asks.
class TTmNewFView : public QDialog {
  Q_OBJECT

 public:
  TTmNewFView(TTmNewF& dialog, QWidget* owner);

  QToolButton* Button(int index) const { return buttons_[static_cast<std::size_t>(index)]; }
  QCheckBox* ChildBox() const { return child_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CloseIfAsked();

  TTmNewF& dialog_;
  std::array<QToolButton*, 9> buttons_{};
  QCheckBox* child_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

void RegisterNewDialogView();
