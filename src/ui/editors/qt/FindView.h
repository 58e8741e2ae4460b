#pragma once

#include <QDialog>

#include "ui/editors/FindF.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A plain text edit as the find dialog's target: Qt's own case-insensitive
// search (letter case folded, character widths never), replacements through
// the edit's cursor so that undo takes them back.
class TPlainTextFindTarget final : public TFindTarget {
 public:
  explicit TPlainTextFindTarget(QPlainTextEdit& edit) : edit_(edit) {}
  int Find(const std::string& text, int from, int& length) const override;
  int SelStart() const override;
  int SelLength() const override;
  void Select(int start, int length) override;
  void ReplaceSelection(const std::string& text) override;
  int LengthOf(const std::string& text) const override;

 private:
  QPlainTextEdit& edit_;
};

// The find and replace dialog "検索・置換" over a plain text edit.
class TFindView final : public QDialog {
 public:
  TFindView(TFindF& form, QPlainTextEdit& target, QWidget* owner);
  ~TFindView() override;

  QLineEdit* FindBox() const { return find_; }
  QLineEdit* ReplaceBox() const { return replace_; }
  void Run(TFindF::TAction action);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TFindF& form_;
  QPlainTextEdit& edit_;
  TPlainTextFindTarget target_;
  QLineEdit* find_ = nullptr;
  QLineEdit* replace_ = nullptr;
  QPushButton* findButton_ = nullptr;
};
