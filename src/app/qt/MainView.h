#pragma once

#include <QTimer>
#include <QWidget>

class TMainForRunF;

// The main window on the desktop: shows the engine's board image one board
// pixel per device pixel and hands the window's events to TMainForRunF. Its
// start timer runs the start-up; afterwards it takes the caption and the
// window rectangle the start-up chose.
class TMainView : public QWidget {
  Q_OBJECT

 public:
  explicit TMainView(TMainForRunF& form);

  // One tick of the start timer (the QTimer calls it every 10 ms).
  void StartTick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Places the window where the start-up put it and shows its caption.
  void AdoptStart();

  TMainForRunF& Form;
  QTimer StartTimer;
};
