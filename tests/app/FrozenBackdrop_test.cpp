// What shows behind a page frozen into a picture part: the desktop behind
// the transparent board, the board camera, the board's own picture over
// them, one picture for an unchanged desktop, and the pages that get none.

#include <algorithm>
#include <cstdlib>

#include "DesktopPageFixture.h"
#include "app/RecordTakeHost.h"
#include "app/BoardSaving.h"
#include "app/PageBackdrop.h"
#include "app/PartPlacement.h"
#include "app/SeeThroughWindow.h"
#include "parts/ImageObjData.h"

namespace {

// A desktop of 16-pixel squares of flat colours, so that a picture kept as
// a JPEG still shows each square's colour at its centre.
std::uint32_t DesktopSquare(int x, int y) {
  const auto i = static_cast<std::uint32_t>((x / 16) * 37 + (y / 16) * 101);
  return 0xFF000000u | (i * 53 & 0xFF) << 16 | (i * 29 & 0xFF) << 8 | (i * 71 & 0xFF);
}

// An opaque pixel as the see-through picture shows it: premultiplied by the
// see-through alpha.
std::uint32_t SeenThrough(std::uint32_t p) {
  constexpr std::uint32_t a = TSeeThroughBoard::kSeeThroughAlpha;
  std::uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) out |= ((p >> shift & 0xFF) * a / 255) << shift;
  return out;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

class FrozenBackdrop : public DesktopPageTest {
 protected:
  // A desktop page in full screen over the made-up desktop, see-through.
  TObj* SeenDesktopPage() {
    TObj* board = DesktopPage();
    main.SeeThrough().SyncTransparentBoard();
    desktop.screen = std::make_unique<TImg>(TRect{0, 0, 1920, 1080});
    for (int y = 0; y < 1080; ++y)
      for (int x = 0; x < 1920; ++x) desktop.screen->Pixels[y * 1920 + x] = DesktopSquare(x, y);
    return board;
  }

  static std::vector<TObj*> Pictures(const TObj& board) {
    std::vector<TObj*> found;
    for (TObj* child : board.Children)
      if (child->Name.rfind("$TrImage", 0) == 0) found.push_back(child);
    return found;
  }

  // The part's picture at its own size.
  static TImg Picture(TObj* part) {
    TImg image(part->GetUnionBounds(part, 1, 1, false));
    part->Draw(part, image, -1, 1, 1);
    return image;
  }
};

TEST_F(FrozenBackdrop, TheDesktopBehindTheBoardBecomesAPictureAtTheBottomOfThePage) {
  TObj* board = SeenDesktopPage();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  TObj* drawn = new TObj(board, "Drawn", kKindImage, board->CurPage);
  main.Backdrop().ComposePageImage(-1, nullptr);

  const std::vector<TObj*> pictures = Pictures(*board);
  ASSERT_EQ(pictures.size(), 1u);
  TObj* picture = pictures[0];
  EXPECT_EQ(picture->MouseFlags & 0x0F, 7);
  EXPECT_EQ(picture->GetZOrder(board->CurPage), 0);
  EXPECT_EQ(drawn->GetZOrder(board->CurPage), 1);
  EXPECT_TRUE(main.Backdrop().PageHasBackdropPictures(-1, false));
  // It is the desktop behind the window, stretched over the board.
  const TIntPoint origin = view.BoardScreenOrigin();
  ASSERT_EQ(picture->Width, main.Viewport().ClientW);
  ASSERT_EQ(picture->Height, main.Viewport().ClientH);
  EXPECT_DOUBLE_EQ(picture->ScaleX, 800.0 / picture->Width);
  EXPECT_DOUBLE_EQ(picture->ScaleY, 600.0 / picture->Height);
  const TImg shown = Picture(picture);
  // The middles of desktop squares near the corners and the middle.
  const int x0 = ((8 - origin.x) % 16 + 16) % 16, y0 = ((8 - origin.y) % 16 + 16) % 16;
  for (const auto& [x, y] :
       {std::pair{x0, y0}, {x0 + 512, y0 + 288}, {x0 + (picture->Width - 24) / 16 * 16, y0 + (picture->Height - 24) / 16 * 16}})
    EXPECT_TRUE(Near(GetImagePixel(shown, shown.Bounds.left + x, shown.Bounds.top + y),
                     DesktopSquare(origin.x + x, origin.y + y), 6))
        << x << "," << y;
  const TObjPageState* state = picture->GetPageState(board->CurPage);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->X, 0);
  EXPECT_EQ(state->Alpha, 255);
}

