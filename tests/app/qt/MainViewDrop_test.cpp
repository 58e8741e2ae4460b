// Drops on the main window reach the pending drop list and command 11.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QCoreApplication>

#include <optional>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/qt/MainView.h"
#include "app/CommandQueue.h"
#include "app/FileDrops.h"
#include "app/qt/MainWindowTest.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "platform/qt/QtDesktop.h"
#include "script/CommandCode.h"
#include "support/TempDir.h"

namespace {

class MainViewDrop : public MainWindowTest {
 protected:
  // Counts queued items with the code, without running them.
  static int Queued(const TMainForRunF& form, TCommandCode code) {
    int n = 0;
    for (const TEventData& item : form.Commands().Queued()) n += item.Code == code;
    return n;
  }
  // Sends enter and then drop straight to the widget, and fails the test if either is not
  // accepted.
  static void DropOn(QWidget& view, const QMimeData& data, QPoint at) {
    // As the desktop delivers a drag: it enters the window, then drops.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_TRUE(event.isAccepted());
  }
};

TEST_F(MainViewDrop, FilesLinksAndTextsWaitForTheDropCommand) {
  TQtDesktop desktop;
  TGlobalModules modules(home.File("tarmola-run"), "***** 300 200 Pic");
  TMainView view(*MainForRunF);
  TMainForRunF& form = Started(desktop, view);
  // Empties the queue so the drop counts start at zero.
  form.Commands().Clear();
  ASSERT_TRUE(view.acceptDrops());

  TImg picture(4, 4);
  picture.Fill(0xFF00FF00);
  const std::string file = home.File("photo.png");
  ASSERT_TRUE(SavePngFile(picture, file, true));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  DropOn(view, files, {40, 30});
  // A file drop puts its local path in the pending list and queues one DropAtPosition.
  EXPECT_EQ(form.Drops().PendingDropFiles(), std::vector<std::string>{file});
  EXPECT_EQ(Queued(form, TCommandCode::DropAtPosition), 1);

  QMimeData link;
  link.setData("text/x-moz-url", QString("http://example.com/a.png\nA picture").toUtf8());
  DropOn(view, link, {40, 30});
  // A moz URL's first line becomes a "*1" item, its second line the drop title.
  EXPECT_EQ(form.Drops().PendingDropFiles(), std::vector<std::string>{"*1http://example.com/a.png"});
  EXPECT_EQ(form.Drops().DropTitle(), "A picture");

  QMimeData text;
  text.setText("hello");
  DropOn(view, text, {40, 30});
  // Each drop replaces the pending list; plain text becomes "*2" followed by the text.
  EXPECT_EQ(form.Drops().PendingDropFiles(), std::vector<std::string>{"*2hello"});
  // No pass ran between the drops, so all three commands wait in the queue.
  EXPECT_EQ(Queued(form, TCommandCode::DropAtPosition), 3);
  // Clears the desktop's main form before the local view and desktop are destroyed.
  desktop.SetMainForm(nullptr);
}

}  // namespace
