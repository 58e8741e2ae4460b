// Page turns as the teacher makes them: the page buttons of the tool bar, the
// queue and the run loop, up to what the window shows and its title.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/AutoPageShow.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "app/ShareViewHost.h"
#include "app/PointerRouting.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"
#include "app/WatchedPageList.h"
#include "app/WindowTitle.h"
#include "app/BoardRepaint.h"
#include "net/Net.h"
#include "platform/VirtualKeys.h"
#include "support/FakeClock.h"
#include "ui/panels/PageSelect.h"

namespace {

class PageTurn : public AppTest {
 protected:
  // A board the shape of the window's client area (784 x 561), with the
  // standard tool bar and a running board.
  PageTurn() {
    board = Board(784, 561);
    main.SetEditorMode(true);
    main.SetPlayOnly(false);
    main.SetDocumentPath("/t/lesson.jpeg");
    main.FormResize();
    sim.RunStarted = false;
    sim.StartRun(board);
    main.ProcessPending();
  }
  ~PageTurn() override { EndRun(); }

  TRect Button(ToolButtonCode code) const {
    const int slot = dm.FindButtonSlot(code);
    EXPECT_GE(slot, 0);
    return slot < 0 ? TRect{} : dm.ToolBar().ButtonRects[static_cast<std::size_t>(slot)];
  }
  // A click of the window's left button.
  void Click(int x, int y) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    clock.Advance(80);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y);
    clock.Advance(20);
  }
  void ClickButton(ToolButtonCode code) {
    const TRect r = Button(code);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void Stroke(int x0, int y, int x1) {
    main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x0, y);
    for (int x = x0; x <= x1; x += 4) {
      clock.Advance(5);
      main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
    }
    clock.Advance(100);
    main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x1, y);
  }
  // What the window shows at a client pixel, after the idle passes.
  std::uint32_t Shown(int x, int y) {
    for (int pass = 0; pass < 3; ++pass) main.ProcessPending();
    if (!main.Picture().ScreenImage()) return 0;
    return main.Picture().ScreenImage()->Pixels[static_cast<std::size_t>(y) * main.Picture().ScreenImage()->Width + x];
  }
  static bool IsInk(std::uint32_t pixel) { return (pixel & 0xFF) < 0x80; }
  // The faces of the page-number button.
  std::vector<std::uint32_t> PageNumberFace() const {
    const TImg* face = dm.ToolBar().ButtonFaces[2 * static_cast<std::size_t>(dm.FindButtonSlot(ToolButtonCode::PageNumber))].get();
    return std::vector<std::uint32_t>(face->Pixels, face->Pixels + face->Width * face->Height);
  }
  std::string TitleAfterATick() {
    clock.Advance(10);
    sim.SimMainLoopTimerTimer();
    return main.Title().Window();
  }

  TFakeClock clock;
  TObj* board = nullptr;
};

TEST_F(PageTurn, NextPageAddsAPageThatShowsAndPageBackShowsTheFirstPagesInkAndNumber) {
  dm.SelectTool(ToolButtonCode::Pen0);
  Stroke(100, 200, 300);
  ASSERT_TRUE(IsInk(Shown(200, 200)));
  const std::vector<std::uint32_t> firstNumber = PageNumberFace();
  EXPECT_EQ(TitleAfterATick(), "lesson (0/1) ");

  // On the last page the next-page button adds a page and goes there.
  ClickButton(ToolButtonCode::PageDown);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  main.ProcessPending();
  ASSERT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_FALSE(IsInk(Shown(200, 200)));
  EXPECT_NE(PageNumberFace(), firstNumber);
  EXPECT_EQ(TitleAfterATick(), "lesson (1/2) ");

  // Ink on the second page, then back: the first page's ink and number.
  Stroke(100, 300, 300);
  ASSERT_TRUE(IsInk(Shown(200, 300)));
  ClickButton(ToolButtonCode::PageUp);
  EXPECT_EQ(board->CurPage, 0);
  EXPECT_TRUE(IsInk(Shown(200, 200)));
  EXPECT_FALSE(IsInk(Shown(200, 300)));
  EXPECT_EQ(PageNumberFace(), firstNumber);
  EXPECT_EQ(TitleAfterATick(), "lesson (0/2) ");

  // Forward again: no page is added, the second page's ink is back.
  ClickButton(ToolButtonCode::PageDown);
  main.ProcessPending();
  EXPECT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_TRUE(IsInk(Shown(200, 300)));
  EXPECT_FALSE(IsInk(Shown(200, 200)));
}

