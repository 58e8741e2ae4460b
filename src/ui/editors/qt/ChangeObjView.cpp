/*
 * Shows the size dialog over a TChangeObjF form that owns the chosen resize mode, the enabled
 * choices and the width and height texts. Clicking a choice hands its index to the form and
 * reloads all controls from it; typing in an edit copies the text into the form as it is typed. OK
 * calls the form's handler and always closes with kModalOk, while キャンセル and Escape go through
 * reject and the form's cancel handler. A show made by the program runs FormShow first, then takes
 * the caption, loads the controls, focuses the chosen choice and places the dialog near the
 * cursor.
 */
#include "ui/editors/qt/ChangeObjView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/PanelViews.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

struct TChoiceText {
  const char* caption;
  const char* hint;
};

constexpr TChoiceText kChoices[] = {
    {"透明部分を削除したｻｲｽﾞに調整",
     "透明部分を削除したｻｲｽﾞに調整します。透明部分は、全てのページに対してチェックされます。"},
    {"表示中の子部品を含むｻｲｽﾞに調整",
     "表示中の子部品を含んだｻｲｽﾞに調整します。別ページにある子部品については対象外になります。"},
    {"今のｻｲｽﾞの２倍に拡大", "今のｻｲｽﾞの２倍のｻｲｽﾞに拡大します。今のｻｲｽﾞに対して上下左右に均等にｻｲｽﾞが拡大されます。"},
    {"新しいｻｲｽﾞを入力して調整", "新しいｻｲｽﾞを入力して調整。今のｻｲｽﾞに対して上下左右に均等にｻｲｽﾞが調整されます。"},
};

QLineEdit* SizeEdit(QWidget* parent, const char* hint) {
  auto* edit = new QLineEdit(parent);
  // Limits only the number of typed characters, to the form's kMaxDigits.
  edit->setMaxLength(static_cast<int>(TChangeObjF::kMaxDigits));
  edit->setToolTip(QString::fromUtf8(hint));
  return edit;
}

QPushButton* BoldButton(QWidget* parent, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  QFont font = button->font();
  font.setBold(true);
  button->setFont(font);
  return button;
}

}  // namespace

TChangeObjView::TChangeObjView(TChangeObjF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      form_(form) {
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QWidget(this);
  panel->setToolTip(QString::fromUtf8("新しいサイズです。値を確認・編集してからＯＫボタンを押して下さい。"));
  auto* rows = new QVBoxLayout(panel);
  // kChoices and choices_ both have four entries indexed alike, and the index is also the
  // TResizeChoice value.
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    choices_[i] = new QRadioButton(QString::fromUtf8(kChoices[i].caption), panel);
    choices_[i]->setToolTip(QString::fromUtf8(kChoices[i].hint));
    rows->addWidget(choices_[i]);
    // clicked fires only on a user's click, not on the setChecked calls in Show, so reloading
    // cannot re-enter the form.
    connect(choices_[i], &QRadioButton::clicked, this, [this, i] {
      form_.ResizeRBtnClick(static_cast<TResizeChoice>(i));
      Show();
    });
  }
  auto* size = new QGroupBox(QString::fromUtf8("新しいｻｲｽﾞ"), panel);
  auto* grid = new QGridLayout(size);
  width_ = SizeEdit(size, "新しいサイズの幅、1～2048の設定が可能です。");
  height_ = SizeEdit(size, "新しいサイズの高さ、1～2048の設定が可能です。");
  grid->addWidget(new QLabel(QString::fromUtf8("幅"), size), 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8("高さ"), size), 1, 0);
  grid->addWidget(height_, 1, 1);
  rows->addWidget(size);
  width_->installEventFilter(this);
  height_->installEventFilter(this);
  // textEdited, unlike textChanged, is not emitted by setText, so Show's reloading does not echo
  // back into the form.
  connect(width_, &QLineEdit::textEdited, this, [this](const QString& text) { form_.WidthText = text.toStdString(); });
  connect(height_, &QLineEdit::textEdited, this, [this](const QString& text) { form_.HeightText = text.toStdString(); });

  auto* buttons = new QHBoxLayout();
  ok_ = BoldButton(panel, "OK");
  auto* cancel = BoldButton(panel, "キャンセル");
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  rows->addLayout(buttons);
  layout->addWidget(panel);
  // The dialog takes the layout's size and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(ok_, &QPushButton::clicked, this, [this] {
    form_.OkBtn2Click();
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &TChangeObjView::reject);
}

void TChangeObjView::reject() {
  form_.CancelBtnClick();
  done(kModalCancel);
}

void TChangeObjView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  form_.FormShow();
  setWindowTitle(Text(form_.Caption));
  Show();
  Choice(form_.Choice)->setFocus();
  PlaceFormNearCursor(*this);
}

bool TChangeObjView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return or Enter is consumed in both edits so it never reaches the dialog's default button:
    // from the width it moves focus to the height, and from the height to OK.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == width_) height_->setFocus();
      if (watched == height_) ok_->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TChangeObjView::Show() {
  for (std::size_t i = 0; i < choices_.size(); ++i) {
    // The blocker keeps the toggled signals from firing while the enabling and checked states are
    // set.
    const QSignalBlocker block(choices_[i]);
    choices_[i]->setEnabled(form_.ChoiceEnabled[i]);
    choices_[i]->setChecked(static_cast<TResizeChoice>(i) == form_.Choice);
  }
  width_->setEnabled(form_.SizeEditsEnabled);
  height_->setEnabled(form_.SizeEditsEnabled);
  width_->setText(Text(form_.WidthText));
  height_->setText(Text(form_.HeightText));
}

void RegisterChangeObjView() { RegisterPanelView<TChangeObjF, TChangeObjView>(); }
