#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The input dialog in its value-entry mode: a read-only prompt, the edit and
// OK / ｷｬﾝｾﾙ. OK confirms (Accepted), Enter in the edit takes the text without
// confirming, Cancel (or Escape) keeps the initial value.
class TValueEntryDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TValueEntryDialog(QWidget* owner = nullptr);

  // The value: the initial text before the dialog, the result after it.
  QString Value;
  bool Accepted = false;

  // Fills the prompt and the edit (all selected) from Value.
  void Prepare(const QString& caption, const QString& prompt);

  QPlainTextEdit* Memo1() const { return memo_; }
  QLineEdit* NewValEdit() const { return edit_; }
  QPushButton* OKBtn() const { return ok_; }
  QPushButton* CancelBtn() const { return cancel_; }

  void FormShow();
  void NewValEditEnter();
  void OKBtnClick();
  void CancelBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  QPlainTextEdit* memo_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
