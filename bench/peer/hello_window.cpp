// The yardstick of the start-up benchmark: a Qt hello-world window, the
// least a Qt program does before its first pixels. Its greeting sits in the
// corner; the centre, where the watcher looks, is the window's white.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette white = window.palette();
  white.setColor(QPalette::Window, Qt::white);
  window.setPalette(white);
  QLabel hello("Hello", &window);
  hello.move(10, 10);
  window.resize(1024, 768);
  window.show();
  return app.exec();
}
