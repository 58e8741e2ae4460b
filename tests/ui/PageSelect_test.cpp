// The page list's strip, its marks and thumbnails, its pointer and its
// window placement, driven as its view and the run loop drive it.

#include "ui/panels/PageSelect.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/TmExeDM.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/PictureParts.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"
#include "support/NeutralCommandDialogHost.h"
#include "support/RecordingDesktop.h"
#include "ui/panels/CommandDialogHost.h"
#include "ui/panels/InputDlg.h"

namespace {

// The list's window: monitors side by side, what was painted and shown.
class TFakeListWindow : public TPageListWindow {
 public:
  void ShowWindow(const TRect& bounds) override { shownAt.push_back(bounds); }
  void HideWindow() override { ++hides; }
  void RepaintRect(const TRect& rect) override { repaints.push_back(rect); }
  void SetTitle(const std::string& text) override { title = text; }
  std::vector<TRect> MonitorRects() override { return monitors; }
  TRect MainWindowRect() override { return main; }

  std::vector<TRect> monitors{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
  TRect main{100, 100, 1100, 700};
  std::vector<TRect> shownAt;
  std::vector<TRect> repaints;
  std::string title;
  int hides = 0;
};

class PageSelect : public ::testing::Test {
 protected:
  PageSelect() {
    SetChangeHub(&hub);
    SetPageListWindow(&window);
    board.Width = 400;
    board.Height = 300;
    dm.AttachBoard(&board);
    dm.ResizeBoard(nullptr, {0, 0, 400, 300}, 400, 300);
    list = std::make_unique<TPageSelectF>();
    SetPageListMarks(list.get());
  }
  ~PageSelect() override {
    SetPageListMarks(nullptr);
    SetPageListWindow(nullptr);
  }
  // Shown in a window of the client size, with a 30-pixel button panel.
  void Show(int width, int height) {
    list->FormShow();
    list->FormResize(width, height, 30);
  }
  void AddPages(int count) {
    for (int i = 0; i < count; ++i) board.InsertPage(board.PageCount(), "", -1);
  }
  int Rendered() const {
    int n = 0;
    for (const auto& t : list->Thumbnails) n += t != nullptr;
    return n;
  }

