#include "app/qt/MainView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

#include "app/MainForRun.h"

TMainView::TMainView(TMainForRunF& form)
    : Form(form),
      Adaptor(*this),
      StartTimer(
          {10},
          [this] { return Form.StartTimerEnabled || Form.CloseRequested ? TTickPace::Running : TTickPace::Stopped; },
          [this] { StartTick(); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Hover moves of mouse and pen reach the board too; touches come as touches, not as a
  // mouse the system makes up.
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_TabletTracking);
  // The pen leaving the tablet's range is told to the application only.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  Form.View = &Adaptor;
  CheckTimer.setInterval(200);
  connect(&CheckTimer, &QTimer::timeout, this, &TMainView::CheckTick);
  CheckTimer.start();
}

TMainView::~TMainView() {
  if (Form.View == &Adaptor) Form.View = nullptr;
}

void TMainView::CheckTick() {
  // What the check changes reaches the window through the areas the engine
  // presents; an idle board repaints nothing.
  Form.MouseCheckTimerTimer();
}

void TMainView::StartTick() {
  // A close asked for by the run (a statement, the end of a run) happens
  // here, outside the code that asked.
  if (Form.CloseRequested) {
    Form.CloseRequested = false;
    close();
    return;
  }
  if (!Form.StartTimerEnabled) return;
  if (QScreen* s = screen()) Form.ScreenDepth = s->depth();
  Form.StartTimerTimer();
  if (Form.QuitRequested) {
    QApplication::quit();
    return;
  }
  if (Form.CloseAction == 2 && Form.Closing) close();
  update();
}

void TMainView::paintEvent(QPaintEvent*) {
  Form.EnsureStylusModule();
  QPainter painter(this);
  // The board as the engine last presented it, overlays included.
  const TImg* image = Form.PaintState == 0 ? Form.ScreenImage.get() : nullptr;
  const QColor backdrop = QColor::fromRgba(Adaptor.BackdropColour());
  if (!image || !image->HasPixels()) {
    painter.fillRect(rect(), backdrop);
    return;
  }
  // The picture's pixels are the layout QImage::Format_ARGB32 expects.
  const QImage board(reinterpret_cast<const uchar*>(image->Pixels), image->Width, image->Height,
                     static_cast<qsizetype>(image->Width) * 4, QImage::Format_ARGB32);
  const QPoint corner(Adaptor.BoardArea().left, Adaptor.BoardArea().top);
  painter.drawImage(corner, board);
  // Around the board (a window of another shape, or a picture not yet made
  // at the new size): the backdrop.
  const QRegion around = QRegion(rect()) - QRegion(QRect(corner, board.size()));
  for (const QRect& r : around) painter.fillRect(r, backdrop);
}

void TMainView::resizeEvent(QResizeEvent*) {
  Form.FormResize();
  Form.OnWindowPosChanged();
  update();
}

void TMainView::moveEvent(QMoveEvent* event) {
  Form.OnWindowPosChanged();
  if (!Form.OnWindowMove()) QWidget::moveEvent(event);
}

void TMainView::closeEvent(QCloseEvent* event) {
  if (!Form.FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  if (Form.FormClose()) QApplication::quit();
}
