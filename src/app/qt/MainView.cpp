#include "app/qt/MainView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"

TMainView::TMainView(TMainForRunF& form) : Form(form) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  StartTimer.setInterval(10);
  connect(&StartTimer, &QTimer::timeout, this, &TMainView::StartTick);
  StartTimer.start();
}

void TMainView::StartTick() {
  if (!Form.StartTimerEnabled) return;
  // The start-up fits the window around the client area with these frames.
  const QRect frame = frameGeometry(), client = geometry();
  Form.FrameWidth = frame.width() - client.width();
  Form.FrameHeight = frame.height() - client.height();
  if (QScreen* s = screen()) Form.ScreenDepth = s->depth();
  Form.StartTimerTimer();
  if (Form.QuitRequested) {
    StartTimer.stop();
    QApplication::quit();
    return;
  }
  if (!Form.StartTimerEnabled) {
    StartTimer.stop();
    AdoptStart();
  }
}

void TMainView::AdoptStart() {
  if (!Form.Caption.empty()) setWindowTitle(QString::fromStdString(Form.Caption));
  if (Form.PaintState != 0) return;
  resize(Form.ClientW, Form.ClientH);
  move(Form.WindowBounds.left, Form.WindowBounds.top);
  update();
}

void TMainView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TImg* image = TmExeDM && Form.PaintState == 0 ? TmExeDM->FrontImage.get() : nullptr;
  if (!image || !image->HasPixels()) {
    painter.fillRect(rect(), Qt::white);
    return;
  }
  // The board image's pixels are the layout QImage::Format_ARGB32 expects.
  const QImage board(reinterpret_cast<const uchar*>(image->Pixels), image->Width, image->Height,
                     static_cast<qsizetype>(image->Width) * 4, QImage::Format_ARGB32);
  painter.drawImage(0, 0, board);
  if (board.width() < width()) painter.fillRect(board.width(), 0, width() - board.width(), height(), Qt::white);
  if (board.height() < height()) painter.fillRect(0, board.height(), width(), height() - board.height(), Qt::white);
}

void TMainView::resizeEvent(QResizeEvent* event) {
  Form.ClientResized(event->size().width(), event->size().height());
  update();
}
