#pragma once

#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <array>

#include "ui/panels/TmDialogF.h"

class QGroupBox;
class QPushButton;

// The view of the command dialog: its large buttons in rows, the background
// group and the window-mode row. Every click goes to the dialog's handler;
// the buttons show what the dialog says; the window closes when the dialog
// asks, also from the mouse check every 100 ms. A button of the upper group
// pressed and slid starts a drag carrying its button code: dropped on the
// board it becomes a button part, let go inside the dialog it runs, let go
// elsewhere it closes the dialog.
class TTmDialogView : public QDialog {
  Q_OBJECT

 public:
  TTmDialogView(TTmDialogF& dialog, QWidget* owner);

  QPushButton* Button(TDialogButton button) const { return buttons_[static_cast<std::size_t>(button)]; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh();
  void CloseIfAsked();
  void MouseCheck();
  // A button of the upper group slid off its press: the drag runs.
  void DragButton(TDialogButton button);

  TTmDialogF& dialog_;
  std::array<QPushButton*, kDialogButtonCount> buttons_{};
  QGroupBox* group_ = nullptr;
  QTimer mouseCheck_;
  QPoint pressAt_;
  int pressed_ = -1;
};

void RegisterCommandDialogView();
