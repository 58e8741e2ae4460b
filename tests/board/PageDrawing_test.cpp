// Page operations of the board keep every page paired with its own drawing
// stream. Each page is named after the page it was at the start, and each
// start page has a drawing of its own (page 3 none at all), so a page's
// stream can be checked against its name.

#include <algorithm>
#include <map>

#include "board/EngineFixture.h"

namespace {

class PageDrawingTest : public EngineTest {
 protected:
  static constexpr std::int32_t kWidth = 8, kHeight = 4;

  TObj* FivePages() {
    TObj* board = Attached(kWidth, kHeight, 5);
    for (int p = 0; p < 5; ++p) {
      board->SetPageName(p, "P" + std::to_string(p));
      if (p == 3) continue;
      TBytes plane(kWidth * kHeight, 0);
      plane[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(0xC1 + p);
      EncodeDrawData(*board->GetPFile(), p, kWidth, kHeight, plane.data());
    }
    for (int p = 0; p < 5; ++p) original["P" + std::to_string(p)] = Stream(board, DrawDataStreamName(p));
    dm.SelectPageDrawData();
    return board;
  }
  void GoTo(TObj* board, int page) {
    board->SetPagePosition(page);
    dm.SelectPageDrawData();
  }
  // The start page each page of the board came from, by its name.
  std::vector<std::string> Names(TObj* board) const {
    std::vector<std::string> names;
    for (int p = 0; p < board->PageCount(); ++p) names.push_back(board->GetPageName(p));
    return names;
  }
  void ExpectPaired(TObj* board) const {
    for (int p = 0; p < board->PageCount(); ++p) {
      const std::string name = board->GetPageName(p);
      ASSERT_TRUE(original.count(name)) << "page " << p << " named " << name;
      EXPECT_EQ(Stream(board, DrawDataStreamName(p)), original.at(name)) << "page " << p << " named " << name;
    }
  }

  std::map<std::string, TBytes> original;
};

TEST_F(PageDrawingTest, CopyingPageTwoOfFiveMakesPageThreeACopyWithItsDrawingAndParts) {
  TObj* board = FivePages();
  auto* part = new TObj(board, "Part", kKindControl, 2);
  GoTo(board, 2);
  part->X = 17;  // moved on the page: the copy takes where it is now
  // A stroke not yet written back goes with the page.
  Draw(6, 1, 0xF0);
  original["P2"] = [&] {
    TBytes plane(kWidth * kHeight, 0);
    plane[2] = 0xC3;
    plane[1 * kWidth + 6] = 0xF0;
    EncodeDrawData(*board->GetPFile(), 99, kWidth, kHeight, plane.data());
    return Stream(board, "DrawData.99");
  }();

  dm.InsertPage(nullptr, true, true, false);
  ASSERT_EQ(board->PageCount(), 6);
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P0", "P1", "P2", "", "P3", "P4"}));
  EXPECT_EQ(Stream(board, "DrawData.3"), original["P2"]);
  board->SetPageName(3, "P2");
  ExpectPaired(board);
  EXPECT_EQ(board->CurPage, 3);
  ASSERT_NE(dm.DrawBuffer, nullptr);
  EXPECT_EQ(dm.DrawBuffer[1 * kWidth + 6], 0xF0);
  ASSERT_NE(board->StatesOf(3), nullptr);
  ASSERT_EQ(board->StatesOf(3)->size(), 1u);
  EXPECT_EQ(board->StatesOf(3)->front()->Child, part);
  EXPECT_EQ(board->StatesOf(3)->front()->X, 17);
}

TEST_F(PageDrawingTest, ABlankPageHasNoDrawingAndTheLaterPagesKeepTheirs) {
  TObj* board = FivePages();
  GoTo(board, 2);
  dm.InsertPage(nullptr, false, false, false);
  ASSERT_EQ(board->PageCount(), 6);
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P0", "P1", "P2", "", "P3", "P4"}));
  EXPECT_TRUE(Stream(board, "DrawData.3").empty());
  EXPECT_EQ(board->StatesOf(3), nullptr);
  board->SetPageName(3, "P3");  // no drawing, as the start page 3
  ExpectPaired(board);
  EXPECT_EQ(board->CurPage, 2);
  EXPECT_EQ(board->GetPageTime(3), 1000);
}

// A blank page that keeps the background keeps the parts laid into it (drag
// modes 5 and 6) where they are, and no other part.
TEST_F(PageDrawingTest, ABlankPageKeepingTheBackgroundKeepsThePartsLaidIntoIt) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeping the background" : "without it");
    TObj* board = FivePages();
    GoTo(board, 2);
    std::vector<TObj*> parts;
    for (const int mode : {4, 5, 6, 7}) {
      auto* part = new TObj(board, "Mode" + std::to_string(mode), kKindImage, 2);
      part->MouseFlags = static_cast<std::uint8_t>(mode);
      part->X = 10 * mode;
      parts.push_back(part);
    }
    board->SavePageState(2);
    dm.InsertPage(nullptr, false, false, keep);
    std::vector<std::string> kept;
    if (const TStateList* states = board->StatesOf(3))
      for (const auto& state : *states) {
        kept.push_back(state->Child->Name);
        EXPECT_EQ(state->X, state->Child->X) << state->Child->Name;
      }
    EXPECT_EQ(kept, keep ? (std::vector<std::string>{"Mode5", "Mode6"}) : std::vector<std::string>{});
    // The page it was made from keeps all four.
    ASSERT_NE(board->StatesOf(2), nullptr);
    EXPECT_EQ(board->StatesOf(2)->size(), 4u);
  }
}

