/*
 * Qt view of the send panel. A stacked widget holds the send page (the board list, its options and
 * the send buttons) and the progress page (label, bar, memo, Quit and Close). Each control runs
 * its panel handler and then Show, which fills the page that ProgressShown picks, resizes the
 * window when the page changes and keeps its centre. An event filter on the list's viewport hands
 * presses and moves to the panel, which does all the choosing. The dialog ends with kModalYes once
 * the panel sets CloseRequested.
 */
#include "ui/share/qt/SendPanelView.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "net/Net.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/share/SendPanel.h"

namespace {

constexpr int kTickMs = 100;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QPushButton* Button(const char* caption, const char* hint, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setToolTip(hint);
  return button;
}

}  // namespace

TSendPanelView::TSendPanelView(TSendPanel& panel, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      panel_(panel) {
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(14);
  setFont(font);
  auto* outer = new QVBoxLayout(this);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);

  auto* sendPage = new QWidget(pages_);
  auto* layout = new QVBoxLayout(sendPage);
  auto* note = new QLabel("同じネットﾜｰｸで動作中のボードへの送信等を行います。ドラッグで複数選択が出来ます。", sendPage);
  note->setWordWrap(true);
  layout->addWidget(note);
  list_ = new QListWidget(sendPage);
  // Choosing is the panel's: a click flips, a drag paints; the list's own
  // selection only mirrors it.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setViewMode(QListView::IconMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setMinimumSize(480, 200);
  // The filter sits on the viewport, where the list's mouse events arrive, rather than on the list
  // itself.
  list_->viewport()->installEventFilter(this);
  layout->addWidget(list_);
  auto* choose = new QHBoxLayout;
  auto* all = Button("全て選択", "全て選択します。", sendPage);
  auto* none = Button("選択解除", "選択を解除します。", sendPage);
  dispHost_ = new QCheckBox("ホスト名とIPアドレスを表示", sendPage);
  choose->addWidget(all);
  choose->addWidget(none);
  choose->addWidget(dispHost_);
  autoReply_ = new QCheckBox("返信用ボタンを追加する", sendPage);
  choose->addWidget(autoReply_);
  auto* mail = Button("メール送信", "メールを送信します。", sendPage);
  choose->addWidget(mail);
  choose->addStretch();
  layout->addLayout(choose);
  auto* buttons = new QHBoxLayout;
  fetch_ = Button("１ページ受信", "選択中の相手の表示中の１ページを受信します。", sendPage);
  send_ = Button("１ページ送信", "選択中の相手へ表示中の１ページを送信します。", sendPage);
  replace_ = Button("全ページ置換", "接続先の全ページを置換えます。相手側のページは全て削除されてから置き換わります。",
                    sendPage);
  request_ = Button("全ページ共有",
                    "接続先の全ページを置き換えて共有を開始します。相手側のページは全て削除されてから置き換わります。",
                    sendPage);
  auto* close = Button("閉じる", "閉じるボタン\nこのﾀﾞｲｱﾛｸﾞを閉じて戻ります。", sendPage);
  for (QPushButton* b : {fetch_, send_, replace_, request_, close}) buttons->addWidget(b);
  layout->addLayout(buttons);
  pages_->addWidget(sendPage);

  // The progress page is added second, so its index is 1, the value Show picks when ProgressShown
  // is set.
  auto* progressPage = new QWidget(pages_);
  auto* progress = new QVBoxLayout(progressPage);
  progressLabel_ = new QLabel(progressPage);
  progress->addWidget(progressLabel_);
  bar_ = new QProgressBar(progressPage);
  bar_->setRange(0, 100);
  bar_->setToolTip("おおよその進行具合を示します。");
  progress->addWidget(bar_);
  memo_ = new QPlainTextEdit(progressPage);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  progress->addWidget(memo_);
  auto* progressButtons = new QHBoxLayout;
  progressQuit_ = new QPushButton("中断", progressPage);
  progressClose_ = new QPushButton("閉じる", progressPage);
  progressButtons->addStretch();
  progressButtons->addWidget(progressQuit_);
  progressButtons->addWidget(progressClose_);
  progress->addLayout(progressButtons);
  pages_->addWidget(progressPage);

  // Wraps a handler so that Show follows it, letting any handler's CloseRequested or page switch
  // take effect at once.
  auto act = [this](auto handler) {
    return [this, handler] {
      handler();
      Show();
    };
  };
  connect(all, &QPushButton::clicked, this, act([this] { panel_.SelectAllBtnClick(); }));
  connect(none, &QPushButton::clicked, this, act([this] { panel_.DeselectAllBtnClick(); }));
  // Both check boxes skip their handler while showing_ is set, because Show's setChecked also
  // raises toggled and would otherwise call back into the panel and rebuild the list.
  connect(dispHost_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    panel_.DispHostNameAndIPAddrClick(on);
    Show();
  });
  connect(autoReply_, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    panel_.AutoSetSendBtnClick(on);
    Show();
  });
  connect(mail, &QPushButton::clicked, this, act([this] { panel_.SendMailBtnClick(); }));
  connect(fetch_, &QPushButton::clicked, this, act([this] { panel_.Send1PageToAllBtnClick(TSendButton::FetchOnePage); }));
  connect(send_, &QPushButton::clicked, this, act([this] { panel_.Send1PageToAllBtnClick(TSendButton::OnePage); }));
  connect(replace_, &QPushButton::clicked, this, act([this] { panel_.Send1PageToAllBtnClick(TSendButton::ReplaceAll); }));
  connect(request_, &QPushButton::clicked, this,
          act([this] { panel_.Send1PageToAllBtnClick(TSendButton::ConnectRequest); }));
  connect(close, &QPushButton::clicked, this, act([this] { panel_.CloseQuery(); }));
  connect(progressQuit_, &QPushButton::clicked, this, act([this] { panel_.ProgressQuitBtnClick(); }));
  connect(progressClose_, &QPushButton::clicked, this, act([this] { panel_.ProgressCloseBtnClick(); }));
  // The tick goes through act as well, so each tick ends in Show.
  tick_ = std::make_unique<TPacedTimer>(
      TPacedTimer::TIntervals{kTickMs},
      [this] { return !panel_.CloseRequested && panel_.WantsTick() ? TTickPace::Running : TTickPace::Stopped; },
      act([this] { panel_.Tick(); }));
  Show();
  adjustSize();
}