// Where a figure stands and how it is drawn: its placement, its box and the
// pixels the window shows around it.
struct TFigureLook {
  double X, Y, ScaleX, ScaleY, Angle;
  std::int32_t Width, Height;
  std::vector<std::uint32_t> Pixels;
};

void ExpectSameLook(const TFigureLook& now, const TFigureLook& drawn) {
  EXPECT_EQ(now.X, drawn.X);
  EXPECT_EQ(now.Y, drawn.Y);
  EXPECT_EQ(now.ScaleX, drawn.ScaleX);
  EXPECT_EQ(now.ScaleY, drawn.ScaleY);
  EXPECT_EQ(now.Angle, drawn.Angle);
  EXPECT_EQ(now.Width, drawn.Width);
  EXPECT_EQ(now.Height, drawn.Height);
  ASSERT_EQ(now.Pixels.size(), drawn.Pixels.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < now.Pixels.size(); ++i) differing += now.Pixels[i] != drawn.Pixels[i];
  EXPECT_EQ(differing, 0u);
}

TEST_F(PageTurn, EveryFigureKeepsItsShapeAndPlaceThroughPageTurnsAndASave) {
  struct TCase {
    const char* Name;
    int SizeIndex;
    // Presses (click: one point) or one drag through the points.
    std::vector<std::pair<int, int>> Points;
    bool Clicks;
  };
  const TCase cases[] = {
      {"line", 1, {{200, 250}, {300, 270}, {500, 330}}, false},
      {"rectangle", 2, {{200, 250}, {300, 270}, {500, 330}}, false},
      {"wide ellipse", 4, {{200, 250}, {300, 270}, {500, 330}}, false},
      {"tall ellipse", 4, {{300, 150}, {320, 250}, {360, 420}}, false},
      {"polygon", 6, {{200, 250}, {400, 260}, {300, 400}, {300, 400}}, true},
  };
  const std::size_t slot = PenSlotIndex(ToolButtonCode::Pen0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh one-page board for each figure.
    sim.StopRun(true, true);
    board = Board(784, 561);
    main.FormResize();
    sim.StartRun(board);
    main.ProcessPending();
    dm.PenKind[slot] = KindNumber(TPenKind::FigurePen);
    dm.PenSize[slot] = c.SizeIndex;
    dm.PenColor[slot] = 0xC00000;
    dm.PenOptions[slot] = 0;
    dm.SelectTool(ToolButtonCode::Pen0);
    if (c.Clicks) {
      for (const auto& [x, y] : c.Points) {
        clock.Advance(1000);
        Click(x, y);
      }
    } else {
      main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, c.Points.front().first, c.Points.front().second);
      for (const auto& [x, y] : c.Points) {
        clock.Advance(20);
        main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y);
      }
      clock.Advance(100);
      main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, c.Points.back().first, c.Points.back().second);
    }
    main.ProcessPending();
    ASSERT_FALSE(dm.Figure.InProgress());
    ASSERT_EQ(board->Children.size(), 1u);
    // Neither the selection frame nor the quick buttons after a figure.
    sim.SelectPart(nullptr);
    dm.HideQuickButtons();
    const auto look = [&] {
      TObj* figure = board->Children.size() == 1 ? board->Children.front() : nullptr;
      if (!figure) return TFigureLook{};
      TFigureLook l{figure->X, figure->Y, figure->ScaleX, figure->ScaleY, figure->Angle, figure->Width, figure->Height, {}};
      for (int y = 120; y < 460; ++y)
        for (int x = 150; x < 560; ++x) l.Pixels.push_back(Shown(x, y));
      return l;
    };
    const TFigureLook drawn = look();
    ASSERT_NE(std::count_if(drawn.Pixels.begin(), drawn.Pixels.end(), IsInk), 0);
    if (c.SizeIndex == 4) {
      EXPECT_NE(drawn.ScaleX, drawn.ScaleY);
    }

    // A new page, and back.
    ClickButton(ToolButtonCode::PageDown);
    main.ProcessPending();
    ASSERT_EQ(board->CurPage, 1);
    ClickButton(ToolButtonCode::PageUp);
    ASSERT_EQ(board->CurPage, 0);
    ExpectSameLook(look(), drawn);

    // Saved and opened again.
    main.SetDocumentPath(folder.File(std::string(c.Name) + ".jpeg"));
    ASSERT_FALSE(main.Saving().SaveOverwrite().empty());
    std::unique_ptr<TObj> reopened = TObj::OpenBoard(main.DocumentPath());
    ASSERT_NE(reopened, nullptr);
    sim.StopRun(true, true);
    dm.AttachBoard(reopened.get());
    main.SetShownBoard(reopened.get());
    main.SetBoardRoot(std::move(reopened));
    board = main.BoardRoot();
    main.FormResize();
    sim.StartRun(board);
    main.ProcessPending();
    ASSERT_EQ(board->CurPage, 0);
    ExpectSameLook(look(), drawn);
  }
}

