#include "app/qt/MainView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>

#include "app/MainForRun.h"
#include "app/BoardEnding.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/StartUp.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"
#include "platform/qt/ClosedWindowWatch.h"
#include "platform/qt/X11Screen.h"
#include "ui/capture/qt/X11Windows.h"

namespace {

constexpr int kCheckMs = 200;

}  // namespace

TMainView::TMainView(TMainForRunF& form)
    : Form(form),
      Adaptor(*this),
      StartTimer(
          {10},
          [this] { return Form.StartUp().StartTimerEnabled() || Form.CloseRequested() ? TTickPace::Running : TTickPace::Stopped; },
          [this] { StartTick(); }),
      // The program's own timers are no reason for an upkeep: the engine's
      // tick would otherwise wake it, and it the tick, in turn.
      CheckTimer({kCheckMs, 0, true, false},
                 [this] { return Form.PeriodicCheckDue() ? TTickPace::Running : TTickPace::Idle; },
                 [this] { CheckTick(); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // With a compositor the window can show the board over the desktop: its
  // alpha channel is chosen when it is made.
  if (X11CompositorRuns(X11Connection())) setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  // Hover moves of mouse and pen reach the board too; touches come as touches, not as a
  // mouse the system makes up.
  setMouseTracking(true);
  setAcceptDrops(true);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_TabletTracking);
  // The pen leaving the tablet's range is told to the application only.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  Form.SetView(&Adaptor);
  // The loop is about to wait: nothing else is to be done.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!WarmPosted && Form.Picture().DrawingMemoryToWarm()) PostWarmTick();
    });
  // The first start-up tick comes as the loop first turns: the timer's
  // first interval would hold the board's first picture back by up to 10 ms.
  if (Form.StartUp().StartTimerEnabled()) PostStartTick();
}

void TMainView::PostStartTick() {
  if (StartTickPosted) return;
  StartTickPosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        StartTickPosted = false;
        StartTick();
      },
      Qt::QueuedConnection);
}

void TMainView::PostWarmTick() {
  // Posted, the next slice waits behind whatever arrived meanwhile.
  WarmPosted = true;
  QMetaObject::invokeMethod(this, &TMainView::WarmTick, Qt::QueuedConnection);
}

void TMainView::WarmTick() {
  WarmPosted = false;
  if (Form.Picture().WarmDrawingMemory()) PostWarmTick();
}

TMainView::~TMainView() {
  if (Form.View() == &Adaptor) Form.SetView(nullptr);
}

void TMainView::CheckTick() {
  // What the check changes reaches the window through the areas the engine
  // presents; an idle board repaints nothing.
  Form.MouseCheckTimerTimer();
}

void TMainView::StartTick() {
  // A close asked for by the run (a statement, the end of a run) happens
  // here, outside the code that asked.
  if (Form.TakeCloseRequest()) {
    RequestWindowClose(*this);
    return;
  }
  if (!Form.StartUp().StartTimerEnabled()) return;
  // A compositor gives windows an alpha channel: 32 bits. The window chose
  // its alpha channel as it was made, asking the X server once; asking again
  // at every tick would wait for the server while the start-up waits.
  if (QScreen* s = screen())
    Form.SeeThrough().Picture().ScreenDepth = testAttribute(Qt::WA_TranslucentBackground) ? 32 : s->depth();
  Form.StartUp().StartTimerTimer();
  if (Form.StartUp().StartTimerEnabled() && Form.StartUp().StartTicks() > 0) {
    // The ticks the start-up waits for only let the loop turn: at 10 ms each
    // they would hold the board's first picture back by 20 ms.
    PostStartTick();
    return;
  }
  if (Form.StartUp().QuitRequested()) {
    QApplication::quit();
    return;
  }
  if (Form.Ending().CloseAction() == 2 && Form.Closing()) RequestWindowClose(*this);
  if (!Form.StartUp().StartTimerEnabled() && !Form.Closing() && !isVisible()) {
    // The window first shows with the board's picture already made: shown
    // before, it would be painted with the backdrop and sent to the X server
    // once for nothing, while the board waits.
    Form.RepaintNow();
    StartSize = size();
    show();
  }
  update();
}

void TMainView::paintEvent(QPaintEvent*) {
  Form.Pointer().EnsureStylusModule();
  QPainter painter(this);
  const QPoint origin(Adaptor.BoardArea().left, Adaptor.BoardArea().top);
  if (Adaptor.ShowsSeeThrough() && Form.SeeThrough().Picture().LayeredBitmap) {
    // Over the desktop: the premultiplied picture replaces what the window
    // showed, and nothing around the board hides the desktop.
    // The picture's pixels replace the window's as they are; only the area
    // around it is cleared, so that each pixel is written once.
    const TImg& layered = *Form.SeeThrough().Picture().LayeredBitmap;
    const QImage picture(reinterpret_cast<const uchar*>(layered.Pixels), layered.Width, layered.Height,
                         static_cast<qsizetype>(layered.Width) * 4, QImage::Format_ARGB32_Premultiplied);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(origin, picture);
    const QRegion around = QRegion(rect()) - QRegion(QRect(origin, picture.size()));
    for (const QRect& r : around) painter.fillRect(r, Qt::transparent);
    return;
  }
  // The board as the engine last presented it, overlays included.
  const TImg* image = Form.PaintState() == 0 ? Form.Picture().ScreenImage() : nullptr;
  const QColor backdrop = QColor::fromRgba(Adaptor.BackdropColour());
  if (!image || !image->HasPixels()) {
    painter.fillRect(rect(), backdrop);
    return;
  }
  // The picture's pixels are the layout QImage::Format_ARGB32 expects.
  const QImage board(reinterpret_cast<const uchar*>(image->Pixels), image->Width, image->Height,
                     static_cast<qsizetype>(image->Width) * 4, QImage::Format_ARGB32);
  const QPoint corner = origin;
  // A window made see-through-capable starts transparent: the board stays
  // opaque whatever its pixels' alpha.
  if (testAttribute(Qt::WA_TranslucentBackground)) painter.fillRect(QRect(corner, board.size()), backdrop);
  painter.drawImage(corner, board);
  // Around the board (a window of another shape, or a picture not yet made
  // at the new size): the backdrop.
  const QRegion around = QRegion(rect()) - QRegion(QRect(corner, board.size()));
  for (const QRect& r : around) painter.fillRect(r, backdrop);
}

void TMainView::resizeEvent(QResizeEvent* event) {
  // The resize Qt delivers as the window first shows repeats the size the
  // start-up sized the board for: sizing again would paint it all twice.
  const bool repeated = !StartSize.isEmpty() && event->size() == StartSize;
  StartSize = QSize();
  if (!repeated) Form.FormResize();
  Form.WindowModes().OnWindowPosChanged();
  update();
}

void TMainView::moveEvent(QMoveEvent* event) {
  Form.WindowModes().OnWindowPosChanged();
  if (!Form.WindowModes().OnWindowMove()) QWidget::moveEvent(event);
}

void TMainView::closeEvent(QCloseEvent* event) {
  if (!Form.Ending().FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  if (Form.Ending().FormClose()) QApplication::quit();
}
