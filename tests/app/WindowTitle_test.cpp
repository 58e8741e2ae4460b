#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "media/capture/RecordingTitle.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"

namespace {

// A board of `pages` pages shown in a main window.
class WindowTitle : public ::testing::Test {
 protected:
  void Board(int pages) {
    form.BoardRoot = std::make_unique<TObj>(nullptr, "b", 1, -1);
    while (form.BoardRoot->PageCount() < pages) form.BoardRoot->InsertPage(form.BoardRoot->PageCount(), "", -1);
  }
  TObj& Root() { return *form.BoardRoot; }

  TFileM fileM{64};
  TSimMainF sim;
  TMainForRunF form;
};

}  // namespace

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
  Root().PagePos = 1;
  for (const TCase& c : cases) {
    form.DocumentPath = c.document;
    form.UpdateCaption();
    EXPECT_EQ(form.ApplicationTitle, c.title) << c.document;
    EXPECT_EQ(form.Caption, c.caption) << c.document;
  }
}

TEST_F(WindowTitle, PagePositionBetweenPages) {
  Board(3);
  form.DocumentPath = "/t/b.jpeg";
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
    form.UpdateCaption();
    EXPECT_EQ(form.Caption, c.caption) << c.position << " " << c.target;
  }
}

TEST_F(WindowTitle, VolumeSpeedPauseAndZoom) {
  Board(1);
  form.DocumentPath = "/t/b.jpeg";
  form.Volume = 100;
  form.Speed = 100;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "b (0/1) ");

  form.Volume = 50;
  form.Speed = 200;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "b (0/1) 音量Ctrl↓[50%] 速度Ctrl←[200%] ");

  sim.RunPaused = true;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "b (0/1) 音量Ctrl↓[50%] [Pause] ");
  sim.RunPaused = false;

  TTmExeDM engine;
  engine.FrontImage = std::make_unique<TImg>(TRect{0, 0, 1000, 600});
  engine.ViewRect = {100, 100, 400, 280};
  form.Volume = 100;
  form.Speed = 100;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "b (0/1) 拡大[333%] ");

  // The list board shows none of them.
  form.ListBoardMode = true;
  form.Volume = form.Speed = -1;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "一覧 - b (0/1) ");
}

TEST_F(WindowTitle, LinkedEditingAndSelectedPart) {
  Board(2);
  form.DocumentPath = "/t/b.jpeg";
  form.EditLinkKey = "K12";
  form.UpdateCaption();
  EXPECT_EQ(form.ApplicationTitle, "K12 - タルモラ");
  EXPECT_EQ(form.Caption, "編集中(上書きで更新) K12 (0/2) ");

  form.EditLinkKey.clear();
  TObj* part = new TObj(&Root(), "P", 1, -1);
  while (part->PageCount() < 4) part->InsertPage(part->PageCount(), "", -1);
  part->CurPage = 3;
  part->PagePos = 3;
  sim.SelectedPart = part;
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "b (0/2) " + part->GetPathBelowRoot() + " (3/4) ");
  sim.SelectedPart = nullptr;
}

TEST_F(WindowTitle, NothingWithoutABoard) {
  form.Caption = "before";
  form.UpdateCaption();
  EXPECT_EQ(form.Caption, "before");
}

namespace {

TEST_F(WindowTitle, ARecordingOfTheScreenShowsItsStateUntilItEnds) {
  Board(2);
  form.DocumentPath = "/home/t/b.jpeg";
  form.UpdateCaption();
  const std::string title = form.ApplicationTitle, caption = form.Caption;
  {
    TRecordingTitleShown shown("[開始待ち(PrintScreen)]");
    form.UpdateCaption();
    EXPECT_EQ(form.ApplicationTitle, "[開始待ち(PrintScreen)]");
    shown.Set("[録画中]");
    form.UpdateCaption();
    EXPECT_EQ(form.ApplicationTitle, "[録画中]");
    EXPECT_EQ(form.Caption, "[録画中]");
  }
  form.UpdateCaption();
  EXPECT_EQ(form.ApplicationTitle, title);
  EXPECT_EQ(form.Caption, caption);
  EXPECT_EQ(title, "b - タルモラ");
}

}  // namespace
