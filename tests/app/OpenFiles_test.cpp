/*
 * Tests of adding files through the file dialog, which the fixture answers with
 * `desktop.AnswerFiles` before each `OpenFilesToAdd` call. Files that exist become the pending
 * drop, in the order the dialog gave them, and one `DropAtPosition` command is queued. A
 * presentation among the files goes to the last page as its backdrop and nothing is dropped. On
 * the list board the first file becomes the document and the run is asked to stop.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AppFixture.h"
#include "app/CommandQueue.h"
#include "app/FileDrops.h"
#include "app/SlideShowOverlay.h"

namespace {

class OpenFiles : public AppTest {
 protected:
  OpenFiles() { Board(320, 240); }
  // Counts queued commands with this code; each match adds one through the bool-to-int conversion.
  int Queued(TCommandCode code) {
    int n = 0;
    for (const TEventData& item : main.Commands().Queued()) n += item.Code == code;
    return n;
  }
};

TEST_F(OpenFiles, OnlyFilesThatStillExistGoToTheDropInTheirOrder) {
  // Only these two files get created on disk; `gone.png` is never written, so it must be filtered
  // out.
  for (const char* name : {"a.png", "c.jpeg"}) std::ofstream(folder.File(name)) << "x";
  desktop.AnswerFiles({folder.File("c.jpeg"), folder.File("gone.png"), folder.File("a.png")});
  main.Drops().OpenFilesToAdd();
  // The order follows the dialog's answer (c before a), not the names.
  EXPECT_EQ(main.Drops().PendingDropFiles(), (std::vector<std::string>{folder.File("c.jpeg"), folder.File("a.png")}));
  EXPECT_EQ(Queued(TCommandCode::DropAtPosition), 1);
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_TRUE(desktop.fileDialogs()[0].multiple);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "開く - ﾌｧｲﾙを開いて追加します");

  // The next dialog opens where the first file was chosen; nothing left:
  // nothing posted.
  desktop.AnswerFiles({folder.File("gone.png")});
  main.Drops().OpenFilesToAdd();
  // The second dialog starts in the folder the first answer came from.
  EXPECT_EQ(desktop.fileDialogs()[1].folder, folder.Path);
  // The count is still one: with no existing file left, the second call queued nothing.
  EXPECT_EQ(Queued(TCommandCode::DropAtPosition), 1);
}

TEST_F(OpenFiles, APresentationGoesToTheLastPageAsItsBackground) {
  // With two more pages the last page is index 2, which `CurPage` must reach.
  main.BoardRoot()->InsertPage(1, "", -1);
  main.BoardRoot()->InsertPage(2, "", -1);
  std::ofstream(folder.File("talk.pptx")) << "x";
  std::ofstream(folder.File("a.png")) << "x";
  desktop.AnswerFiles({folder.File("talk.pptx"), folder.File("a.png")});
  main.Drops().OpenFilesToAdd();
  EXPECT_EQ(main.BoardRoot()->CurPage, 2);
  EXPECT_EQ(main.SlideShow().PendingPresentation(), folder.File("talk.pptx"));
  EXPECT_EQ(Queued(TCommandCode::SetPageBackdrop), 1);
  // The presentation wins: `a.png` is neither queued nor left pending.
  EXPECT_EQ(Queued(TCommandCode::DropAtPosition), 0);
  EXPECT_TRUE(main.Drops().PendingDropFiles().empty());
}

TEST_F(OpenFiles, OnTheListBoardTheFirstFileOpensAsTheNextBoard) {
  main.SetListBoardMode(true);
  std::ofstream(folder.File("b.jpeg")) << "x";
  desktop.AnswerFiles({folder.File("b.jpeg")});
  main.Drops().OpenFilesToAdd();
  EXPECT_EQ(main.DocumentPath(), folder.File("b.jpeg"));
  EXPECT_TRUE(sim.StopRequested);
  EXPECT_EQ(Queued(TCommandCode::DropAtPosition), 0);
}

}  // namespace