TEST_F(PageTurn, ASwipeForwardFromTheLastPageAddsAPage) {
  dm.SelectTool(ToolButtonCode::Arrow);
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, 600, 280);
  for (int step = 1; step <= 13; ++step) {
    clock.Advance(10);
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, 600 - 30 * step, 280);
  }
  clock.Advance(10);
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, 210, 280);
  main.ProcessPending();
  EXPECT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
}

TEST_F(PageTurn, ThePeriodicCheckFollowsAPageTurnInTheTitle) {
  board->InsertPage(1, "", -1);
  main.Title().UpdateCaption();
  ASSERT_EQ(main.Title().Window(), "lesson (0/2) ");
  // A page position stored from outside (a replay, a shared board) and then
  // announced.
  board->SetPagePositionQuiet(1);
  board->NotifyPageChange(nullptr, 0.0, -1);
  ASSERT_EQ(board->CurPage, 1);
  EXPECT_TRUE(main.Repaint().ViewChanged());
  main.MouseCheckTimerTimer();
  EXPECT_FALSE(main.Repaint().ViewChanged());
  EXPECT_EQ(main.Title().Window(), "lesson (1/2) ");
  EXPECT_EQ(view.Caption, main.Title().Window());
}

// A joined board starts out not following the host's page turns, and with
// the default setting it never resumes by itself: the teacher's way back is
// the page-number button, clicked (the page list opens) or dragged away.
TEST_F(PageTurn, ThePageNumberButtonMakesAJoinedBoardFollowTheHostsPagesAgain) {
  TShareViewHost shareView{main};
  SetNetBoardView(&shareView);
  board->InsertPage(1, "", -1);
  board->InsertPage(2, "", -1);
  const TRect r = Button(ToolButtonCode::PageNumber);
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  const struct {
    const char* Name;
    std::function<void()> Gesture;
  } gestures[] = {
      {"click", [&] { Click(x, y); }},
      {"drag away",
       [&] {
         main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
         for (int step = 1; step <= 10; ++step) {
           clock.Advance(10);
           main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x, y - 20 * step);
         }
         main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x, y - 200);
       }},
  };
  int hostPage = 0;
  for (const auto& g : gestures) {
    TNetF net;
    net.Board = board;
    ASSERT_EQ(dm.UpdatePause, -1);
    ASSERT_TRUE(net.RemoteUpdatesPaused) << g.Name;
    // The host turns a page: the joined board stays where it is.
    hostPage = (hostPage + 1) % 3;
    net.PageToFollow = hostPage;
    net.PumpClient();
    ASSERT_NE(board->CurPage, hostPage) << g.Name;
    g.Gesture();
    for (int pass = 0; pass < 3; ++pass) main.ProcessPending();
    EXPECT_FALSE(net.RemoteUpdatesPaused) << g.Name;
    // The host's next turn is followed.
    hostPage = (board->CurPage + 1) % 3;
    net.PageToFollow = hostPage;
    net.PumpClient();
    EXPECT_EQ(board->CurPage, hostPage) << g.Name;
  }
  SetNetBoardView(nullptr);
}

