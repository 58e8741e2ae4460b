#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("tarmola");
  QMainWindow window;
  window.setWindowTitle("Tarmola");
  window.resize(1024, 768);
  window.show();
  return app.exec();
}
