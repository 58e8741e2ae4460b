// The yardstick of the start-up benchmark: a Qt hello-world window, the
// least a Qt program does before its first pixels. Its greeting sits in the
// corner; the centre, where the watcher looks, is the window's white. An
// argument WIDTHxHEIGHT gives it another size than 1024 x 768 (the board's
// own window size, to tell what the size alone costs).
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette white = window.palette();
  white.setColor(QPalette::Window, Qt::white);
  window.setPalette(white);
  QLabel hello("Hello", &window);
  hello.move(10, 10);
  int width = 1024, height = 768;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) return 2;
  window.resize(width, height);
  window.show();
  return app.exec();
}
