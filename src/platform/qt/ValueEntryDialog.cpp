/*
 * A fixed-width dialog with a read-only prompt, a line edit and two buttons. The value goes in and
 * out through the public Value and Accepted members. The caller sets Value, calls Prepare, then
 * runs the dialog; each show resets Accepted and focuses the edit. OK and Enter both store the
 * edit's text and close with QDialog::Accepted, but only OK sets Accepted. Cancel, Escape and the
 * close button all go through reject to CancelBtnClick.
 */
#include "platform/qt/ValueEntryDialog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The child widgets are parented to the dialog, so Qt deletes them with it.
TValueEntryDialog::TValueEntryDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      memo_(new QPlainTextEdit(this)),
      edit_(new QLineEdit(this)),
      ok_(new QPushButton("OK", this)),
      cancel_(new QPushButton("ｷｬﾝｾﾙ", this)) {
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(15);
  setFont(font);
  memo_->setReadOnly(true);
  memo_->setFixedHeight(48);
  memo_->setPlainText("新しい値を入力してｴﾝﾀｰｷｰを押して下さい\n。");
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setBold(true);
  edit_->setFont(fixed);
  edit_->setToolTip("値を入力して下さい。");
  ok_->setToolTip("OKボタン");
  cancel_->setToolTip("ｷｬﾝｾﾙボタン");
  // Enter belongs to the edit: it takes the text without confirming.
  ok_->setAutoDefault(false);
  cancel_->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addWidget(edit_);
  layout->addLayout(buttons);
  setFixedWidth(320);

  connect(edit_, &QLineEdit::returnPressed, this, &TValueEntryDialog::NewValEditEnter);
  connect(ok_, &QPushButton::clicked, this, &TValueEntryDialog::OKBtnClick);
  connect(cancel_, &QPushButton::clicked, this, &TValueEntryDialog::CancelBtnClick);
}

void TValueEntryDialog::Prepare(const QString& caption, const QString& prompt) {
  setWindowTitle(caption);
  memo_->setPlainText(prompt);
  edit_->setText(Value);
  edit_->selectAll();
}

void TValueEntryDialog::FormShow() {
  // Reset on every show, so an OK from an earlier use does not carry over.
  Accepted = false;
  edit_->setFocus();
}

void TValueEntryDialog::NewValEditEnter() {
  Value = edit_->text();
  // Closes as accepted, but Accepted stays false, as FormShow left it.
  done(QDialog::Accepted);
}

void TValueEntryDialog::OKBtnClick() {
  Accepted = true;
  Value = edit_->text();
  done(QDialog::Accepted);
}

void TValueEntryDialog::CancelBtnClick() {
  // Value is left untouched, and the edit is restored so a later show displays the initial text.
  edit_->setText(Value);
  done(QDialog::Rejected);
}

void TValueEntryDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// Escape and the window's close button both reach this, so every dismissal restores the value.
void TValueEntryDialog::reject() { CancelBtnClick(); }
