/*
 * Runs a text editor modally: the form shows its window, a nested event loop then waits until that
 * window hides or is destroyed, and the form is closed afterwards. The registration installs this
 * run through SetModalTextEditRunner.
 */
#include "ui/editors/qt/TextEditModalRunner.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include "ui/editors/TextEditF.h"
#include "ui/editors/TextEditModal.h"
#include "ui/editors/qt/TextEditView.h"

namespace {

// Ends the loop when the watched window hides (or goes).
class THideWatch : public QObject {
 public:
  explicit THideWatch(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The hide only ends the loop; the event still goes on to the window.
    if (event->type() == QEvent::Hide) loop_.quit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

void RunModal(TTextEditF& editor) {
  editor.Show();
  QPointer<TTextEditView> view = TextEditViewOf(editor);
  // With no window found, the editor is closed at once and no loop runs.
  if (!view) {
    editor.Close();
    return;
  }
  QEventLoop loop;
  THideWatch watch(loop);
  view->installEventFilter(&watch);
  // A destroyed window sends no Hide, so its destruction also ends the loop.
  QObject::connect(view.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
  // A window already hidden would never hide again, so the loop is then skipped.
  if (view->isVisible()) loop.exec();
  // The QPointer is null when the window went during the loop.
  if (view) view->removeEventFilter(&watch);
  editor.Close();
}

}  // namespace

void RegisterModalTextEditRunner() { SetModalTextEditRunner(&RunModal); }
