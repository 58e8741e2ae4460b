#pragma once

#include <QEvent>
#include <QSize>
#include <QWidget>

#include "app/qt/PacedTimer.h"
#include "app/qt/QtMainWindowView.h"

class TMainForRunF;

// The main window on the desktop: shows the board picture the engine presents, one board
// pixel per device pixel and hands the window's events to TMainForRunF, which
// reaches the window back through its TMainWindowView. The start timer runs
// the start-up; the check timer the upkeep of the run loop, while the upkeep
// has something to wait for or after an event, and not at all on an idle
// board.
class TMainView : public QWidget {
  Q_OBJECT

 public:
  explicit TMainView(TMainForRunF& form);
  ~TMainView() override;

  // One tick of the start timer (every 10 ms while the start-up runs or a
  // close waits). While the start-up waits for its third tick, the next tick
  // is posted: it comes as soon as what is queued before it has run.
  void StartTick();
  // One tick of the check timer (every 200 ms while it runs).
  void CheckTick();
  // A slice of the memory warming, between events, and the next one posted
  // while some remains.
  void WarmTick();
  void PostWarmTick();
  void PostStartTick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  // Input (MainViewInput.cpp): turned into the main window's handler calls,
  // after which what they changed is shown at once.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void tabletEvent(QTabletEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Drops (MainViewDrop.cpp).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  static bool IsInput(QEvent::Type type);
  // The event to its handler.
  bool Deliver(QEvent* event);
  // A position in the window as the board's pixels (the board's area may be
  // inset in a window of another shape).
  QPointF OnBoard(const QPointF& position) const;
  // Whether clicks may activate the window, asked before a click can come.
  void FollowClickActivation();

  TMainForRunF& Form;
  TQtMainWindowView Adaptor;
  TPacedTimer StartTimer;
  TPacedTimer CheckTimer;
  // A slice of the memory warming is posted: the loop had nothing else to
  // do while memory a stroke will write was still to be brought in.
  bool WarmPosted = false;
  // The next start tick is posted.
  bool StartTickPosted = false;
  // Fractions of a wheel notch not yet turned into notches.
  int WheelRest = 0;
  // The client size the start-up sized the board for as the window first
  // showed; empty once the first resize came.
  QSize StartSize;
};
