/*
 * Builds the message window around a TPrintF: a toolbar of buttons, an editable speed box and a
 * read-only memo, each forwarding to the object's handlers. Changed() is the one path from the
 * object's state back to the widgets: new memo lines, speed text, font size, the pause check and
 * the refresh timer. Showing and hiding flip the object's TimerEnabled and then call Changed().
 * Event filters on the memo and the speed box turn clicks, key releases, Escape and Enter into
 * caret-line lookups or speed changes.
 */
#include "app/qt/MessageWindowView.h"

#include <algorithm>

#include <QApplication>
#include <QFont>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MainForRun.h"
#include "app/SeeThroughWindow.h"
#include "model/Obj.h"
#include "script/RunControl.h"
#include "script/run/SimMain.h"
#include "ui/editors/HintEditF.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

QToolButton* Button(QWidget* parent, const char* caption, const char* hint) {
  // The parent widget owns the button and deletes it with itself.
  auto* button = new QToolButton(parent);
  button->setText(Text(caption));
  button->setToolTip(Text(hint));
  button->setMinimumHeight(32);
  return button;
}

}  // namespace

TMessageWindowView::TMessageWindowView(TPrintF& print, TMainForRunF& main)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint),
      Print(print),
      Main(main) {
  setWindowTitle(Text("メッセージ"));
  setMinimumSize(420, 120);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 2);
  QToolButton* clear = Button(this, "クリア", "クリア\nメッセージの内容をｸﾘｱします。");
  QToolButton* reset = Button(this, "リセット",
                              "リセット\n実行中の場合はﾘｾｯﾄ動作(ｱﾆﾒｰｼｮﾝ停止と@SimTime=0と実行再開）を行います。"
                              "@SimStartも０になってから１になります。");
  QToolButton* save = Button(this, "保存", "保存\nメッセージの内容をﾃｷｽﾄファイルで保存します。");
  QToolButton* volume = Button(this, "音量調整", "音量調整\n音量調整を呼び出します。");
  Speed = new QComboBox(this);
  Speed->setEditable(true);
  Speed->setMaxVisibleItems(16);
  Speed->setMinimumWidth(90);
  Speed->setToolTip(Text("実行速度\n実行速度を変更します。実行中のみ有効です。"));
  for (const char* item : {"500:高速", "400:高速", "300:高速", "200:高速", "100:標準", "50:低速", "10:低速", "5:低速",
                           "1:低速"})
    Speed->addItem(Text(item));
  // Index 4 is the fifth entry, the one starting with 100.
  Speed->setCurrentIndex(4);
  // Enter keeps the list as it is: typed text is applied but never added as a new entry.
  Speed->setInsertPolicy(QComboBox::NoInsert);
  // Typed digits are the speed: completing "50" to the list's "500:高速"
  // would run the board ten times faster than asked.
  Speed->setCompleter(nullptr);
  // The box keeps the focus for its line edit: its keys arrive at the box.
  Speed->installEventFilter(this);
  auto* trace = Button(this, "トレース",
                      "関係式ﾄﾚｰｽ\n関係式のﾄﾚｰｽのｵﾝ・ｵﾌを切り替えます。ﾄﾚｰｽｵﾝの場合は、関係式実行履歴が表示されます。");
  trace->setCheckable(true);
  Pause = Button(this, "一時停止", "一時停止\n一時停止の状態を切り替えます。");
  Pause->setCheckable(true);
  bar->addWidget(clear);
  bar->addWidget(reset);
  bar->addWidget(save);
  bar->addWidget(volume);
  bar->addWidget(Speed);
  bar->addWidget(trace);
  bar->addWidget(Pause);
  bar->addStretch(1);
  layout->addLayout(bar);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setToolTip(Text("実行時のメッセージが表示されます。ｸﾘｯｸ時にｶｰｿﾙ行に対応する関係式があれば表示します。"));
  // Mouse releases arrive at the viewport, not the memo, so both are filtered: the viewport for
  // clicks, the memo for keys.
  Memo->viewport()->installEventFilter(this);
  Memo->installEventFilter(this);
  layout->addWidget(Memo, 1);
  resize(412, 266 + 36);

  connect(clear, &QToolButton::clicked, this, [this] { Print.ClearMItemClick(); });
  connect(reset, &QToolButton::clicked, this, [this] { Print.ResetBtnClick(); });
  connect(save, &QToolButton::clicked, this, [this] { Print.SaveMItemClick(); });
  connect(volume, &QToolButton::clicked, this, [this] { Print.SoundVolumeMItemClick(); });
  connect(trace, &QToolButton::toggled, this, [](bool on) {
    // With no SimMainF the toggle only changes the button's own check state.
    if (SimMainF) SimMainF->TraceOn = on;
  });
  connect(Pause, &QToolButton::clicked, this, [this] { Print.PauseMItemClick(); });
  connect(Speed, &QComboBox::textActivated, this, [this] { ApplySpeed(); });
  connect(Speed->lineEdit(), &QLineEdit::editingFinished, this, [this] { ApplySpeed(); });
  connect(&Timer, &QTimer::timeout, this, [this] { Print.UpdateDispTimer(); });
  // Registered with the object before the first Changed(), so later changes reach this window and
  // the first call copies in the state the object already holds.
  Print.View = this;
  Changed();
}