TEST_F(FrozenBackdrop, AnUnchangedDesktopFrozenOnTwoPagesIsOnePictureAndAFrozenPageIsLeftAlone) {
  TObj* board = SeenDesktopPage();
  main.Backdrop().ComposePageImage(-1, nullptr);
  const std::size_t grabs = desktop.grabs.size();
  // Frozen already: nothing is captured or made.
  main.Backdrop().ComposePageImage(-1, nullptr);
  EXPECT_EQ(desktop.grabs.size(), grabs);
  ASSERT_EQ(Pictures(*board).size(), 1u);

  board->InsertPage(1, "", -1);
  board->SetPagePosition(1);
  board->SetPageBackground(1, nullptr);
  ASSERT_EQ(board->CurPage, 1);
  ASSERT_FALSE(main.Backdrop().PageHasBackdropPictures(-1, false));
  main.Backdrop().ComposePageImage(-1, nullptr);
  const std::vector<TObj*> pictures = Pictures(*board);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0]->GetPageState(0));
  EXPECT_TRUE(pictures[0]->GetPageState(1));
  EXPECT_EQ(pictures[0]->GetZOrder(1), 0);

  // Another desktop gives another picture.
  board->InsertPage(2, "", -1);
  board->SetPagePosition(2);
  board->SetPageBackground(1, nullptr);
  std::fill_n(desktop.screen->Pixels, 1920 * 1080, 0xFF336699u);
  main.Backdrop().ComposePageImage(-1, nullptr);
  EXPECT_EQ(Pictures(*board).size(), 2u);
}

TEST_F(FrozenBackdrop, OnlyPagesShowingSomethingBehindThemAreFrozen) {
  struct Case {
    int kind;
    bool camera;
    bool frozen;
  };
  for (const Case c : {Case{0, true, false}, Case{3, false, false}, Case{3, true, true}, Case{2, false, false}}) {
    TObj* board = Board(800, 600);
    board->SetPageBackground(c.kind, nullptr);
    TObj camera(nullptr, "Camera", kKindImage, -1);
    camera.Width = 320;
    camera.Height = 240;
    if (auto* data = camera.GetTypeData<TImageObjData>()) {
      TImg frame(320, 240);
      frame.Fill(0xFF20A040u);
      data->SetFrameImage(0, &frame, nullptr);
    }
    main.Backdrop().SetBoardCameraPart(c.camera ? &camera : nullptr);
    main.Backdrop().ComposePageImage(-1, nullptr);
    const std::vector<TObj*> pictures = Pictures(*board);
    ASSERT_EQ(pictures.size(), c.frozen ? 1u : 0u) << c.kind << " " << c.camera;
    if (c.frozen) {
      // The camera's picture fitted into the board, its proportions kept.
      EXPECT_DOUBLE_EQ(pictures[0]->ScaleX, 2.5);
      EXPECT_DOUBLE_EQ(pictures[0]->ScaleY, 2.5);
      EXPECT_TRUE(Near(GetImagePixel(Picture(pictures[0]), 0, 0), 0xFF20A040u, 4));
    }
    main.Backdrop().SetBoardCameraPart(nullptr);
  }
}

TEST_F(FrozenBackdrop, TheBoardsOwnPictureLiesOverTheDesktopItsPaperSeeThrough) {
  TObj* board = SeenDesktopPage();
  main.Placement().SetTransparencyOptions(1);
  // The board's picture: paper with a red square in the middle.
  TImg own(800, 600);
  own.Fill(0xFFFFFFFFu);
  for (int y = 250; y < 350; ++y)
    std::fill_n(own.Pixels + y * 800 + 350, 100, 0xFFFF0000u);
  board->TypeData->SetFrameImage(board->CurPage, &own, nullptr);
  main.Backdrop().ComposePageImage(-1, nullptr);
  const std::vector<TObj*> pictures = Pictures(*board);
  ASSERT_EQ(pictures.size(), 1u);
  const TImg shown = Picture(pictures[0]);
  const int cx = (shown.Bounds.left + shown.Bounds.right) / 2, cy = (shown.Bounds.top + shown.Bounds.bottom) / 2;
  EXPECT_TRUE(Near(GetImagePixel(shown, cx, cy), 0xFFFF0000u, 6));
  const TIntPoint origin = view.BoardScreenOrigin();
  EXPECT_TRUE(Near(GetImagePixel(shown, shown.Bounds.left + 8, shown.Bounds.top + 8),
                   DesktopSquare(origin.x + 8, origin.y + 8), 6));
}

