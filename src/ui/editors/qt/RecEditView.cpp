/*
 * A dialog that edits a record script held by TRecEditF. Show copies the form's fields into the
 * controls. TakeMemo, TakeOptions and TakeSpeed write the controls back, call the matching form
 * handler, and then call Show again so the controls pick up whatever the form changed. While Show
 * runs, showing_ is set, and the Take methods and GoToMessage return at once, so the signals Show
 * causes are not fed back. Event filters on the memo and the speed box handle focus loss and the
 * keys: Ctrl+Enter, Insert, Escape and Enter.
 */
#include "ui/editors/qt/RecEditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The memo shows line feeds; the record text keeps CR LF.
QString MemoOf(const std::string& text) { return Text(text).replace("\r\n", "\n"); }
// The reverse of MemoOf: "a\nb" in the memo is stored as "a\r\nb", so a record shown and taken
// back unchanged compares equal in Show.
std::string TextOfMemo(const QString& memo) { return QString(memo).replace("\n", "\r\n").toStdString(); }

}  // namespace

TRecEditView::TRecEditView(TRecEditF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), form_(form) {
  setMinimumSize(450, 200);
  resize(450, 250);
  auto* layout = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  memo_ = new QPlainTextEdit(splitter);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setToolTip(QString::fromUtf8(
      "記録内容\n部品名/変数=定数;や#待ち時間;(ﾏｲﾅｽは一時停止)を編集します。@MouseXや@SimTime等の常に変化するｼｽﾃﾑ変数は記録対象外です。"));
  // Tab stops are set two space widths apart.
  memo_->setTabStopDistance(memo_->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  messages_ = new QListWidget(splitter);
  messages_->setToolTip(QString::fromUtf8("警告ﾒｯｾｰｼﾞの表示\nﾒｯｾｰｼﾞのｸﾘｯｸや上下キーでの選択で対象に移動します。"));
  layout->addWidget(splitter, 1);

  auto* controls = new QGridLayout();
  speed_ = new QComboBox(this);
  speed_->setEditable(true);
  for (const char* item : {"200:高速", "175:高速", "150:高速", "125:高速", "100:標準", "75:低速", "50:低速", "25:低速"})
    speed_->addItem(QString::fromUtf8(item));
  controls->addWidget(speed_, 0, 0);
  const char* captions[] = {"一時停止", "繰返し再生", "表示で再生開始", "表示なし(ﾛｰｶﾙ）", "ﾏｳｽ操作なし", "元に戻す"};
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i] = new QCheckBox(QString::fromUtf8(captions[i]), this);
    // Three boxes per row, from column 1: i=4 goes to row 1, column 2. This leaves column 0 for
    // the speed box and the clear button, and column 4 for the close button.
    controls->addWidget(options_[i], static_cast<int>(i / 3), static_cast<int>(1 + i % 3));
    connect(options_[i], &QCheckBox::clicked, this, &TRecEditView::TakeOptions);
  }
  clear_ = new QPushButton(QString::fromUtf8("記録ｸﾘｱ"), this);
  close_ = new QPushButton(QString::fromUtf8("閉じる"), this);
  // Enter belongs to the speed box: it never clears the record.
  clear_->setAutoDefault(false);
  close_->setAutoDefault(false);
  controls->addWidget(clear_, 1, 0);
  controls->addWidget(close_, 0, 4);
  layout->addLayout(controls);

  menu_ = new QMenu(this);
  menu_->addAction(QString::fromUtf8("元に戻す(&U)"), QKeySequence::Undo, memo_, &QPlainTextEdit::undo);
  menu_->addAction(QString::fromUtf8("切り取り(&T)"), QKeySequence::Cut, memo_, &QPlainTextEdit::cut);
  menu_->addAction(QString::fromUtf8("コピー(&C)"), QKeySequence::Copy, memo_, &QPlainTextEdit::copy);
  menu_->addAction(QString::fromUtf8("貼り付け(&P)"), QKeySequence::Paste, memo_, &QPlainTextEdit::paste);
  menu_->addAction(QString::fromUtf8("全て選択(&L)"), QKeySequence::SelectAll, memo_, &QPlainTextEdit::selectAll);
  connect(memo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->exec(memo_->mapToGlobal(at) - QPoint(8, 8)); });

  // activated comes only from the user's choice in the list; typed text is taken on Enter or focus
  // loss in eventFilter.
  connect(speed_, &QComboBox::activated, this, [this] { TakeSpeed(); });
  connect(clear_, &QPushButton::clicked, this, [this] {
    form_.ClearMItemClick();
    // Show runs after the form clears the record, so the memo and the messages show the emptied
    // record.
    Show();
  });
  connect(close_, &QPushButton::clicked, this, [this] { done(kModalOk); });
  // A click and a change of the current row, arrow keys included, both move the memo's selection
  // to the message's place.
  connect(messages_, &QListWidget::itemClicked, this, [this] { GoToMessage(); });
  connect(messages_, &QListWidget::currentRowChanged, this, [this] { GoToMessage(); });
  // Last: the filters see the controls' events only once all of them exist.
  memo_->installEventFilter(this);
  // The box keeps the focus for its line edit: its keys and focus changes
  // arrive at the box itself.
  speed_->installEventFilter(this);
}