TMessageWindowView::~TMessageWindowView() {
  // Cleared only if no other view has registered since, so a newer view stays linked.
  if (Print.View == this) Print.View = nullptr;
}

void TMessageWindowView::ShowWindow(bool giveBack) {
  // QPointer turns null if the previous window is destroyed while this one is being shown.
  QPointer<QWidget> previous = QApplication::activeWindow();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  show();
  // A running board keeps the keyboard: the window it had comes back.
  if (giveBack && previous && previous != this) previous->activateWindow();
  // Raised after that: the window manager raises the window it gives the
  // keyboard to, and the part information window, stay-on-top as this one
  // is, would hide the message just printed.
  raise();
}

bool TMessageWindowView::MouseButtonHeld() const { return QGuiApplication::mouseButtons() != Qt::NoButton; }

void TMessageWindowView::Changed() {
  if (Print.Memo.size() < ShownLines) {
    Memo->clear();
    ShownLines = 0;
  }
  for (; ShownLines < Print.Memo.size(); ++ShownLines) Memo->appendPlainText(Text(Print.Memo[ShownLines]));
  // Left alone while the user is typing in the box, so the edit is not overwritten.
  if (!Speed->lineEdit()->hasFocus() && Speed->currentText() != Text(Print.SpeedText))
    Speed->setEditText(Text(Print.SpeedText));
  // pixelSize() is -1 for a font given in points, so the first call always sets a pixel size. A
  // size below 1 is raised to 1.
  if (Memo->font().pixelSize() != Print.MemoFontSize) {
    QFont font = Memo->font();
    font.setPixelSize(std::max(1, Print.MemoFontSize));
    Memo->setFont(font);
  }
  Pause->setChecked(RunControl().IsRunPaused());
  if (Timer.interval() != Print.TimerInterval) Timer.setInterval(Print.TimerInterval);
  // The timer ticks while the object asks for it or the window is on screen, and stops otherwise.
  const bool run = Print.TimerEnabled || isVisible();
  if (run && !Timer.isActive()) Timer.start();
  if (!run && Timer.isActive()) Timer.stop();
}

void TMessageWindowView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Each showing picks up the current run speed before the widgets are synced.
  Print.ShowSpeed(RunControl().GetRunSpeed());
  Print.TimerEnabled = true;
  Changed();
}

void TMessageWindowView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // isVisible() is already false here, so Changed() stops the timer.
  Print.TimerEnabled = false;
  Changed();
}

bool TMessageWindowView::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Memo->viewport() && event->type() == QEvent::MouseButtonRelease) ||
      (watched == Memo && event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() != 0)) {
    // The caret has moved to the clicked line or the key's line by the time the release arrives.
    FollowCaretLine();
  } else if (watched == Speed && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      // An empty text is applied; the box then shows whatever text the object keeps.
      Speed->setEditText(QString());
      ApplySpeed();
      // Returning true consumes the key, so the combo box does not handle it as well.
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ApplySpeed();
      // Selecting the applied text lets the next digits typed replace it.
      Speed->lineEdit()->selectAll();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TMessageWindowView::ApplySpeed() {
  Print.ApplySpeedText(Speed->currentText().toStdString());
  // The box is rewritten with the object's own form of the speed text after it has taken the
  // input.
  Speed->setEditText(Text(Print.SpeedText));
}

void TMessageWindowView::FollowCaretLine() {
  const QTextBlock block = Memo->textCursor().block();
  // With no valid block there is no line to look up.
  if (!block.isValid()) return;
  // Receives the shown board, whether the editor mode is on with a board that is not transparent,
  // and the caret line's text.
  FollowMessageLine(Main.ShownBoard(), Main.EditorMode() && !Main.SeeThrough().TransparentBoard(), block.text().toStdString());
}
