#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TProgressF;

// The progress window on the screen: shows what TProgressF holds and hands
// a click on "中断" (or Escape) to its handler.
class TProgressView : public QDialog {
  Q_OBJECT

 public:
  explicit TProgressView(TProgressF& form);

  // Follows the form's state: visibility, place, size, texts and button.
  void Sync();

  QLabel* Label1() const { return label_; }
  QProgressBar* ProgressBar1() const { return bar_; }
  QPushButton* CancelBtn() const { return cancel_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Shown from inside a modal dialog, the window belongs to it.
  void BelongToModalDialog();

  TProgressF& form_;
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
};
