#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

// Keeps every framed window of the program inside the available geometry of
// its screen (WindowFrame.h) when it shows, once more when the window manager
// has framed it (the frame may differ from the one expected), and whenever
// the program or the window manager's placement moves or resizes it. What
// the user does (dragging a window or its edge, a pointer button held) is
// left as it is. It installs itself with the application for its lifetime.
class TScreenKeeper : public QObject {
 public:
  TScreenKeeper();
  ~TScreenKeeper() override;
  TScreenKeeper(const TScreenKeeper&) = delete;
  TScreenKeeper& operator=(const TScreenKeeper&) = delete;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void Keep(QWidget& window);
  void Framed(QWindow& window);
  bool Unframed(const QWidget& window) const;

  // Shown windows the window manager has not framed yet.
  std::vector<QPointer<QWidget>> unframed_;
  bool keeping_ = false;
};