void TSendPanelView::Show() {
  if (panel_.CloseRequested) {
    done(kModalYes);
    return;
  }
  showing_ = true;
  // Both branches yield a temporary bound to the reference, so the progress shown is a copy taken
  // at the start of Show, including a default one when NetF is null.
  const TSendProgress& progress = NetF ? NetF->SendProgress : TSendProgress{};
  const int page = panel_.ProgressShown ? 1 : 0;
  pages_->setCurrentIndex(page);
  // shownPage_ starts below zero, so the first Show always sizes the window. Only later switches
  // move it while visible; the first placing is left to showEvent.
  if (page != shownPage_) {
    const bool first = shownPage_ < 0;
    shownPage_ = page;
    // The window takes the size of the panel it shows.
    pages_->widget(1 - page)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pages_->widget(page)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // adjustSize now measures only the page set to Preferred, because the hidden one is Ignored.
    adjustSize();
    // Place(false) keeps the old frame's centre, so a switch between pages grows or shrinks the
    // window around the same point.
    if (!first && isVisible()) Place(false);
  }
  if (panel_.ProgressShown) {
    // The progress page is rewritten only when Revision changed since the last Show. The memo is
    // replaced only if its joined text differs, so an unchanged memo keeps its scroll position.
    if (progress.Revision != shownRevision_) {
      shownRevision_ = progress.Revision;
      setWindowTitle(Q(progress.Caption));
      progressLabel_->setText(Q(progress.Label));
      bar_->setValue(progress.Percent);
      QStringList lines;
      for (const std::string& line : progress.Memo) lines << Q(line);
      if (memo_->toPlainText() != lines.join('\n')) memo_->setPlainText(lines.join('\n'));
      progressQuit_->setEnabled(progress.QuitEnabled);
      progressClose_->setEnabled(progress.CloseEnabled);
    }
  } else {
    setWindowTitle(Q(panel_.Caption));
    const int count = static_cast<int>(panel_.Items.size());
    while (list_->count() > count) delete list_->takeItem(list_->count() - 1);
    while (list_->count() < count) list_->addItem(new QListWidgetItem);
    for (int i = 0; i < count; ++i) {
      const TSendPanel::TItem& item = panel_.Items[static_cast<std::size_t>(i)];
      QListWidgetItem* row = list_->item(i);
      if (row->text() != Q(item.Caption)) row->setText(Q(item.Caption));
      row->setIcon(item.Chosen ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
      row->setBackground(item.Chosen ? palette().highlight() : palette().base());
      row->setForeground(item.Chosen ? palette().highlightedText() : palette().text());
    }
    dispHost_->setChecked(panel_.DispHostNameAndIPAddr);
    autoReply_->setChecked(panel_.AutoSetSendBtn);
    // The three send buttons share SendEnabled, and fetch alone follows FetchEnabled.
    send_->setEnabled(panel_.SendEnabled);
    replace_->setEnabled(panel_.SendEnabled);
    request_->setEnabled(panel_.SendEnabled);
    fetch_->setEnabled(panel_.FetchEnabled);
  }
  showing_ = false;
}

// The position comes from a mouse event, so only mouse events may be passed in. The result is -1
// when no item lies under the pointer, which the panel handlers take as no item.
int TSendPanelView::ItemAt(QEvent* event) const {
  const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
  QListWidgetItem* item = list_->itemAt(at);
  return item ? list_->row(item) : -1;
}

// Press and double click both flip the item, so a quick second click flips it back. Release only
// ends the drag and needs no Show, since no shown field changes. Handled events return true, so
// the list never sees them itself.
bool TSendPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        panel_.ListMouseDown(ItemAt(event));
        Show();
        return true;
      case QEvent::MouseMove:
        panel_.ListMouseMove(ItemAt(event));
        Show();
        return true;
      case QEvent::MouseButtonRelease:
        panel_.ListMouseUp();
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// With centred set, the work area itself stands in as the old form, so the window lands in the
// middle of the screen; otherwise its current frame is used and its centre kept.
void TSendPanelView::Place(bool centred) {
  const QScreen* shown = screen();
  if (!shown) return;
  const QRect area = shown->availableGeometry();
  const TRect work{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  const QRect frame = ExpectedFrameGeometry(*this);
  const TRect now = centred ? work : TRect{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  const TRect to = PlaceKeepingCentre(now, frame.width(), frame.height(), work);
  MoveFrameTo(*this, QPoint(to.left, to.top));
}

// Each time the dialog is shown it is centred on the work area of its screen.
void TSendPanelView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Place(true);
}

// Escape and the title bar's close go through CloseQuery, so they do nothing while the progress
// page shows.
void TSendPanelView::reject() {
  panel_.CloseQuery();
  Show();
}

void RegisterSendPanelView() { RegisterPanelView<TSendPanel, TSendPanelView>(); }
