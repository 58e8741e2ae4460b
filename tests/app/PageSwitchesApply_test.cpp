/*
 * Tests that command-line page switches, parsed by `ParseCommandLine` and then applied to the
 * board root, rebuild, filter or shuffle the pages. Each page's drawing stream stays with its page
 * through these changes. The page-number button is redrawn to match the new page, and value
 * switches land where the board reads them. The fixture builds six named pages with drawings on
 * four of them, so each test can trace where every page went.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "app/ProgramArguments.h"

namespace {

class PageSwitchesApply : public AppTest {
 protected:
  // Six pages named p0 … p5, page k's drawing stream holding "dk"; pages 0
  // and 4 have no drawing.
  TObj* SixPages() {
    // `Board` starts with one page; inserting at 1…5 gives six, and the page ids are rebuilt only
    // after all inserts.
    TObj* board = Board(320, 240);
    for (int k = 1; k < 6; ++k) board->InsertPage(k, "", -1);
    board->RebuildPageIds();
    for (int k = 0; k < 6; ++k) {
      board->SetPageName(k, "p" + std::to_string(k));
      // Pages 0 and 4 get no stream, so `Drawing` returns "" for them.
      if (k == 0 || k == 4) continue;
      TVFile stream(board->GetPFile(), DrawDataStreamName(k));
      const std::string bytes = "d" + std::to_string(k);
      stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    }
    return board;
  }
  std::string Drawing(TObj* board, int page) {
    TPFile* file = board->GetPFile();
    // A missing stream reads as "", telling an undrawn page from a drawn one.
    if (!file->Exists(DrawDataStreamName(page))) return "";
    TVFile stream(file, DrawDataStreamName(page));
    // The buffer is sized to the whole stream, so e.g. "d3" reads back as 2 bytes.
    std::string bytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }
  std::vector<std::string> Names(TObj* board) {
    std::vector<std::string> names;
    for (int k = 0; k < board->PageCount(); ++k) names.push_back(board->GetPageName(k));
    return names;
  }
  // Parsing must come before applying; the result is whatever `ApplyPageSwitches` returns.
  bool Apply(const std::string& line) {
    main.Arguments().ParseCommandLine(line);
    return main.Arguments().ApplyPageSwitches(main.BoardRoot());
  }
};

TEST_F(PageSwitchesApply, APageListRebuildsTheBoardWithItsDrawings) {
  TObj* board = SixPages();
  // "3-1,5" lists pages 3, 2, 1 and then 5, so four pages remain, each carrying its drawing; index
  // 4 no longer exists and reads "".
  EXPECT_TRUE(Apply("/L3-1,5"));
  EXPECT_EQ(Names(board), (std::vector<std::string>{"p3", "p2", "p1", "p5"}));
  EXPECT_EQ(Drawing(board, 0), "d3");
  EXPECT_EQ(Drawing(board, 1), "d2");
  EXPECT_EQ(Drawing(board, 2), "d1");
  EXPECT_EQ(Drawing(board, 3), "d5");
  EXPECT_EQ(Drawing(board, 4), "");
}

TEST_F(PageSwitchesApply, ThePageNumberButtonFollowsAPageList) {
  TObj* board = SixPages();
  main.SetEditorMode(true);
  main.FormResize();
  const int slot = dm.FindButtonSlot(ToolButtonCode::PageNumber);
  ASSERT_GE(slot, 0);
  const auto face = [&] {
    // Reads the entry at twice the slot index as the button's face.
    const TImg* image = dm.ButtonFaces[2 * static_cast<std::size_t>(slot)].get();
    return std::vector<std::uint32_t>(image->Pixels, image->Pixels + image->Width * image->Height);
  };
  board->SetPagePosition(4);
  dm.RefreshPageNumberButton();
  const std::vector<std::uint32_t> onFour = face();
  EXPECT_TRUE(Apply("/L3-1"));
  ASSERT_EQ(board->PageCount(), 3);
  // After "/L3-1" only three pages remain, so page 4 can no longer be current and the number must
  // change.
  ASSERT_NE(board->CurPage, 4);
  const std::vector<std::uint32_t> shown = face();
  EXPECT_NE(shown, onFour);
  // What the button shows is what it would show drawn afresh.
  dm.RefreshPageNumberButton();
  // Redrawing gives the same pixels, so applying the list already refreshed the button.
  EXPECT_EQ(shown, face());
}

TEST_F(PageSwitchesApply, OnlyPagesTheBoardLacksChangeNothing) {
  TObj* board = SixPages();
  // Pages 9 and 12 are beyond the six, so the board stays as it was, yet the call still returns
  // true.
  EXPECT_TRUE(Apply("/l9,12"));
  EXPECT_EQ(Names(board), (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5"}));
  EXPECT_EQ(Drawing(board, 3), "d3");
}

TEST_F(PageSwitchesApply, AShuffleKeepsTheFirstPagesAndEveryDrawingWithItsPage) {
  TObj* board = SixPages();
  // The shuffle returns false and its order is not fixed, so only the first page and the set of
  // names are checked.
  EXPECT_FALSE(Apply("/H0"));
  const std::vector<std::string> names = Names(board);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], "p0");
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"p0", "p1", "p2", "p3", "p4", "p5"}));
  for (int k = 0; k < 6; ++k) {
    // Dropping the "p" leaves the page's original index, which names the drawing it must still
    // hold.
    const std::string source = names[static_cast<std::size_t>(k)].substr(1);
    const std::string expected = source == "0" || source == "4" ? "" : "d" + source;
    EXPECT_EQ(Drawing(board, k), expected) << k;
  }
}

TEST_F(PageSwitchesApply, ValuesGoWhereTheBoardReadsThem) {
  SixPages();
  // `/P` takes the text up to the space, giving "abc"; the speed reads 500 rather than 900, both
  // in the main speed and in the run's configured speed.
  EXPECT_TRUE(Apply("/Pabc def /s900 /V30 /R2"));
  EXPECT_EQ(main.Arguments().ParamText(), "abc");
  EXPECT_EQ(main.Speed(), 500);
  EXPECT_EQ(main.Volume(), 30);
  EXPECT_EQ(main.Arguments().PageLoopSwitch(), 2);
  EXPECT_EQ(sim.ConfiguredRunSpeed, 500);
}

}  // namespace