TEST_F(PageTurn, TheTitleFollowsPauseAndZoom) {
  sim.TogglePause();
  EXPECT_EQ(main.Title().Window(), "lesson (0/1) [Pause] ");
  sim.TogglePause();
  EXPECT_EQ(main.Title().Window(), "lesson (0/1) ");

  // The wheel zooms where the configuration lets it.
  dm.WheelMode = 0;
  EXPECT_TRUE(main.Keys().FormMouseWheelUp(0, 392, 280));
  EXPECT_EQ(TitleAfterATick(), "lesson (0/1) 拡大[150%] ");
}

TEST_F(PageTurn, NextPageInTheMiddleStepsWithoutAddingAndStopsAnAnimation) {
  board->InsertPage(1, "", -1);
  board->InsertPage(2, "", -1);
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
  main.ProcessPending();
  EXPECT_EQ(board->PageCount(), 3);
  EXPECT_EQ(board->CurPage, 1);

  board->AnimRunning = 1;
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
  main.ProcessPending();
  EXPECT_EQ(board->CurPage, 2);
  EXPECT_EQ(board->AnimRunning, 0);
}

// The background goes along with the parts laid into it; a part that is
// only on the page does not.
TEST_F(PageTurn, ANewPageKeepsTheBackgroundPictureUnlessTheOptionSaysBlank) {
  for (const bool blank : {false, true}) {
    SCOPED_TRACE(blank);
    dm.NetOptionBits = blank ? 0x400 : 0;
    const int pages = board->PageCount();
    board->SetPagePosition(pages - 1);
    TImg picture(784, 561);
    picture.Fill(0xFF00C000);
    board->TypeData->SetFrameImage(-1, &picture, nullptr);
    const auto card = [&](const char* name, std::uint32_t colour, std::uint8_t dragMode, double x) {
      auto* part = new TObj(board, name, kKindImage, board->CurPage);
      part->Width = 100;
      part->Height = 100;
      TImg face(100, 100);
      face.Fill(colour);
      part->TypeData->SetFrameImage(-1, &face, nullptr);
      part->MouseFlags = dragMode;
      part->X = x;
      part->Y = 0;
    };
    card("laid in", 0xFFC00000, 6, -200);
    card("on the page", 0xFF0000C0, 4, 200);
    board->SavePageState(board->CurPage);
    board->SetChangeFlags(board->ChangeFlags | kChangedAll);
    ASSERT_EQ(Shown(10, 10), 0xFF00C000);
    ASSERT_EQ(Shown(392 - 200, 280), 0xFFC00000);
    ASSERT_EQ(Shown(392 + 200, 280), 0xFF0000C0);
    main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
    main.ProcessPending();
    ASSERT_EQ(board->PageCount(), pages + 1);
    EXPECT_EQ(Shown(10, 10), blank ? 0xFFFFFFFF : 0xFF00C000);
    EXPECT_EQ(Shown(392 - 200, 280), blank ? 0xFFFFFFFF : 0xFFC00000);
    EXPECT_EQ(Shown(392 + 200, 280), blank ? 0xFFFFFFFF : 0xFF00C000);
  }
}

TEST_F(PageTurn, ANewCameraPageAsksForTheCamera) {
  board->SetPageBackground(3, nullptr);
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::NextPage);
  main.ProcessPending();
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::StartBoardCamera);
}

