#include <QApplication>
#include <QMainWindow>

#include "platform/qt/QtDesktop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("tarmola");
  TQtDesktop desktop;
  QMainWindow window;
  window.setWindowTitle("Tarmola");
  window.resize(1024, 768);
  desktop.SetMainForm(&window);
  window.show();
  return app.exec();
}
