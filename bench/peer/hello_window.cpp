// The yardstick of the start-up benchmark: a Qt hello-world window, the
// least a Qt program does before its first pixels.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("Hello");
  label.setAlignment(Qt::AlignCenter);
  label.setAutoFillBackground(true);
  QPalette white = label.palette();
  white.setColor(QPalette::Window, Qt::white);
  label.setPalette(white);
  label.resize(1024, 768);
  label.show();
  return app.exec();
}
