/*
 * Checks the two texts form.Title() builds on UpdateCaption: the application title from the
 * document's name, and the window caption with page indicator, volume, speed, pause, zoom,
 * list-board prefix, linked editing and the selected part. A screen recording's text replaces both
 * while its TRecordingTitleShown lives. The fixture gives the form a fresh root board with the
 * asked number of pages; sim's RunPaused and SelectedPart feed the caption, and an attached engine
 * supplies the zoom.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MainForRun.h"
#include "app/LinkedEditing.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "media/capture/RecordingTitle.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

// A board of `pages` pages shown in a main window.
class WindowTitle : public ::testing::Test {
 protected:
  // Replaces any earlier root and then appends empty pages at the end until the count is reached.
  void Board(int pages) {
    form.SetBoardRoot(std::make_unique<TObj>(nullptr, "b", 1, -1));
    while (form.BoardRoot()->PageCount() < pages) form.BoardRoot()->InsertPage(form.BoardRoot()->PageCount(), "", -1);
  }
  TObj& Root() { return *form.BoardRoot(); }

  // Members are built in declaration order, so the form comes after fileM and sim and is destroyed
  // before them.
  TFileM fileM{64};
  TSimMainF sim;
  TMainForRunF form;
};

}  // namespace

// Traced: .jpeg is dropped from both texts in any case; .exe is dropped only from the title, and
// run.jpeg.exe loses just that last .exe; .bhn stays; an empty path gets placeholder names.
TEST_F(WindowTitle, NameAndPageIndicatorGoldens) {
  struct TCase {
    const char* document;
    const char* title;
    const char* caption;
  } cases[] = {
      {"/home/t/b.jpeg", "b - タルモラ", "b (1/3) "},
      {"/home/t/B.JPEG", "B - タルモラ", "B (1/3) "},
      {"/home/t/run.exe", "run - タルモラ", "run.exe (1/3) "},
      {"/home/t/run.jpeg.exe", "run.jpeg - タルモラ", "run.jpeg.exe (1/3) "},
      {"/home/t/board.bhn", "board.bhn - タルモラ", "board.bhn (1/3) "},
      {"", "新規作成 - タルモラ", "ﾌｧｲﾙ名なし (1/3) "},
  };
  Board(3);
  Root().CurPage = 1;
  // The indicator shows PagePos, here 1, over the page count, 3.
  Root().PagePos = 1;
  for (const TCase& c : cases) {
    form.SetDocumentPath(c.document);
    form.Title().UpdateCaption();
    EXPECT_EQ(form.Title().Application(), c.title) << c.document;
    EXPECT_EQ(form.Title().Window(), c.caption) << c.document;
  }
}

// Positions within 0.04 of a whole page are rounded (1.04 shows 1, 1.96 shows 2), and a target
// page follows after a colon; target -1 and target 3, one past the last index, are left out.
TEST_F(WindowTitle, PagePositionBetweenPages) {
  Board(3);
  form.SetDocumentPath("/t/b.jpeg");
  struct TCase {
    double position;
    int target;
    const char* caption;
  } cases[] = {
      {2.5, -1, "b (2.5/3) "}, {2.5, 2, "b (2.5:2/3) "}, {2.5, 3, "b (2.5/3) "},
      {1.04, 0, "b (1:0/3) "},  {1.96, -1, "b (2/3) "},
  };
  Root().CurPage = 2;
  for (const TCase& c : cases) {
    Root().PagePos = c.position;
    Root().TargetPage = c.target;
    form.Title().UpdateCaption();
    EXPECT_EQ(form.Title().Window(), c.caption) << c.position << " " << c.target;
  }
}

TEST_F(WindowTitle, VolumeSpeedPauseAndZoom) {
  Board(1);
  form.SetDocumentPath("/t/b.jpeg");
  form.SetVolume(100);
  form.SetSpeed(100);
  form.Title().UpdateCaption();
  // Volume and speed at 100 add nothing to the caption.
  EXPECT_EQ(form.Title().Window(), "b (0/1) ");

  form.SetVolume(50);
  form.SetSpeed(200);
  form.Title().UpdateCaption();
  EXPECT_EQ(form.Title().Window(), "b (0/1) 音量Ctrl↓[50%] 速度Ctrl←[200%] ");

  sim.RunPaused = true;
  form.Title().UpdateCaption();
  // While paused, [Pause] takes the place of the speed text, and the volume stays.
  EXPECT_EQ(form.Title().Window(), "b (0/1) 音量Ctrl↓[50%] [Pause] ");
  sim.RunPaused = false;

  TTmExeDM engine;
  form.AttachEngine(&engine);
  engine.FrontImage = std::make_unique<TImg>(TRect{0, 0, 1000, 600});
  engine.ViewRect = {100, 100, 400, 280};
  form.SetVolume(100);
  form.SetSpeed(100);
  form.Title().UpdateCaption();
  // Zoom is the front image's width over the view's: 1000 / 300 = 333 after truncation.
  EXPECT_EQ(form.Title().Window(), "b (0/1) 拡大[333%] ");

  // The list board shows none of them.
  form.SetListBoardMode(true);
  // -1 hides volume and speed; the list-board prefix also drops the zoom.
  form.SetVolume(-1);
  form.SetSpeed(-1);
  form.Title().UpdateCaption();
  EXPECT_EQ(form.Title().Window(), "一覧 - b (0/1) ");
  // Detached because engine is a local that dies at the end of the test.
  form.AttachEngine(nullptr);
}

TEST_F(WindowTitle, LinkedEditingAndSelectedPart) {
  Board(2);
  form.SetDocumentPath("/t/b.jpeg");
  // An /EditLink* argument puts the linked name K12 in place of the document name and adds an
  // editing note; the plain argument on the next read ends it.
  form.LinkedEditing().ReadArgument("tarmola /EditLink*K12");
  form.Title().UpdateCaption();
  EXPECT_EQ(form.Title().Application(), "K12 - タルモラ");
  EXPECT_EQ(form.Title().Window(), "編集中(上書きで更新) K12 (0/2) ");

  form.LinkedEditing().ReadArgument("tarmola");
  TObj* part = new TObj(&Root(), "P", 1, -1);
  while (part->PageCount() < 4) part->InsertPage(part->PageCount(), "", -1);
  part->CurPage = 3;
  part->PagePos = 3;
  sim.SelectedPart = part;
  form.Title().UpdateCaption();
  // The selected part's path below the root follows the board's indicator, with its own page
  // position and page count.
  EXPECT_EQ(form.Title().Window(), "b (0/2) " + part->GetPathBelowRoot() + " (3/4) ");
  // Cleared so sim holds no pointer to the part once the board goes away.
  sim.SelectedPart = nullptr;
}

TEST_F(WindowTitle, NothingWithoutABoard) {
  // Without a board root, UpdateCaption leaves the caption already shown unchanged.
  form.Title().ShowTitle("before");
  form.Title().UpdateCaption();
  EXPECT_EQ(form.Title().Window(), "before");
}

namespace {

TEST_F(WindowTitle, ARecordingOfTheScreenShowsItsStateUntilItEnds) {
  Board(2);
  form.SetDocumentPath("/home/t/b.jpeg");
  form.Title().UpdateCaption();
  const std::string title = form.Title().Application(), caption = form.Title().Window();
  {
    // While shown lives, both texts are its state; after its scope ends, UpdateCaption brings back
    // the earlier ones.
    TRecordingTitleShown shown("[開始待ち(PrintScreen)]");
    form.Title().UpdateCaption();
    EXPECT_EQ(form.Title().Application(), "[開始待ち(PrintScreen)]");
    shown.Set("[録画中]");
    form.Title().UpdateCaption();
    EXPECT_EQ(form.Title().Application(), "[録画中]");
    EXPECT_EQ(form.Title().Window(), "[録画中]");
  }
  form.Title().UpdateCaption();
  EXPECT_EQ(form.Title().Application(), title);
  EXPECT_EQ(form.Title().Window(), caption);
  EXPECT_EQ(title, "b - タルモラ");
}

}  // namespace
