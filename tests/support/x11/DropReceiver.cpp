// A program that takes one drop, as any other desktop program would: it
// shows a window titled by its first argument and, when something is
// dropped on it, writes the local files of the drop's file list (one a line)
// to the file named by its second argument, then ends.
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

class TReceiver : public QWidget {
 public:
  explicit TReceiver(QString out) : Out(std::move(out)) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    QByteArray lines;
    for (const QUrl& url : event->mimeData()->urls()) lines += url.toLocalFile().toUtf8() + "\n";
    event->acceptProposedAction();
    QFile file(Out + ".part");
    if (file.open(QIODevice::WriteOnly)) {
      file.write(lines);
      file.close();
      // Whole or not at all for the test that waits for it.
      QFile::rename(Out + ".part", Out);
    }
    QApplication::quit();
  }

 private:
  QString Out;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  TReceiver window(QString::fromLocal8Bit(argv[2]));
  window.setWindowTitle(QString::fromLocal8Bit(argv[1]));
  window.setGeometry(500, 100, 300, 300);
  window.show();
  return app.exec();
}