TEST_F(PageTurn, TheAutomaticPageShowTimesThePagesAndGivesTheirTimesBack) {
  for (int i = 0; i < 3; ++i) board->InsertPage(board->PageCount(), "", -1);
  board->SetPageTime(1, 4321);
  std::vector<int> before;
  for (int i = 0; i < board->PageCount(); ++i) before.push_back(board->GetPageTime(i));
  dm.CurrentTool = ToolButtonCode::Pen0;
  dm.SlideShowSettings = 5;  // 2 seconds, full screen
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::BeginAutoPageShow);
  main.ProcessPending();
  EXPECT_TRUE(main.AutoShow().Running());
  EXPECT_TRUE(dm.ToolBar().AutoPageShow);
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Arrow);
  EXPECT_EQ(main.WindowModes().WindowMode(), 2);
  EXPECT_NE(board->AnimRunning, 0);
  for (int i = 0; i < board->PageCount(); ++i) EXPECT_EQ(board->GetPageTime(i), 2000) << i;
  // A page that went during the show has no time to take back.
  board->DeletePage(2, nullptr);
  before.erase(before.begin() + 2);
  // A page button ends the show.
  ClickButton(ToolButtonCode::PageNumber);
  main.ProcessPending();
  EXPECT_FALSE(main.AutoShow().Running());
  EXPECT_EQ(main.WindowModes().WindowMode(), 0);
  EXPECT_EQ(board->AnimRunning, 0);
  for (int i = 0; i < board->PageCount(); ++i) EXPECT_EQ(board->GetPageTime(i), before[static_cast<std::size_t>(i)]) << i;
}

// Deleting the shown page of a running board: its parts that stay on other
// pages, none of them shown now, are hidden; those on the page shown now stay.
TEST_F(PageTurn, DeletingTheShownPageHidesItsPartsThatStayOnlyOnOtherPages) {
  for (int page = 1; page < 4; ++page) board->InsertPage(page, "", -1);
  board->SetPagePosition(1);
  ASSERT_EQ(board->CurPage, 1);
  // Placed on the shown page 1 and on page 3; the other on pages 1 and 0.
  TObj* elsewhere = new TObj(board, "elsewhere", kKindImage, 1);
  TObj* stays = new TObj(board, "stays", kKindImage, 1);
  for (const auto& [part, page] : {std::pair{elsewhere, 3}, std::pair{stays, 0}}) {
    auto& states = board->Pages[static_cast<std::size_t>(page)].States;
    if (!states) states = std::make_unique<TStateList>();
    states->push_back(std::make_unique<TObjPageState>());
    states->back()->Child = part;
  }
  elsewhere->RunFlags |= kRunShown;
  stays->RunFlags |= kRunShown;

  board->DeletePage(1, nullptr);
  ASSERT_EQ(board->CurPage, 0);
  EXPECT_FALSE(elsewhere->RunFlags & kRunShown);
  EXPECT_TRUE(stays->RunFlags & kRunShown);
}

