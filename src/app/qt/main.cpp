#include <QApplication>
#include <QMainWindow>

#include "app/qt/RunLoopTimer.h"
#include "platform/qt/QtDesktop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("tarmola");
  TQtDesktop desktop;
  TRunLoopTimer runLoop;
  QMainWindow window;
  window.setWindowTitle("Tarmola");
  window.resize(1024, 768);
  desktop.SetMainForm(&window);
  window.show();
  return app.exec();
}
