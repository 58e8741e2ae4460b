// A part dragged out of the real window with the desktop's drag, against an
// X server the test program starts: another program receives the JPEG board
// file, Escape cancels, a release over the own window comes back through
// the queue, and a drag brought back over the selected part and on is taken
// back by the board.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/StampedName.h"
#include "app/qt/MainView.h"
#include "app/qt/PartDrag.h"
#include "app/CommandQueue.h"
#include "app/PartExchange.h"
#include "app/PointerRouting.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "platform/qt/QtDesktop.h"
#include "script/RunSelection.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// Takes the program's own drags, as the main window does.
class TDropSpot : public QWidget {
 public:
  explicit TDropSpot(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override { event->acceptProposedAction(); }
};

class PartDrag : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped()) return;
    modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "***** 300 200 Pic");
    view = std::make_unique<TMainView>(*MainForRunF);
    desktop.SetMainForm(view.get());
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (int tick = 0; tick < 3; ++tick) view->StartTick();
    ASSERT_NE(MainForRunF->BoardRoot(), nullptr);
    // The start placed the window for its board; the test puts it where its
    // pointer moves go.
    view->setGeometry(0, 0, 300, 300);
    ASSERT_TRUE(WaitUntil([&] {
      QApplication::processEvents();
      return view->mapToGlobal(QPoint(0, 0)) == QPoint(0, 0) && view->width() == 300;
    })) << view->mapToGlobal(QPoint(0, 0)).x() << "," << view->mapToGlobal(QPoint(0, 0)).y();
    MainForRunF->SetDataFolder(home.Path);
    drag = std::make_unique<TQtPartDrag>(*view);
    MainForRunF->Exchange().SetPartDrag(drag.get());
    part = new TObj(MainForRunF->BoardRoot(), "Cat", kKindImage, -1);
    part->Width = 40;
    part->Height = 30;
    part->Source = "x = x + 1";
  }
  void TearDown() override {
    if (MainForRunF) MainForRunF->Exchange().SetPartDrag(nullptr);
    desktop.SetMainForm(nullptr);
    drag.reset();
    view.reset();
    modules.reset();
  }

  // Drags the part from the window's middle: the pointer goes down there,
  // and once the drag runs, each later pass of its loop takes the next
  // step (a move, a key, the release).
  void DragWithSteps(std::vector<std::string> steps) {
    Xdotool("mousemove 150 150 mousedown 1");
    // The drag starts from a press the application has seen.
    ASSERT_TRUE(WaitUntil([] {
      QApplication::processEvents();
      return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
    }));
    std::size_t next = 0;
    int idle = 0;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, [&] {
      if (next < steps.size()) {
        Xdotool(steps[next++]);
      } else if (++idle == 300) {
        // A drag that never ended fails the test rather than holding it.
        ADD_FAILURE() << "the drag did not end";
        Xdotool("key Escape mouseup 1");
      }
    });
    stepper.start(30);
    MainForRunF->Exchange().SetDragSource(true);
    EXPECT_TRUE(MainForRunF->Exchange().DragPartOut(part));
    stepper.stop();
    Xdotool("mouseup 1");
  }
  // Eight moves from the window's middle to (x, y).
  static std::vector<std::string> MovesTo(int x, int y) {
    std::vector<std::string> moves;
    for (int i = 1; i <= 8; ++i)
      moves.push_back("mousemove " + std::to_string(150 + (x - 150) * i / 8) + " " +
                      std::to_string(150 + (y - 150) * i / 8));
    return moves;
  }
  std::vector<fs::path> MailFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home.Path + "/メール送信用", ec)) files.push_back(entry.path());
    return files;
  }

  TQtDesktop desktop;
  std::unique_ptr<TGlobalModules> modules;
  std::unique_ptr<TMainView> view;
  std::unique_ptr<TQtPartDrag> drag;
  TObj* part = nullptr;
};

TEST_F(PartDrag, AnotherProgramReceivesTheJpegBoardThatReopens) {
  const std::string out = home.File("received.txt");
  QProcess receiver;
  receiver.start(DROP_RECEIVER_PROGRAM, {"drop receiver", QString::fromStdString(out)});
  ASSERT_TRUE(receiver.waitForStarted());
  ASSERT_TRUE(WaitUntil([] { return std::system("xdotool search --onlyvisible --name 'drop receiver' >/dev/null") == 0; }));
  std::vector<std::string> steps = MovesTo(650, 250);
  // More moves inside the receiver while it answers the drag.
  for (int i = 0; i < 30; ++i) steps.push_back("mousemove " + std::to_string(620 + i) + " 250");
  steps.push_back("mouseup 1");
  DragWithSteps(steps);
  // The receiver reads the file list from this program while it takes the
  // drop: the loop runs meanwhile.
  ASSERT_TRUE(WaitUntil([&] {
    QApplication::processEvents();
    return fs::exists(out);
  }));
  std::string path;
  std::getline(std::ifstream(out), path);
  EXPECT_TRUE(IsStampedJpegName(fs::path(path).filename().string(), "Cat")) << path;
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(home.Path + "/メール送信用"));
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(path);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Source, "x = x + 1");
  EXPECT_TRUE(MainForRunF->Commands().Queued().empty());
  receiver.waitForFinished(10000);
}

TEST_F(PartDrag, EscapeCancelsTheDrag) {
  std::vector<std::string> steps = MovesTo(250, 250);
  steps.push_back("key Escape");
  DragWithSteps(steps);
  EXPECT_TRUE(MailFiles().empty());
  EXPECT_TRUE(MainForRunF->Commands().Queued().empty());
  EXPECT_FALSE(MainForRunF->Exchange().DragSource());
}

TEST_F(PartDrag, AReleaseOverTheOwnWindowEndsThroughCommand13) {
  TDropSpot spot(view.get());
  spot.setGeometry(0, 0, 300, 300);
  spot.show();
  std::vector<std::string> steps = MovesTo(100, 80);
  steps.push_back("mouseup 1");
  DragWithSteps(steps);
  ASSERT_EQ(MainForRunF->Commands().Queued().size(), 1u);
  EXPECT_EQ(MainForRunF->Commands().Queued().front().Code, TCommandCode::EndDragOut);
  EXPECT_TRUE(MailFiles().empty());
}

TEST_F(PartDrag, ADragBackOverTheSelectedPartAndOnIsTakenBackByTheBoard) {
  TmExeDM->CurrentTool = ToolButtonCode::Arrow;
  SelectPart(part);
  MainForRunF->ProcessPending();
  // Out of the window, back over the part in its middle, and on to a corner
  // of the board.
  std::vector<std::string> steps = MovesTo(350, 150);
  for (const char* move : {"mousemove 250 150", "mousemove 150 150", "mousemove 152 150", "mousemove 100 100",
                           "mousemove 60 60", "mousemove 50 50"})
    steps.push_back(move);
  DragWithSteps(steps);
  EXPECT_FALSE(MainForRunF->Exchange().DragSource());
  EXPECT_TRUE(MainForRunF->Commands().Queued().empty());
  EXPECT_TRUE(MailFiles().empty());
  // The board kept the pointer: the release reaches it and ends its drag.
  EXPECT_TRUE(WaitUntil([] {
    QApplication::processEvents();
    return MainForRunF->Pointer().ButtonsDown() == 0;
  }));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

}  // namespace