  TRecordingDesktop desktop;
  TFileM fileM{64};
  TCommToBLinkF hub;
  TFakeListWindow window;
  TObj board{nullptr, "Board", kKindImage, -1};
  TTmExeDM dm;
  std::unique_ptr<TPageSelectF> list;
};

TEST_F(PageSelect, TheWindowsShapeChoosesTheStrip) {
  AddPages(3);
  Show(300, 1000);  // tall: thumbnails across, the strip runs down
  EXPECT_FALSE(list->Horizontal);
  std::vector<TPageCell> cells;
  ASSERT_NE(list->PaintArea({0, 0, 300, 1000}, &cells), nullptr);
  EXPECT_TRUE(cells.empty()) << "a vertical strip shows no page numbers";

  list->FormResize(1000, 200, 30);  // wide and low
  EXPECT_TRUE(list->Horizontal);
  // One row: the room across is 200 - 30 - 4 = 166 pixels, 166 / 300 of the board.
  EXPECT_EQ(list->ThumbHeight, 166);
  EXPECT_EQ(list->ThumbWidth, 221);
  cells.clear();
  list->PaintArea({0, 0, 1000, 200}, &cells);
  ASSERT_FALSE(cells.empty());
  EXPECT_EQ(cells[0].Page, 0);
  EXPECT_EQ(cells[0].Rect.left, 2);
  EXPECT_EQ(cells[1].Rect.left, 2 + 221 + 4);
  EXPECT_EQ(window.title, "ページ一覧 (0/4) ");
}

TEST_F(PageSelect, ZoomStopsAtOneAndTenRows) {
  Show(1000, 200);
  list->ZoomInBtnClick();
  EXPECT_EQ(list->ZoomRows, 1);
  for (int i = 0; i < 12; ++i) list->ZoomOutBtnClick();
  EXPECT_EQ(list->ZoomRows, 10);
  EXPECT_EQ(dm.PageListState, 0x100 + 10);
  list->ZoomInBtnClick();
  EXPECT_EQ(list->ZoomRows, 9);
}

TEST_F(PageSelect, AShortDragIsAClickAndALongOneScrollsTwiceItsLength) {
  AddPages(19);
  Show(1000, 200);
  const int pitch = list->ThumbWidth + 4;
  // 30 pixels: a click on page 1.
  list->FormMouseDown(pitch + 20, 50);
  list->FormMouseMove(pitch + 20 + 30, 50);
  list->FormMouseUp(pitch + 20 + 30, 50);
  EXPECT_EQ(board.CurPage, 1);
  EXPECT_EQ(list->ScrollOffset, 0);

  // 100 pixels to the left: the strip moves on by 200, then settles on a cell.
  list->FormMouseDown(600, 50);
  list->FormMouseMove(500, 50);
  EXPECT_EQ(list->ScrollOffset, 200);
  list->FormMouseUp(500, 50);
  EXPECT_EQ(list->ScrollOffset, pitch);  // 200 is nearer one pitch (225) than none
  EXPECT_EQ(board.CurPage, 1) << "a drag goes to no page";
  EXPECT_FALSE(list->Pressed);
}

TEST_F(PageSelect, AClickPastTheLastPageAddsOneAndGoesThere) {
  AddPages(1);
  Show(1000, 200);
  const int pitch = list->ThumbWidth + 4;
  list->FormMouseDown(3 * pitch + 10, 50);
  list->FormMouseUp(3 * pitch + 10, 50);
  EXPECT_EQ(board.PageCount(), 3);
  EXPECT_EQ(board.CurPage, 2);
}

TEST_F(PageSelect, DraggingTheFrameOfAZoomedBoardMovesTheViewInsideTheBoard) {
  Show(1000, 200);
  dm.ViewRect = {100, 75, 300, 225};  // zoomed twice, centred
  const TRect frame = list->GetCurrentPageRect(true);
  ASSERT_LT(frame.Width(), list->ThumbWidth);
  const int x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
  list->FormMouseDown(x, y);
  EXPECT_EQ(list->HitMode, 2);
  list->FormMouseMove(x + 5, y);  // drags at once, however short
  EXPECT_TRUE(dm.ViewMovePending);
  EXPECT_GT(dm.PendingViewRect.left, 100);
  list->FormMouseMove(x + 500, y + 500);  // far past the corner: stops at the board's edge
  EXPECT_EQ(dm.PendingViewRect.right, 300 + 100);
  EXPECT_EQ(dm.PendingViewRect.bottom, 300);
  EXPECT_EQ(dm.PendingViewRect.Width(), 200);
  EXPECT_EQ(list->ScrollOffset, 0) << "the strip did not scroll";
  list->FormMouseUp(x + 500, y + 500);
  EXPECT_EQ(dm.PendingViewRect, (TRect{200, 150, 400, 300}));
}

TEST_F(PageSelect, ThumbnailsRenderOneATickOnlyWhileThePointerRests) {
  TFakeClock clock;
  AddPages(4);
  Show(1000, 200);
  const auto tick = [&](bool held, int release) { list->UpdateThumbnails(held, release, clock.Now()); };
  // The first update starts at the current page and does not wait.
  tick(false, clock.Now());
  EXPECT_EQ(Rendered(), 1);
  EXPECT_NE(list->Thumbnails[0], nullptr);
  // A button held on the board: nothing.
  tick(true, clock.Now() - 5000);
  EXPECT_EQ(Rendered(), 1);
  // Released 300 ms ago: still nothing; 500 ms: one more, the next page.
  const int release = clock.Now();
  clock.Advance(300);
  tick(false, release);
  EXPECT_EQ(Rendered(), 1);
  clock.Advance(200);
  tick(false, release);
  EXPECT_EQ(Rendered(), 2);
  EXPECT_NE(list->Thumbnails[1], nullptr);
  for (int i = 0; i < 3; ++i) tick(false, release);
  EXPECT_EQ(Rendered(), 5);
  tick(false, release);  // finds no mark left
  EXPECT_FALSE(list->UpdatePending);

  // A drawing change on page 3 renders it and only it.
  list->Thumbnails[3].reset();
  list->InvalidatePage(3);
  tick(false, release);
  EXPECT_EQ(Rendered(), 5);
  // Emptied lists with a pending update: nothing to render, no fault.
  list->ClearThumbnails();
  list->UpdatePending = true;
  tick(false, release);
  EXPECT_FALSE(list->UpdatePending);
}

TEST_F(PageSelect, ABoardOfAnotherSizeLeavesNoCellOfTheOldLayoutOnTheScreen) {
  AddPages(1);
  Show(1000, 200);
  // The window keeps what was painted, as the screen does: only the
  // rectangles asked for are painted again.
  TImg screen(TRect{0, 0, 1000, 200}, 0xFF808080);
  const auto paintAsked = [&] {
    for (const TRect& rect : window.repaints) {
      const std::unique_ptr<TImg> part = list->PaintArea(rect);
      if (!part) continue;
      for (int y = part->Bounds.top; y < part->Bounds.bottom; ++y)
        for (int x = part->Bounds.left; x < part->Bounds.right; ++x)
          screen.Pixels[y * 1000 + x] = part->Pixels[(y - part->Bounds.top) * part->Width + (x - part->Bounds.left)];
    }
    window.repaints.clear();
  };
  const auto settle = [&] {
    for (int i = 0; i < 6; ++i) {
      list->UpdateThumbnails(false, 0, 100000);
      paintAsked();
    }
  };
  list->RepaintAll();
  settle();

  // The settings dialog makes the board square: the change hub marks the
  // page it shows.
  board.SetSize(300, 300, nullptr);
  dm.ResizeBoard(nullptr, {0, 0, 300, 300}, 300, 300);
  list->InvalidatePage(board.CurPage);
  settle();

  const std::unique_ptr<TImg> fresh = list->PaintArea({0, 0, 1000, 200});
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->Bounds, (TRect{0, 0, 1000, 200}));
  int stale = 0;
  for (int i = 0; i < 1000 * 200; ++i) stale += screen.Pixels[i] != fresh->Pixels[i];
  EXPECT_EQ(stale, 0) << "pixels left from the layout of the old size";
}

TEST_F(PageSelect, TheListFollowsPageAddsDeletesAndMoves) {
  Show(1000, 200);
  list->InvalidatePage(-1);
  std::mt19937 random(7);
  for (int step = 0; step < 60; ++step) {
    const int n = board.PageCount();
    switch (random() % 3) {
      case 0: dm.InsertPage(&board, false, false, false); break;
      case 1: board.DeletePage(static_cast<int>(random() % static_cast<unsigned>(n)), nullptr); break;
      default:
        board.MovePage(static_cast<int>(random() % static_cast<unsigned>(n)),
                       static_cast<int>(random() % static_cast<unsigned>(n)), nullptr);
        break;
    }
    list->InvalidatePage(-1);
    ASSERT_EQ(list->PageIds.size(), static_cast<std::size_t>(board.PageCount())) << "step " << step;
    for (int i = 0; i < board.PageCount(); ++i)
      ASSERT_EQ(list->PageIds[static_cast<std::size_t>(i)], board.GetPageId(i)) << "step " << step << " page " << i;
  }
}

TEST_F(PageSelect, ASavedRectangleOffEveryMonitorIsCentredOnTheMainWindow) {
  dm.PageListRect = {1800, 100, 2100, 400};  // across the two monitors
  list->FormShow();
  ASSERT_EQ(window.shownAt.size(), 1u);
  EXPECT_EQ(window.shownAt[0], (TRect{300, 300, 900, 500}));
  EXPECT_EQ(dm.PageListState & 0x100, 0x100);

  list->Toggle();
  EXPECT_EQ(window.hides, 1);
  EXPECT_EQ(dm.PageListState & 0x100, 0);
  dm.PageListRect = {2000, 100, 2600, 400};  // on the second monitor: kept
  list->Toggle();
  EXPECT_EQ(window.shownAt.back(), (TRect{2000, 100, 2600, 400}));
}

// The main window's save-as of a board made from pages: the page ids of
// each board it was handed.
class TSavingWindow : public TNeutralCommandDialogHost {
 public:
  void SaveSeparateBoard(TObj* saved) override { savedPages.push_back(saved->PageCount()); }
  std::vector<int> savedPages;
};

TEST_F(PageSelect, TheEditButtonMovesDeletesOrSavesTheRangeTheDialogGives) {
  TSavingWindow saving;
  SetCommandDialogHost(&saving);
  AddPages(5);  // six pages
  board.SetPagePositionFrom(nullptr, -1, 2);
  Show(1000, 200);
  std::vector<int> ids;
  for (int i = 0; i < board.PageCount(); ++i) ids.push_back(board.GetPageId(i));
  const auto idsNow = [this] {
    std::vector<int> now;
    for (int i = 0; i < board.PageCount(); ++i) now.push_back(board.GetPageId(i));
    return now;
  };
  // The dialog as its view drives it: shown, edits typed, a button.
  const auto answer = [this](std::function<void(TInputDlgF&)> act) {
    desktop.AnswerPanel<TInputDlgF>([act](TInputDlgF& dialog) {
      EXPECT_EQ(dialog.Caption, "ページ編集");
      EXPECT_EQ(dialog.Mode, TInputMode::PageRanges);
      dialog.FormShow();
      act(dialog);
      return 1;
    });
  };

  answer([](TInputDlgF& d) { d.CancleBtnClick(); });
  list->PageBtnClick(TPageSelectF::TPageButton::Edit);
  EXPECT_EQ(idsNow(), ids);

  // Pages 2 and 3 (the current page starts the range) go to the front.
  answer([](TInputDlgF& d) {
    d.MoveEnd = "3";
    d.MoveTo = "0";
    d.MovePageBtnClick();
  });
  list->PageBtnClick(TPageSelectF::TPageButton::Edit);
  EXPECT_EQ(idsNow(), (std::vector<int>{ids[2], ids[3], ids[0], ids[1], ids[4], ids[5]}));
  // The marks start again from the board's pages.
  EXPECT_TRUE(list->Thumbnails.empty());

  answer([](TInputDlgF& d) {
    d.SaveStart = "1";
    d.SaveEnd = "99";  // held to the last page
    d.SavePageBtnClick();
  });
  list->PageBtnClick(TPageSelectF::TPageButton::Edit);
  EXPECT_EQ(saving.savedPages, std::vector<int>{5});
  EXPECT_EQ(board.PageCount(), 6);

  answer([](TInputDlgF& d) {
    d.DeleteStart = "4";
    d.DeleteEnd = "1";  // an end before the start deletes the start alone
    d.DelPageBtnClick();
  });
  list->PageBtnClick(TPageSelectF::TPageButton::Edit);
  EXPECT_EQ(idsNow(), (std::vector<int>{ids[2], ids[3], ids[0], ids[1], ids[5]}));
  SetCommandDialogHost(nullptr);
}

}  // namespace