TEST_F(FrozenBackdrop, AnotherBackdropKeepingThePictureFreezesTheOldPageAndStartsAPlainOne) {
  TObj* board = SeenDesktopPage();
  main.Backdrop().SetPageBackdrop(0, true);
  ASSERT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_FALSE(main.Backdrop().PageHasBackdropPictures(-1, false));
  EXPECT_EQ(board->GetPageBackground(1), 0);
  EXPECT_TRUE(main.Backdrop().PageHasBackdropPictures(0, false));
  EXPECT_EQ(board->GetPageBackground(0), 1);
  EXPECT_FALSE(main.SeeThrough().TransparentBoard());
}

TEST_F(FrozenBackdrop, TurningForwardByDragFreezesThePageLeftAndTurningBackDoesNot) {
  struct Case {
    int swipe;
    std::size_t pictures;
  };
  // Swipe state 2 turns to the next page, 3 to the previous one.
  for (const Case c : {Case{2, 1u}, Case{3, 0u}}) {
    SCOPED_TRACE(c.swipe);
    TObj* board = SeenDesktopPage();
    board->InsertPage(1, "", -1);
    ASSERT_EQ(board->CurPage, 0);
    dm.Swipe.SwipeState = c.swipe;
    dm.BeginPageTurnDrag(400, 300);
    EXPECT_EQ(dm.PointerMode, TPointerMode::PageTurn);
    const std::vector<TObj*> pictures = Pictures(*board);
    ASSERT_EQ(pictures.size(), c.pictures);
    if (c.pictures == 0) continue;
    EXPECT_TRUE(pictures[0]->GetPageState(0));
    EXPECT_FALSE(pictures[0]->GetPageState(1));
    EXPECT_EQ(pictures[0]->GetZOrder(0), 0);
  }
}

TEST_F(FrozenBackdrop, ADragTurnFromAPageShowingNothingBehindItFreezesNothing) {
  TObj* board = Board(800, 600);
  board->InsertPage(1, "", -1);
  main.FormResize();
  main.ProcessPending();
  const std::size_t grabs = desktop.grabs.size();
  dm.Swipe.SwipeState = 2;
  dm.BeginPageTurnDrag(400, 300);
  EXPECT_EQ(dm.PointerMode, TPointerMode::PageTurn);
  EXPECT_TRUE(Pictures(*board).empty());
  EXPECT_EQ(desktop.grabs.size(), grabs);
}

// The main window serving the record button's takes, and a running board.
class FrozenOnPageSwitch : public FrozenBackdrop {
 protected:
  FrozenOnPageSwitch() { SetRecTakeHost(&takes); }
  ~FrozenOnPageSwitch() override {
    if (sim.RunInProgress) sim.StopRun(true, true);
    sim.RunInProgress = false;
    sim.RunLive = false;
    SetRecTakeHost(nullptr);
  }
  TRecordTakeHost takes{main};
};

