/*
 * Connects a find-and-replace dialog to a `TFindF` form over a `QPlainTextEdit`.
 * `TPlainTextFindTarget` adapts the edit to `TFindTarget`: it searches the document's raw text
 * case-insensitively, and it reads, sets and replaces the selection through a text cursor.
 * `TFindView` builds the two text boxes and four buttons, and it points `form_.Target` at its
 * adapter when built and again on every show. `Run` copies both boxes into the form, runs one
 * action, then shows the form's `Caption` as the title. The destructor clears `form_.Target` only
 * while it still points at this dialog's adapter.
 */
#include "ui/editors/qt/FindView.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "platform/qt/FormPlacement.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Returns the index of the first match at or after `from`, or -1 when there is none; `length` is
// set to the needle's length even when nothing matches. Raw text keeps one character per paragraph
// break, so the index is a cursor position `Select` can use.
int TPlainTextFindTarget::Find(const std::string& text, int from, int& length) const {
  const QString needle = Text(text);
  length = static_cast<int>(needle.size());
  return static_cast<int>(edit_.document()->toRawText().indexOf(needle, from, Qt::CaseInsensitive));
}

int TPlainTextFindTarget::SelStart() const { return edit_.textCursor().selectionStart(); }

// A caret with no selection gives 0.
int TPlainTextFindTarget::SelLength() const {
  const QTextCursor cursor = edit_.textCursor();
  return cursor.selectionEnd() - cursor.selectionStart();
}

// The anchor goes to `start` and the position moves with KeepAnchor, so the selection covers start
// to start + length; the cursor is a copy and must be set back on the edit.
void TPlainTextFindTarget::Select(int start, int length) {
  QTextCursor cursor = edit_.textCursor();
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  edit_.setTextCursor(cursor);
}

// insertText replaces the selected text, and writing the cursor back leaves the caret after the
// inserted text.
void TPlainTextFindTarget::ReplaceSelection(const std::string& text) {
  QTextCursor cursor = edit_.textCursor();
  cursor.insertText(Text(text));
  edit_.setTextCursor(cursor);
}

// Counted in the same QString units as `Find`, so the form can step past a replacement.
int TPlainTextFindTarget::LengthOf(const std::string& text) const { return static_cast<int>(Text(text).size()); }

// Built parentless of the edit's lifetime: `target_` wraps `target` by reference, so the edit must
// outlive the dialog.
TFindView::TFindView(TFindF& form, QPlainTextEdit& target, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), form_(form), edit_(target), target_(target) {
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8("検索する文字列"), this), 0, 0);
  find_ = new QLineEdit(this);
  find_->setToolTip(QString::fromUtf8("検索する文字列を入れます。エンターキーで次を検索します。"));
  layout->addWidget(find_, 0, 1);
  layout->addWidget(new QLabel(QString::fromUtf8("置換後の文字列"), this), 1, 0);
  replace_ = new QLineEdit(this);
  replace_->setToolTip(QString::fromUtf8("置換する文字列を入れます。エンターキーで置換して次へを行います。"));
  layout->addWidget(replace_, 1, 1);
  findButton_ = new QPushButton(QString::fromUtf8("次を検索(&F)"), this);
  findButton_->setToolTip(QString::fromUtf8(
      "次を検索します。検索した文字が選択状態になります。検索結果がこのﾀﾞｲｱﾛｸﾞのタイトルに表示されます。"));
  auto* replaceButton = new QPushButton(QString::fromUtf8("置換して次へ(&R)"), this);
  replaceButton->setToolTip(QString::fromUtf8(
      "１回だけ置換して次の文字を検索します。検索した文字が選択状態になります。置換結果がこのﾀﾞｲｱﾛｸﾞのタイトルに表示されます。"));
  auto* allButton = new QPushButton(QString::fromUtf8("全て置換(&A)"), this);
  allButton->setToolTip(QString::fromUtf8("先頭から全てを置換します。置換結果がこのﾀﾞｲｱﾛｸﾞのタイトルに表示されます。"));
  auto* cancel = new QPushButton(QString::fromUtf8("閉じる"), this);
  cancel->setToolTip(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞを閉じます。"));
  layout->addWidget(findButton_, 0, 2);
  layout->addWidget(replaceButton, 1, 2);
  layout->addWidget(allButton, 2, 2);
  layout->addWidget(cancel, 2, 1, Qt::AlignRight);
  // With no auto-default button, Enter in a box reaches only its returnPressed handler and clicks
  // no button as well.
  for (QPushButton* button : {findButton_, replaceButton, allButton, cancel}) button->setAutoDefault(false);
  using A = TFindF::TAction;
  connect(findButton_, &QPushButton::clicked, this, [this] { Run(A::FindNext); });
  connect(replaceButton, &QPushButton::clicked, this, [this] { Run(A::Replace); });
  connect(allButton, &QPushButton::clicked, this, [this] { Run(A::ReplaceAll); });
  connect(find_, &QLineEdit::returnPressed, this, [this] { Run(A::FindNext); });
  connect(replace_, &QLineEdit::returnPressed, this, [this] { Run(A::Replace); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Registered at construction so the form has a target before the first show.
  form_.Target = &target_;
}

TFindView::~TFindView() {
  // A target set meanwhile by another view is left in place.
  if (form_.Target == &target_) form_.Target = nullptr;
}

// The texts are copied first because FindBtnClick reads FindText and ReplaceText; the title is set
// afterwards to show the Caption the action left.
void TFindView::Run(TFindF::TAction action) {
  form_.FindText = find_->text().toStdString();
  form_.ReplaceText = replace_->text().toStdString();
  form_.FindBtnClick(action);
  setWindowTitle(Text(form_.Caption));
}

// When FormShow accepts the edit's selection, it becomes the search text and focus goes to the
// find button; otherwise the search box gets focus.
void TFindView::showEvent(QShowEvent* event) {
  form_.Target = &target_;
  PlaceFormNearCursor(*this);
  const QString selected = edit_.textCursor().selectedText();
  if (form_.FormShow(selected.toStdString())) {
    find_->setText(selected);
    findButton_->setFocus();
  } else {
    find_->setFocus();
  }
  setWindowTitle(Text(form_.Caption));
  QDialog::showEvent(event);
}
