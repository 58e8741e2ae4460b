// A presentation under the transparent board: which files open as one, how
// it is opened, which window is taken for the show, paging it with the
// board, and ending it.

#include <string>
#include <vector>

#include "AppFixture.h"
#include "net/Net.h"
#include "app/FakeSlideShowDesktop.h"
#include "support/FakeCaptureWindows.h"
#include "app/PageBackdrop.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowModes.h"

namespace {

// Screen 0 of the made-up desktop: 1920 x 1080, work area 1920 x 1040.
constexpr TDesktopRect kMonitor{0, 0, 1920, 1080};

class SlideShow : public AppTest {
 protected:
  SlideShow() { SetSlideShowDesktop(&shows); }
  ~SlideShow() override { SetSlideShowDesktop(nullptr); }

  // A presentation page in full screen with the show open.
  TObj* PresentationPage() {
    TObj* board = Board(800, 600);
    board->InsertPage(1, "", -1);
    main.WindowModes().SetWindowMode(2);
    main.FormResize();
    main.SlideShow().SetPendingPresentation(folder.File("lesson.pptx"));
    main.Backdrop().SetPageBackdrop(2, false);
    main.SeeThrough().SyncTransparentBoard();
    return board;
  }

  TFakeSlideShowDesktop shows;
  TFakeCaptureWindows desktopWindows{kMonitor};
};

TEST_F(SlideShow, ExactlyTheNinePresentationKindsOpenAsAShowAndNoneOnASharingClient) {
  struct Case {
    const char* path;
    bool shown;
  };
  for (const Case c : {Case{"a.ppt", true}, {"a.pptx", true}, {"a.pptm", true}, {"a.pot", true}, {"a.potx", true},
                       {"a.potm", true}, {"a.pps", true}, {"a.ppsx", true}, {"a.ppsm", true}, {"A.PPTX", true},
                       {"a.odp", false}, {"a.pdf", false}, {"a.pptx.txt", false}, {"pptx", false}, {"a.ppx", false}})
    EXPECT_EQ(main.SlideShow().OpensAsPresentation(c.path), c.shown) << c.path;
  TNetF net;
  NetF = &net;
  net.State = TShareState::Joined;
  EXPECT_FALSE(main.SlideShow().OpensAsPresentation("a.pptx"));
  NetF = nullptr;
}

TEST_F(SlideShow, OurOwnShowFirstThenTheDesktopsProgramElseAMessageNamingTheFile) {
  struct Case {
    bool canStart, canOpen;
    int mode;
  };
  for (const Case c : {Case{true, true, 2}, {false, true, 1}, {false, false, 0}}) {
    shows.canStart = c.canStart;
    shows.canOpen = c.canOpen;
    const std::size_t boxes = desktop.boxes().size();
    main.SlideShow().OpenPowerPoint("/tmp/lesson.ppt");
    EXPECT_EQ(main.SlideShow().Mode(), c.mode) << c.canStart << c.canOpen;
    if (c.mode == 0) {
      ASSERT_EQ(desktop.boxes().size(), boxes + 1);
      EXPECT_EQ(desktop.boxes().back().text.rfind("/tmp/lesson.ppt ﾌｧｲﾙの読み込みに失敗しました。", 0), 0u);
    } else {
      EXPECT_EQ(desktop.boxes().size(), boxes);
    }
    main.SlideShow().EndPowerPoint();
  }
  // "*" and other files open nothing.
  shows.calls.clear();
  main.SlideShow().OpenPowerPoint("*");
  main.SlideShow().OpenPowerPoint("/tmp/lesson.pdf");
  EXPECT_TRUE(shows.calls.empty());
  EXPECT_EQ(main.SlideShow().Mode(), 0);
}

TEST_F(SlideShow, TheShowsWindowIsTheLargestTitledOneAFramelessFullScreenWindowCountingTwice) {
  const std::int64_t work = 1920 * 1040;
  const TCaptureWindow show{1, "lesson - LibreOffice Impress", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  const TCaptureWindow editor{2, "Text editor", {0, 0, 1900, 1000}, {0, 20, 1900, 1000}};
  const TCaptureWindow small{3, "PowerPoint tip", {0, 0, 200, 200}, {0, 0, 200, 200}};
  const TCaptureWindow manager{4, "Program Manager", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  const TCaptureWindow framedShow{5, "Slide Show - PowerPoint", {0, 0, 1000, 800}, {5, 25, 995, 795}};
  struct Case {
    std::vector<TCaptureWindow> windows;
    bool requireTitle, desktopShow;
    std::uint64_t found;
  };
  const Case cases[] = {
      {{editor, show}, true, false, 1},
      {{editor, small}, true, false, 0},           // too small, and the other untitled
      {{manager, editor}, false, false, 2},        // the desktop itself never counts
      {{editor, framedShow}, false, true, 5},      // the title adds the work area
      {{editor, framedShow}, false, false, 2},     // by area alone
      {{small}, false, true, 0},                   // a fortieth of the work area at least
      {{small}, false, false, 3},
      {{framedShow, framedShow}, true, false, 5},  // the first of equal scores
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(PickSlideShowWindow(cases[i].windows, kMonitor, work, cases[i].requireTitle, cases[i].desktopShow),
              cases[i].found)
        << i;
}

TEST_F(SlideShow, APresentationPageOpensTheShowUnderTheSeeThroughBoard) {
  desktopWindows.windows = {{7, "lesson - LibreOffice Impress", kMonitor, kMonitor}};
  shows.left = 0;
  TObj* board = PresentationPage();
  EXPECT_EQ(main.SlideShow().Mode(), 2);
  EXPECT_TRUE(main.SlideShow().PendingPresentation().empty());
  EXPECT_EQ(board->GetPageBackground(board->CurPage), 2);
  EXPECT_TRUE(main.SeeThrough().TransparentBoard());
  EXPECT_TRUE(main.SeeThrough().Picture().On());
  EXPECT_TRUE(main.SlideShow().CurrentPageShowsBackdrop());
  EXPECT_EQ(main.SlideShow().Window(), 7u);
  // A framed window parks the show off screen; full screen brings it back.
  main.WindowModes().SetWindowMode(0);
  EXPECT_EQ(shows.left, -15000);
  main.WindowModes().SetWindowMode(2);
  EXPECT_EQ(shows.left, 0);
}

TEST_F(SlideShow, TurningTheBoardPagesTheShowUnlessAFrozenPictureHoldsIt) {
  desktopWindows.windows = {{7, "lesson - LibreOffice Impress", kMonitor, kMonitor}};
  TObj* board = PresentationPage();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  shows.calls.clear();
  main.SlideShow().AdvanceBackdrop();
  EXPECT_EQ(shows.calls, (std::vector<std::string>{"activate 7", "wheel 7"}));

  TObj* picture = new TObj(board, "$TrImage", kKindImage, board->CurPage);
  picture->MouseFlags = 7;
  shows.calls.clear();
  main.SlideShow().AdvanceBackdrop();
  EXPECT_TRUE(shows.calls.empty());
}

TEST_F(SlideShow, EndingOurShowPagesItOnceThenClosesItAndItsProgram) {
  desktopWindows.windows = {{7, "lesson - LibreOffice Impress", kMonitor, kMonitor}};
  PresentationPage();
  shows.calls.clear();
  main.SlideShow().EndPowerPoint();
  EXPECT_EQ(shows.calls, (std::vector<std::string>{"activate 7", "pagedown", "close 7", "end"}));
  EXPECT_EQ(main.SlideShow().Mode(), 0);
  // Opening another ends the one open first.
  main.SlideShow().OpenPowerPoint("/tmp/one.pptx");
  // The show's window is found as it comes back on screen.
  main.SlideShow().ShowSlideShowWindow(true);
  ASSERT_EQ(main.SlideShow().Window(), 7u);
  shows.calls.clear();
  main.SlideShow().OpenPowerPoint("/tmp/two.pptx");
  ASSERT_GE(shows.calls.size(), 2u);
  EXPECT_EQ(shows.calls.front(), "activate 7");
  EXPECT_EQ(shows.calls.back(), "start /tmp/two.pptx");
}

}  // namespace
