#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TInputDlgF;

// The view of the input dialog: the panel of its mode, each edit and click
// handed to the dialog's handlers; the window closes when the dialog asks.
// Escape is the panel's Cancel.
class TInputDlgView : public QDialog {
  Q_OBJECT

 public:
  TInputDlgView(TInputDlgF& dialog, QWidget* owner);

  // The password entry and its OK button, for tests.
  QLineEdit* PasswordEdit() const { return password_; }
  QPushButton* PasswordOk() const { return passwordOk_; }

 protected:
  void reject() override;

 private:
  QWidget* BuildPasswordPanel();
  QWidget* BuildImageSizePanel();
  QWidget* BuildPageRangePanel();
  QWidget* BuildSlideShowPanel();
  void CloseIfAsked();

  TInputDlgF& dialog_;
  QLineEdit* password_ = nullptr;
  QPushButton* passwordOk_ = nullptr;
};

void RegisterInputDlgView();
