#include "platform/qt/ProgressView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

#include "core/Progress.h"

TProgressView::TProgressView(TProgressF& form)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowStaysOnTopHint),
      form_(form),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton("中断", this)) {
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(12);
  setFont(font);
  label_->setGeometry(16, 8, 217, 12);
  bar_->setGeometry(40, 32, 169, 25);
  bar_->setRange(0, 100);
  bar_->setTextVisible(false);
  bar_->setToolTip("おおよその進行具合を示します。");
  cancel_->setGeometry(88, 64, 75, 25);
  cancel_->setAutoDefault(false);
  cancel_->setToolTip(
      "キャンセルボタン\n処理を中断します。ボタンを押してから実際に中断されるまでに時間がかかる場合もあります。");
  cancel_->hide();
  cancel_->setEnabled(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { form_.CancelBtnClick(); });
}

void TProgressView::Sync() {
  setWindowTitle(QString::fromStdString(form_.Caption()));
  label_->setText(QString::fromStdString(form_.LabelText()));
  bar_->setValue(std::clamp(form_.BarPosition(), 0, 100));
  cancel_->setVisible(form_.CancelVisible());
  cancel_->setEnabled(form_.CancelEnabled());
  setFixedSize(TProgressF::kClientWidth, form_.Height() - TProgressF::kFrameHeight);
  move(form_.Left(), form_.Top());
  if (form_.Visible() == isVisible()) return;
  if (form_.Visible()) BelongToModalDialog();
  setVisible(form_.Visible());
  if (form_.Visible()) raise();
}

void TProgressView::BelongToModalDialog() {
  // A modal dialog blocks every window outside it, and the exports and
  // printing run inside theirs: made its transient child, the progress window
  // takes the click on "中断" there. Nothing owns it but the desktop.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == this) return;
  create();
  windowHandle()->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
}

// Escape presses "中断" when it is offered; the window itself never closes.
void TProgressView::reject() {
  if (cancel_->isVisible() && cancel_->isEnabled()) cancel_->click();
}

void TProgressView::closeEvent(QCloseEvent* event) { event->ignore(); }
