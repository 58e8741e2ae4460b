// A page of a part as a board of its own and back, parts on every page, and
// page times for exports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjPageExtractFixture.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/StreamText.h"

// Page 9 does not exist, so the last page, 2, is taken. It becomes a parentless one-page board
// with its own file, the board's name, the page's name, id, time and effect, compiled statements,
// and both parts, since both are on page 2. Their page 2 states and drawing layer move to page 0.
TEST_F(ObjPageExtract, PastTheLastPageTakesTheLast) {
  std::unique_ptr<TObj> page = board.ExtractPage(9);
  EXPECT_EQ(page->Parent, nullptr);
  EXPECT_NE(page->GetPFile(), board.GetPFile());
  EXPECT_EQ(page->Name, "r");
  EXPECT_EQ(page->PageCount(), 1);
  EXPECT_EQ(page->GetPageName(0), "last");
  EXPECT_EQ(page->GetPageId(0), board.GetPageId(2));
  EXPECT_EQ(page->DefaultPageTime, 700);
  EXPECT_EQ(page->DefaultPageEffect, 0x20000u);
  EXPECT_FALSE(page->Code.empty());  // its statements compiled
  ASSERT_EQ(page->Children.size(), 2u);
  const TObjPageState* copied = page->FindChild("Box")->GetPageState(0);
  EXPECT_EQ(copied->X, 30);
  EXPECT_EQ(copied->Alpha, 60);
  EXPECT_EQ(page->FindChild("Ball")->GetPageState(0)->Y, -5);
  EXPECT_EQ(Read(*page->GetPFile(), DrawDataStreamName(0)), "layer of page 2");
}

// Page 1 holds no part states and no layer, so the board is empty and its page 0 layer reads back
// as an empty string.
TEST_F(ObjPageExtract, PageWithoutPartsOrLayerGivesAnEmptyBoard) {
  std::unique_ptr<TObj> page = board.ExtractPage(1);
  EXPECT_TRUE(page->Children.empty());
  EXPECT_EQ(page->GetPageName(0), "middle");
  EXPECT_EQ(Read(*page->GetPFile(), DrawDataStreamName(0)), "");
}

TEST_F(ObjPageExtract, InsertReusesPartsByNameWithoutRegardToCase) {
  std::unique_ptr<TObj> page = board.ExtractPage(2);
  page->FindChild("Box")->GetPageState(0)->X = 99;
  new TObj(page.get(), "Extra", kKindControl, 0);
  page->SetPageName(0, "renamed");
  box->Name = "BOX";  // another spelling of the same name

  // BOX is matched with the extracted Box regardless of case, so Box and Ball receive page 1
  // states from the extracted page. Only Extra is newly copied, and it exists on page 1 alone. The
  // new page takes the extracted name and layer.
  board.InsertPageFrom(page.get(), 1);
  EXPECT_EQ(board.GetPageName(1), "renamed");
  ASSERT_EQ(board.Children.size(), 3u);  // Extra copied in, Box and Ball reused
  EXPECT_EQ(box->GetPageState(1)->X, 99);
  EXPECT_EQ(ball->GetPageState(1)->Y, -5);
  TObj* extra = board.FindChild("Extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_NE(extra->GetPageState(1), nullptr);
  EXPECT_EQ(extra->GetPageState(0), nullptr);
  EXPECT_EQ(board.StatesOf(1)->size(), 3u);
  EXPECT_EQ(Read(*board.GetPFile(), DrawDataStreamName(1)), "layer of page 2");
}

TEST_F(ObjPageExtract, PlaceOnAllPagesAddsOnlyMissingStates) {
  box->X = 3, box->ScaleX = 2, box->Alpha = 77;
  box->ChangeFlags = 0;
  board.ChangeFlags = 0;
  // Only page 1 lacked a state; it gets one from the part's current x, x scale and opacity, while
  // pages 0 and 2 keep theirs.
  box->PlaceOnAllPages();
  EXPECT_EQ(box->GetPageState(0)->X, 10);  // kept
  EXPECT_EQ(box->GetPageState(2)->X, 30);
  ASSERT_NE(box->GetPageState(1), nullptr);
  EXPECT_EQ(box->GetPageState(1)->X, 3);
  EXPECT_EQ(box->GetPageState(1)->ScaleX, 2);
  EXPECT_EQ(box->GetPageState(1)->Alpha, 77);
  EXPECT_EQ(board.ChangeFlags, kChangedAll);

  board.ChangeFlags = 0;
  // A second call adds no duplicate to page 1, whose list stays at one state, yet it still sets
  // the parent's flags.
  box->PlaceOnAllPages();  // on every page already: still marks the parent
  EXPECT_EQ(board.StatesOf(1)->size(), 1u);
  EXPECT_EQ(board.ChangeFlags, kChangedAll);
}

TEST_F(ObjPageExtract, PageTimesForExportAndBack) {
  board.PageTimes.reset();
  board.DefaultPageTime = 5;
  board.SetPageTime(1, 2000);  // the list is made: 5, 2000, 5
  TKindWithTypeData journals(kKindRecord);
  // A record-kind child is added alongside the kind data declared just above.
  new TObj(&board, "Rec", kKindRecord, 0);  // a journal of no length
  std::vector<std::int32_t> saved;
  // The list from before the call comes back as saved, while the board's own list now holds 10
  // where it held 5.
  board.GetPageTimesForExport(saved);
  EXPECT_EQ(saved, (std::vector<std::int32_t>{5, 2000, 5}));
  EXPECT_EQ(*board.PageTimes, (std::vector<std::int32_t>{10, 2000, 10}));

  // Two entries for three pages do not match, so the list is left as it was.
  board.RestorePageTimes({1, 2});  // not one per page: nothing
  EXPECT_EQ(*board.PageTimes, (std::vector<std::int32_t>{10, 2000, 10}));
  board.RestorePageTimes(saved);
  EXPECT_EQ(*board.PageTimes, saved);
}

TEST_F(ObjPageExtract, ListsShorterThanThePagesAreLengthenedWithTheDefault) {
  board.PageTimes = std::vector<std::int32_t>{300};
  board.DefaultPageTime = 450;
  std::vector<std::int32_t> saved;
  board.GetPageTimesForExport(saved);
  // The one-entry list is padded to three pages with the default of 450.
  EXPECT_EQ(saved, (std::vector<std::int32_t>{300, 450, 450}));
}
