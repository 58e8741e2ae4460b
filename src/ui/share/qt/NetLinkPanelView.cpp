/*
 * Qt view of the connection dialog. The constructor lays out the grid, the link-name box, the
 * check box and seven buttons, and connects each control to its panel handler followed by Show.
 * Show copies the panel's fields into the controls and ends the modal loop with kModalOk as soon
 * as the panel sets CloseRequested. A paced timer ticks the panel every 100 ms only while the
 * panel wants a tick and has not asked to close.
 */
#include "ui/share/qt/NetLinkPanelView.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/share/NetLinkPanel.h"

namespace {

constexpr int kGridWidth = 600;
constexpr int kTickMs = 100;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TNetLinkPanelView::TNetLinkPanelView(TNetLinkPanel& panel, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      panel_(panel) {
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(14);
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(" 同じIPグループ(同じアクセスポイント)でファイアウォールに許可されているアプリケーションを検索します。", this);
  note->setWordWrap(true);
  layout->addWidget(note);
  grid_ = new QTableWidget(0, 4, this);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setFixedWidth(kGridWidth);
  // The columns split the fixed width 4:12:12:12 out of 40, each of the last three 2 pixels less;
  // at 600 that is 60 and 178.
  grid_->setColumnWidth(0, kGridWidth * 4 / 40);
  for (int c = 1; c < 4; ++c) grid_->setColumnWidth(c, kGridWidth * 12 / 40 - 2);
  layout->addWidget(grid_);
  layout->addWidget(new QLabel("接続開始時はボードの内容を全て消して相手の内容を共有します。", this));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel("接続名", this));
  linkName_ = new QLineEdit(this);
  linkName_->installEventFilter(this);
  nameRow->addWidget(linkName_, 1);
  dispLinkName_ = new QCheckBox("接続名を一覧に表示", this);
  nameRow->addWidget(dispLinkName_);
  layout->addLayout(nameRow);
  auto* buttons = new QHBoxLayout;
  start_ = new QPushButton(this);
  start_->setToolTip("共有の開始か選択中の相手への接続を開始します。");
  start_->setDefault(true);
  stop_ = new QPushButton(this);
  stop_->setToolTip("共有の終了か選択中の相手への接続を終了します。");
  sendPage_ = new QPushButton("１ページ送信", this);
  fetchPage_ = new QPushButton("１ページ受信", this);
  auto* pageNumber = new QPushButton("強く送信", this);
  auto* send = new QPushButton("送る", this);
  auto* cancel = new QPushButton("閉じる", this);
  cancel->setToolTip("キャンセルボタン\nこのﾀﾞｲｱﾛｸﾞを閉じて戻ります。");
  buttons->addStretch();
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addWidget(sendPage_);
  buttons->addWidget(fetchPage_);
  buttons->addWidget(pageNumber);
  buttons->addWidget(send);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // The grid has no header row of its own in the body, so its row r is the panel's row r + 1.
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
    panel_.ServerInfoGridClick(row + 1);
    Show();
  });
  connect(linkName_, &QLineEdit::textEdited, this, [this](const QString& text) {
    panel_.LinkNameEditChange(text.toStdString());
    Show();
  });
  // The check box only sets the field and skips Show; toggles raised while Show itself sets the
  // box are ignored through showing_, so Show's write does not feed back into the panel.
  connect(dispLinkName_, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) panel_.DispLinkName = on;
  });
  connect(start_, &QPushButton::clicked, this, [this] {
    panel_.StartBtnClick();
    Show();
  });
  connect(stop_, &QPushButton::clicked, this, [this] {
    panel_.StopBtnClick();
    Show();
  });
  connect(sendPage_, &QPushButton::clicked, this, [this] {
    panel_.Send1PageBtnClick();
    Show();
  });
  connect(fetchPage_, &QPushButton::clicked, this, [this] {
    panel_.Recive1PageBtnClick();
    Show();
  });
  connect(pageNumber, &QPushButton::clicked, this, [this] {
    panel_.SendPageNoBtnClick();
    Show();
  });
  connect(send, &QPushButton::clicked, this, [this] {
    panel_.SendBtnClick();
    Show();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    panel_.CancelBtnClick();
    Show();
  });
  // Ticks run only while CloseRequested is clear and the panel wants one, so a panel that asked to
  // close gets no further tick.
  tick_ = std::make_unique<TPacedTimer>(
      TPacedTimer::TIntervals{kTickMs},
      [this] { return !panel_.CloseRequested && panel_.WantsTick() ? TTickPace::Running : TTickPace::Stopped; },
      [this] {
        panel_.Tick();
        Show();
      });
  Show();
  // adjustSize follows the first Show, so the window fits the captions and rows just filled in.
  adjustSize();
  // The link-name box taking the focus would end the countdown.
  start_->setFocus();
}

// Every handler ends in Show, so a CloseRequested set by any of them closes the dialog at once,
// before any control is touched.
void TNetLinkPanelView::Show() {
  if (panel_.CloseRequested) {
    done(kModalOk);
    return;
  }
  showing_ = true;
  setWindowTitle(Q(panel_.Caption));
  // The header row is the grid's own header.
  const auto& rows = panel_.Rows;
  if (!rows.empty()) {
    QStringList headers;
    for (const std::string& h : rows[0]) headers << Q(h);
    grid_->setHorizontalHeaderLabels(headers);
  }
  // Rows after the header become grid rows. An empty Rows gives an empty grid and leaves the
  // previous headers in place.
  const int count = rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
  grid_->setRowCount(count);
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < 4; ++c) {
      const QString text = Q(rows[static_cast<std::size_t>(r) + 1][static_cast<std::size_t>(c)]);
      // Cells are created once and their text is set only when it differs, so an unchanged tick
      // does not rewrite the grid.
      QTableWidgetItem* item = grid_->item(r, c);
      if (!item)
        grid_->setItem(r, c, new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  // SelectedRow counts the header as row 0, hence the minus one. A row outside the list leaves the
  // grid's selection as it was.
  if (panel_.SelectedRow >= 1 && panel_.SelectedRow <= count) grid_->selectRow(panel_.SelectedRow - 1);
  // The box is written only when the text differs, so typing does not have its caret reset by
  // setText.
  if (linkName_->text() != Q(panel_.LinkNameText)) linkName_->setText(Q(panel_.LinkNameText));
  dispLinkName_->setChecked(panel_.DispLinkName);
  dispLinkName_->setEnabled(panel_.DispLinkNameEnabled);
  start_->setText(Q(panel_.StartCaption));
  start_->setEnabled(panel_.StartEnabled);
  stop_->setText(Q(panel_.StopCaption));
  stop_->setEnabled(panel_.StopEnabled);
  sendPage_->setEnabled(panel_.OnePageEnabled);
  fetchPage_->setEnabled(panel_.OnePageEnabled);
  showing_ = false;
}

// Escape and the title bar's close go through the cancel handler, so the dialog closes only
// through CloseRequested in Show.
void TNetLinkPanelView::reject() {
  panel_.CancelBtnClick();
  Show();
}

// Focus entering and leaving the link-name box is reported to the panel. The event is always
// passed on to QDialog and never consumed.
bool TNetLinkPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == linkName_) {
    if (event->type() == QEvent::FocusIn) {
      panel_.LinkNameEditEnter();
      Show();
    } else if (event->type() == QEvent::FocusOut) {
      panel_.LinkNameEditExit();
      Show();
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RegisterNetLinkPanelView() { RegisterPanelView<TNetLinkPanel, TNetLinkPanelView>(); }