TEST_F(FrozenOnPageSwitch, TheRunningBoardTurningAwayFromASeeThroughPageFreezesThePageItLeft) {
  TObj* board = SeenDesktopPage();
  board->InsertPage(1, "", -1);
  board->SetPagePosition(1);
  board->SetPageBackground(1, nullptr);
  board->SetPagePosition(0);
  sim.RunStarted = false;
  sim.StartRun(board);

  board->SetPagePosition(1);
  ASSERT_EQ(board->CurPage, 1);
  std::vector<TObj*> pictures = Pictures(*board);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0]->GetPageState(0));
  // The page turned to still shows the desktop live.
  EXPECT_FALSE(pictures[0]->GetPageState(1));
  EXPECT_FALSE(main.Backdrop().PageHasBackdropPictures(-1, false));

  // Back again: the unchanged desktop is the same picture on the page left.
  const std::size_t grabs = desktop.grabs.size();
  board->SetPagePosition(0);
  ASSERT_EQ(board->CurPage, 0);
  pictures = Pictures(*board);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_TRUE(pictures[0]->GetPageState(1));
  EXPECT_GT(desktop.grabs.size(), grabs);

  // A switch reporting the page the board shows freezes nothing.
  board->InsertPage(2, "", -1);
  board->SetPagePositionQuiet(2);
  board->CurPage = 2;
  board->SetPageBackground(1, nullptr);
  hub.NotifyPageSwitch(board, 2);
  EXPECT_FALSE(main.Backdrop().PageHasBackdropPictures(2, false));
}

// Deleting pages of a running board: the page the user saw is the page left
// only when it is gone from view, and a page that no longer exists is never
// frozen; a page never shown is never frozen either.
TEST_F(FrozenOnPageSwitch, DeletingPagesOfTheRunningBoardFreezesNoPageThatWasNotSeen) {
  struct TCase {
    const char* name;
    int deleted;
  };
  for (const TCase& c : {TCase{"a page before the shown one", 0}, TCase{"the shown page", 1}}) {
    // Three see-through pages, the middle one shown.
    TObj* board = SeenDesktopPage();
    for (int page = 1; page < 3; ++page) {
      board->InsertPage(page, "", -1);
      board->SetPagePosition(page);
      board->SetPageBackground(1, nullptr);
    }
    board->SetPagePosition(1);
    sim.RunStarted = false;
    sim.StartRun(board);
    ASSERT_EQ(board->CurPage, 1) << c.name;
    ASSERT_TRUE(Pictures(*board).empty()) << c.name;

    board->DeletePage(c.deleted, nullptr);
    ASSERT_EQ(board->PageCount(), 2) << c.name;
    EXPECT_EQ(board->CurPage, 0) << c.name;
    EXPECT_TRUE(Pictures(*board).empty()) << c.name;
    sim.StopRun(true, true);
  }
}

TEST_F(FrozenBackdrop, SavingASeeThroughPageKeepsWhatShowsBehindIt) {
  TObj* board = SeenDesktopPage();
  main.SetDocumentPath(folder.File("seen.jpeg"));
  EXPECT_FALSE(main.Saving().SaveOverwrite().empty());
  EXPECT_EQ(Pictures(*board).size(), 1u);
}

TEST_F(FrozenBackdrop, ZoomedTheBoardShowsTheDesktopCopyZoomedWithIt) {
  SeenDesktopPage();
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  main.ProcessPending();
  const std::size_t grabs = desktop.grabs.size();
  const TIntPoint origin = view.BoardScreenOrigin();
  // Twice as large around the middle of the window.
  const TRect front = dm.FrontImage->Bounds;
  dm.ViewRect = {front.Width() / 4, front.Height() / 4, front.Width() / 4 + front.Width() / 2,
                 front.Height() / 4 + front.Height() / 2};
  dm.InvalidateBoardRect(front);
  main.ShownBoard()->SetChangeFlags(kChangedAll);
  main.ProcessPending();
  // The desktop was captured once as the zoom began.
  ASSERT_EQ(desktop.grabs.size(), grabs + 1);
  ASSERT_TRUE(main.SeeThrough().Picture().On());
  // Client pixel (x, y) shows the desktop at the view's point for it, a
  // little see-through.
  for (const auto& [x, y] : {std::pair{40, 40}, {600, 360}}) {
    const std::int32_t dx = dm.ViewRect.left + x / 2, dy = dm.ViewRect.top + y / 2;
    EXPECT_EQ(GetImagePixel(*main.SeeThrough().Picture().LayeredBitmap, x, y),
              SeenThrough(DesktopSquare(origin.x + dx, origin.y + dy)))
        << x << "," << y;
  }
  // Staying zoomed captures nothing more.
  main.ShownBoard()->SetChangeFlags(kChangedAll);
  dm.InvalidateBoardRect(front);
  main.ProcessPending();
  EXPECT_EQ(desktop.grabs.size(), grabs + 1);
}

}  // namespace
