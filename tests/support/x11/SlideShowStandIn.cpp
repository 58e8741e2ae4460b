// A slide-show program as the board starts one: "PROGRAM --show FILE" shows
// a full-screen window titled as a slide show of the file and counts the
// pages it is turned on (Page Down and wheel notches down), writing the
// count to FILE.count after each.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace {

class TShow : public QWidget {
 public:
  explicit TShow(QString out) : Out(std::move(out)) { setFocusPolicy(Qt::StrongFocus); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_PageDown) Turned();
  }
  void wheelEvent(QWheelEvent* event) override {
    if (event->angleDelta().y() < 0) Turned();
  }

 private:
  void Turned() {
    ++Pages;
    QFile file(Out + ".part");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QByteArray::number(Pages));
    file.close();
    // Whole or not at all for the test that reads it.
    QFile::remove(Out);
    QFile::rename(Out + ".part", Out);
  }

  QString Out;
  int Pages = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() < 3 || args[1] != "--show") return 2;
  TShow show(args[2] + ".count");
  show.setWindowTitle(args[2] + " - Impress");
  show.showFullScreen();
  show.activateWindow();
  return QApplication::exec();
}