// The cover page copied with its buttons, and the buttons then taken off one
// of the two pages: each thumbnail shows its page as it now is.
TEST_F(PageSelect, APartTakenOffAPageLeavesThatPagesThumbnail) {
  constexpr std::uint32_t kRed = 0xFFFF0000;
  const auto red = [&](int page) {
    const TImg* thumb = list->Thumbnails[static_cast<std::size_t>(page)].get();
    if (!thumb) return -1;
    int n = 0;
    for (std::int64_t i = 0; i < std::int64_t{thumb->Width} * thumb->Height; ++i) n += thumb->Pixels[i] == kRed;
    return n;
  };
  TFakeClock clock;
  const auto renderMarked = [&] {
    for (int i = 0; i < 10 && list->UpdatePending; ++i) list->UpdateThumbnails(false, clock.Now() - 5000, clock.Now());
  };
  TKindWithTypeData images{kKindImage};
  for (const int left : {1, 0}) {
    SCOPED_TRACE(left == 1 ? "taken off the copy shown" : "taken off the cover behind it");
    TPictureParts pictures;
    board.SetPagePositionFrom(nullptr, 0, 0);
    while (board.PageCount() > 1) board.DeletePage(1, nullptr);
    TObj* buttons = pictures.Add(&board, "Buttons", kKindImage, 100, 100, [&](int, int) { return kRed; });
    Show(1000, 200);
    list->PageBtnClick(TPageSelectF::TPageButton::Copy);
    ASSERT_EQ(board.PageCount(), 2);
    ASSERT_EQ(board.CurPage, 1);
    list->InvalidatePage(-1);
    renderMarked();
    const int shown = red(0);
    ASSERT_GT(shown, 0);
    ASSERT_EQ(red(1), shown);

    buttons->DeleteFromPage(left, nullptr);
    renderMarked();
    EXPECT_EQ(red(left), 0);
    EXPECT_EQ(red(1 - left), shown);
    buttons->DeleteFromPage(-1, nullptr);
  }
}