// The controls go after this: their last events must not reach the form.
TRecEditView::~TRecEditView() {
  memo_->removeEventFilter(this);
  speed_->removeEventFilter(this);
}

void TRecEditView::showEvent(QShowEvent* event) {
  // FormShow runs first, so Show copies fields the form has already prepared.
  form_.FormShow();
  Show();
  QDialog::showEvent(event);
}

void TRecEditView::hideEvent(QHideEvent* event) {
  // On hide, the memo goes through RecMemoExit, but the speed text is stored as typed, without
  // PlaySpeedComboBoxExit, before FormHide.
  TakeMemo();
  form_.SpeedText = speed_->currentText().toStdString();
  form_.FormHide();
  QDialog::hideEvent(event);
}

void TRecEditView::Show() {
  showing_ = true;
  setWindowTitle(Text(form_.Caption));
  // The memo is replaced only when its text differs from the form's, so an unchanged memo keeps
  // its caret and undo history.
  if (TextOfMemo(memo_->toPlainText()) != form_.MemoText) memo_->setPlainText(MemoOf(form_.MemoText));
  speed_->setEditText(Text(form_.SpeedText));
  const bool checks[] = {form_.AutoRestoreCBox, form_.LoopPlayCBox, form_.UseAutoPlayCBox,
                         form_.LocalCBox,       form_.NoMouseCBox,  form_.NotRestoreCBox};
  for (std::size_t i = 0; i < options_.size(); ++i) {
    options_[i]->setChecked(checks[i]);
    // "元に戻す" can always be changed.
    options_[i]->setEnabled(form_.PartControlsEnabled || i + 1 == options_.size());
  }
  speed_->setEnabled(form_.PartControlsEnabled);
  clear_->setEnabled(form_.PartControlsEnabled);
  {
    // Blocking the list's signals keeps clear and addItem from firing currentRowChanged, and so
    // from moving the memo's selection.
    const QSignalBlocker block(messages_);
    messages_->clear();
    // Only each message's text is shown in the list.
    for (const auto& [line, number] : form_.MessageLines) messages_->addItem(Text(line));
  }
  showing_ = false;
}

void TRecEditView::TakeMemo() {
  form_.MemoText = TextOfMemo(memo_->toPlainText());
  form_.RecMemoExit();
  Show();
}

void TRecEditView::TakeOptions() {
  if (showing_) return;
  form_.AutoRestoreCBox = options_[0]->isChecked();
  form_.LoopPlayCBox = options_[1]->isChecked();
  form_.UseAutoPlayCBox = options_[2]->isChecked();
  form_.LocalCBox = options_[3]->isChecked();
  form_.NoMouseCBox = options_[4]->isChecked();
  form_.NotRestoreCBox = options_[5]->isChecked();
  // The click handler runs once, after all six flags are written.
  form_.RecObjDataCBoxClick();
}

void TRecEditView::TakeSpeed() {
  if (showing_) return;
  form_.SpeedText = speed_->currentText().toStdString();
  form_.PlaySpeedComboBoxExit();
  // The form may rewrite the typed speed. The result is shown and selected, so the next typing
  // replaces it.
  speed_->setEditText(Text(form_.SpeedText));
  speed_->lineEdit()->selectAll();
}

void TRecEditView::GoToMessage() {
  if (showing_) return;
  int row = messages_->currentRow();
  // With no current row (-1), the first message is used.
  if (row < 0) row = 0;
  const auto [position, length] = form_.MessageSelection(row);
  QTextCursor cursor = memo_->textCursor();
  // For position 10 and length 5, characters 10 to 14 are selected. A length of 0 only drops the
  // selection and leaves the caret where it was.
  if (length > 0) {
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
  } else {
    cursor.clearSelection();
  }
  memo_->setTextCursor(cursor);
}

bool TRecEditView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_) {
    // Focus loss takes the memo, but the event is not consumed and still goes on to the memo.
    if (event->type() == QEvent::FocusOut) TakeMemo();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Ctrl+Enter builds when the key is released; the Enter inserts nothing.
      if (event->type() == QEvent::KeyPress && enter && (key->modifiers() & Qt::ControlModifier)) {
        // The press is swallowed, so no line is inserted; the build waits for the next key
        // release.
        form_.BuildRequested = true;
        return true;
      }
      // Insert alone would leave insert mode.
      if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier)
        return true;
      if (event->type() == QEvent::KeyRelease && form_.BuildRequested) {
        form_.BuildRequested = false;
        // The build reads the memo's text directly, without the RecMemoExit handler that TakeMemo
        // calls.
        form_.MemoText = TextOfMemo(memo_->toPlainText());
        form_.Build();
        Show();
        return true;
      }
    }
  }
  if (watched == speed_) {
    // Focus lost to the box's own drop-down list does not take the text; only a real focus change
    // does.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      TakeSpeed();
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape) {
        // The form restores its speed text, which is shown again. The Escape key is consumed, so
        // it does not reach the dialog.
        form_.PlaySpeedComboBoxEscape();
        speed_->setEditText(Text(form_.SpeedText));
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter is consumed here, so it takes the speed and goes no further than the box.
        TakeSpeed();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RegisterRecEditView() { RegisterPanelView<TRecEditF, TRecEditView>(); }