// A part selected with the arrow goes along with every page turn, however the
// page is turned: on the page shown it is drawn under its frame, never the
// frame alone; the page it was only carried across loses it again and its own
// page keeps it.
TEST_F(PageTurn, TheSelectedPartGoesAlongToThePageShownAndIsDrawnUnderItsFrame) {
  for (int page = 1; page < 4; ++page) board->InsertPage(page, "", -1);
  TObj* card = new TObj(board, "card", kKindImage, 0);
  card->Width = 120;
  card->Height = 80;
  card->SetX(-150);
  TImg picture(120, 80);
  picture.Fill(0xFF00A000);
  card->TypeData->SetFrameImage(-1, &picture, nullptr);
  // A part standing elsewhere on pages 0 and 1 makes the turns between them
  // slide.
  TObj* marker = new TObj(board, "marker", kKindImage, 0);
  marker->Width = marker->Height = 20;
  marker->SetX(200);
  board->Pages[1].States = std::make_unique<TStateList>();
  board->Pages[1].States->push_back(std::make_unique<TObjPageState>());
  board->Pages[1].States->back()->Child = marker;
  board->Pages[1].States->back()->X = 100;
  // The run shows what the board holds when it starts.
  sim.StopRun(true, true);
  sim.StartRun(board);
  main.ProcessPending();
  // The card's middle is at client (242, 280); a point of it off its frame's
  // middle lines.
  const int x = 242 - 30, y = 280 + 20;
  ASSERT_EQ(Shown(x, y), 0xFF00A000u);
  dm.SelectTool(ToolButtonCode::Arrow);
  Click(242, 280);
  ASSERT_EQ(sim.SelectedPart, card);
  ASSERT_NE(Shown(x, y), 0xFF00A000u) << "the frame tints the selected part";
  const std::uint32_t selected = Shown(x, y);

  TPageSelectF list;
  list.FormShow();
  list.FormResize(1000, 200, 30);
  const auto key = [this](int code) {
    int k = code;
    main.Keys().FormKeyDown(k, 0);
    k = code;
    main.Keys().FormKeyUp(k, 0);
  };
  struct TTurn {
    const char* Name;
    std::function<void()> Turn;
    int Page;
  };
  const TTurn turns[] = {
      {"next-page button", [this] { ClickButton(ToolButtonCode::PageDown); }, 1},
      {"page-down key", [&key] { key(kVkPageDown); }, 2},
      {"previous-page button", [this] { ClickButton(ToolButtonCode::PageUp); }, 1},
      {"page-up key", [&key] { key(kVkPageUp); }, 0},
      {"page list",
       [&list] {
         const int pitch = list.ThumbWidth + 4;
         list.FormMouseDown(3 * pitch + 10, 50);
         list.FormMouseUp(3 * pitch + 10, 50);
       },
       3},
  };
  bool slid = false;
  for (const TTurn& turn : turns) {
    SCOPED_TRACE(turn.Name);
    turn.Turn();
    main.ProcessPending();
    slid = slid || board->PageMoveRunning;
    // A turn that slides runs on the run loop's ticks until it lands.
    for (int tick = 0; tick < 1000 && (board->PageMoveRunning || board->AnimRunning); ++tick) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
    ASSERT_FALSE(board->PageMoveRunning);
    ASSERT_EQ(board->CurPage, turn.Page);
    EXPECT_EQ(sim.SelectedPart, card);
    EXPECT_EQ(Shown(x, y), selected);
    if (board->CurPage < 2) {
      EXPECT_EQ(marker->X, board->CurPage == 0 ? 200 : 100);
    }
    for (int page = 0; page < board->PageCount(); ++page)
      EXPECT_EQ(card->GetPageState(page) != nullptr, page == 0 || page == turn.Page) << "page " << page;
  }
  EXPECT_TRUE(slid);

  // Let go on the page reached, the card shows there as it is; left there
  // untouched, the next turn takes it back and nothing of it stays drawn.
  sim.SelectPart(nullptr);
  EXPECT_EQ(Shown(x, y), 0xFF00A000u);
  ClickButton(ToolButtonCode::PageUp);
  main.ProcessPending();
  ASSERT_EQ(board->CurPage, 2);
  EXPECT_EQ(card->GetPageState(3), nullptr);
  EXPECT_EQ(Shown(x, y), 0xFFFFFFFFu);
}