TEST_F(PageDrawingTest, AStrayStreamPastTheLastPageNeverBecomesAPagesDrawing) {
  TObj* board = FivePages();
  // The last page has no drawing, and a stream is left over past the pages.
  board->GetPFile()->RenameStream("DrawData.4", "Elsewhere");
  ASSERT_FALSE(board->GetPFile()->Exists("DrawData.4"));
  original["P4"] = {};
  TBytes stray(kWidth * kHeight, 0xFF);
  EncodeDrawData(*board->GetPFile(), 5, kWidth, kHeight, stray.data());
  GoTo(board, 2);
  dm.InsertPage(nullptr, false, false, false);
  board->SetPageName(3, "P3");
  ExpectPaired(board);
}

TEST_F(PageDrawingTest, NoPageIsInsertedIntoAPartWithAThousandPages) {
  TObj* board = Attached(kWidth, kHeight, 999);
  dm.InsertPage(nullptr, true, false, false);
  EXPECT_EQ(board->PageCount(), 1000);
  dm.InsertPage(nullptr, true, false, false);
  dm.InsertPage(nullptr, false, false, false);
  EXPECT_EQ(board->PageCount(), 1000);
}

TEST_F(PageDrawingTest, APageOfAPartLeavesTheBoardsDrawingsAlone) {
  TObj* board = FivePages();
  auto* part = new TObj(board, "Pictures", kKindImage, 0);
  dm.InsertPage(part, false, true, false);
  EXPECT_EQ(part->PageCount(), 2);
  EXPECT_EQ(part->CurPage, 1);
  EXPECT_EQ(board->PageCount(), 5);
  ExpectPaired(board);
}

TEST_F(PageDrawingTest, MovingTheCurrentPageMovesItsDrawing) {
  TObj* board = FivePages();
  dm.MoveCurrentPage(true, 3);
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P1", "P2", "P3", "P0", "P4"}));
  ExpectPaired(board);
  EXPECT_EQ(board->CurPage, 3);

  dm.MoveCurrentPage(false, -1);  // one step back
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P1", "P2", "P0", "P3", "P4"}));
  ExpectPaired(board);

  GoTo(board, 4);
  dm.MoveCurrentPage(true, -1);  // the last page stays
  dm.MoveCurrentPage(true, 99);
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P1", "P2", "P0", "P3", "P4"}));
  ExpectPaired(board);
  GoTo(board, 0);
  dm.MoveCurrentPage(false, -1);  // before the first: nothing
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P1", "P2", "P0", "P3", "P4"}));
}

TEST_F(PageDrawingTest, DeletingTheCurrentPageDropsItsDrawing) {
  TObj* board = FivePages();
  GoTo(board, 1);
  dm.DeleteCurrentPage();
  EXPECT_EQ(Names(board), (std::vector<std::string>{"P0", "P2", "P3", "P4"}));
  ExpectPaired(board);
  EXPECT_FALSE(board->GetPFile()->Exists("DrawData.4") && !Stream(board, "DrawData.4").empty());
  ASSERT_NE(dm.DrawBuffer, nullptr);
}

TEST_F(PageDrawingTest, PageEditMovesAndDeletesRanges) {
  struct Case {
    int operation, first, last, third;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, 3, 4, 0, {"P3", "P4", "P0", "P1", "P2"}},
      {0, 0, 1, 2, {"P2", "P3", "P0", "P1", "P4"}},
      {0, 0, 1, 4, {"P2", "P3", "P4", "P0", "P1"}},  // limited to end at the last page
      {0, 1, 2, 1, {"P0", "P1", "P2", "P3", "P4"}},
      {0, 2, 0, 4, {"P0", "P1", "P3", "P4", "P2"}},  // a last page below the first: the first
      {2, 1, 2, 0, {"P0", "P3", "P4"}},
      {2, 3, 99, 0, {"P0", "P1", "P2"}},
  };
  for (const Case& c : cases) {
    original.clear();
    TObj* board = FivePages();
    GoTo(board, 1);
    dm.ApplyPageEdit(c.operation, c.first, c.last, c.third);
    EXPECT_EQ(Names(board), c.names) << c.operation << " " << c.first << " " << c.last << " " << c.third;
    ExpectPaired(board);
    ASSERT_NE(dm.DrawBuffer, nullptr);
  }
}

TEST_F(PageDrawingTest, ShufflingKeepsEveryPageWithItsDrawing) {
  for (int round = 0; round < 20; ++round) {
    original.clear();
    TObj* board = FivePages();
    dm.ApplyPageEdit(1, 0, 4, round % 2 + 1);
    std::vector<std::string> names = Names(board);
    ExpectPaired(board);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));
  }
}

TEST_F(PageDrawingTest, PagesTwoToFourBecomeABoardWithDrawingsZeroToTwo) {
  TObj* board = FivePages();
  std::unique_ptr<TObj> copy = dm.CopyPagesAsBoard(2, 4);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->PageCount(), 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(copy->GetPageName(p), "P" + std::to_string(p + 2));
    EXPECT_EQ(Stream(copy.get(), DrawDataStreamName(p)), original["P" + std::to_string(p + 2)]) << p;
  }
  EXPECT_FALSE(copy->GetPFile()->Exists("DrawData.3") && !Stream(copy.get(), "DrawData.3").empty());
  EXPECT_EQ(board->PageCount(), 5);
  ExpectPaired(board);
}

}  // namespace