// A picture over the whole page lies under the tool bar too: selected, it
// leaves the page buttons theirs, whatever the tool.
TEST_F(PageTurn, ThePageButtonsTurnWhileAWholePagePictureIsSelected) {
  board->InsertPage(1, "", -1);
  TObj* picture = new TObj(board, "Image", kKindImage, 0);
  picture->Width = board->Width;
  picture->Height = board->Height;
  TImg pink(board->Width, board->Height);
  pink.Fill(0xFFFFC8C8);
  picture->TypeData->SetFrameImage(-1, &pink, nullptr);
  sim.StopRun(true, true);
  sim.StartRun(board);
  main.ProcessPending();
  for (const ToolButtonCode tool : {ToolButtonCode::Pen0, ToolButtonCode::Arrow}) {
    SCOPED_TRACE(static_cast<int>(tool));
    dm.SelectTool(tool);
    sim.SelectPart(picture);
    main.ProcessPending();
    ASSERT_EQ(sim.SelectedPart, picture);
    ClickButton(ToolButtonCode::PageDown);
    main.ProcessPending();
    for (int tick = 0; tick < 1000 && (board->PageMoveRunning || board->AnimRunning); ++tick) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
    EXPECT_EQ(board->CurPage, 1);
    EXPECT_EQ(board->PageCount(), 2);
    ClickButton(ToolButtonCode::PageUp);
    main.ProcessPending();
    for (int tick = 0; tick < 1000 && (board->PageMoveRunning || board->AnimRunning); ++tick) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
    EXPECT_EQ(board->CurPage, 0);
  }
}

TEST_F(PageTurn, TheMouseButtonsTurnThePagesOfAShowWithoutTimes) {
  board->InsertPage(1, "", -1);
  dm.SlideShowSettings = 0x10000;  // the mouse buttons, in the window
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::BeginAutoPageShow);
  main.ProcessPending();
  ASSERT_TRUE(main.AutoShow().Running());
  EXPECT_EQ(board->AnimRunning, 0);
  EXPECT_NE(main.WindowModes().WindowMode(), 2);
  const auto release = [this](TMouseButton button) {
    main.Pointer().FormMouseDown(TPointerSender::Window, button, 0, 400, 300);
    clock.Advance(80);
    main.Pointer().FormMouseUp(TPointerSender::Window, button, 0, 400, 300);
    clock.Advance(20);
    // A turn that animates lands at once.
    const int landing = board->TargetPage >= 0 ? static_cast<int>(board->TargetPage) : board->CurPage;
    sim.StopPageMove(board);
    board->SetPagePosition(landing % board->PageCount());
  };
  struct Step {
    TMouseButton button;
    int page;  // after the release
  };
  // Past the last page and before the first the buttons do nothing.
  const Step steps[] = {{TMouseButton::Right, 0}, {TMouseButton::Left, 1}, {TMouseButton::Left, 1},
                        {TMouseButton::Right, 0}};
  for (const Step& step : steps) {
    release(step.button);
    EXPECT_EQ(board->CurPage, step.page);
  }
}

// A page added while a part is selected has the part carried onto it; turned
// back from untouched, the new page loses it again, and its thumbnail in the
// page list must show the page as it now is, without the part.
TEST_F(PageTurn, APageACarriedPartLeftShowsWithoutItInThePageList) {
  TObj* card = new TObj(board, "card", kKindImage, 0);
  card->Width = 200;
  card->Height = 200;
  TImg picture(200, 200);
  picture.Fill(0xFF00A000);
  card->TypeData->SetFrameImage(-1, &picture, nullptr);
  sim.StopRun(true, true);
  sim.StartRun(board);
  main.ProcessPending();
  TWatchedPageList list;
  // The card, green however the thumbnail tints and scales it.
  const auto green = [&](std::size_t page) {
    return list.Pixels(page, [](std::uint32_t p) {
      return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) > 0x90 && (p & 0xFF) < 0x40;
    });
  };
  sim.SelectPart(card);
  list.Render();

  ClickButton(ToolButtonCode::PageDown);
  main.ProcessPending();
  ASSERT_EQ(board->PageCount(), 2);
  ASSERT_EQ(board->CurPage, 1);
  ASSERT_NE(card->GetPageState(1), nullptr);
  list.Render();
  EXPECT_GT(green(1), 0);

  ClickButton(ToolButtonCode::PageUp);
  main.ProcessPending();
  ASSERT_EQ(board->CurPage, 0);
  ASSERT_EQ(card->GetPageState(1), nullptr);
  list.Render();
  EXPECT_GT(green(0), 0);
  EXPECT_EQ(green(1), 0);
}

}  // namespace
