// A page of a part as a board of its own and back, parts on every page, and
// page times for exports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/FramePixels.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "model/StreamText.h"

namespace {

class ObjPageExtract : public ::testing::Test {
 protected:
  // A board of three pages: Box on pages 0 and 2 (x 10 and 30), Ball on page 2.
  ObjPageExtract() {
    board.InsertPage(1, "middle", -1);
    board.InsertPage(2, "last", -1);
    board.SetPageTime(2, 700);
    board.SetPageEffect(2, 0x20000);
    board.Source = "double n; n = 1;";
    box = new TObj(&board, "Box", kKindControl, 0);
    box->GetPageState(0)->X = 10;
    PlaceOn(box, 2, 30)->Alpha = 60;
    ball = new TObj(&board, "Ball", kKindText, 2);
    ball->GetPageState(2)->Y = -5;
    Put(*board.GetPFile(), DrawDataStreamName(2), "layer of page 2");
  }
  TFileM fileM_{64};
  TProgF compiler_;
  TRecordingHub hub_;
  TObj board{nullptr, "r", kKindControl, 0};
  TObj* box = nullptr;
  TObj* ball = nullptr;
};

}  // namespace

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
  box->PlaceOnAllPages();
  EXPECT_EQ(box->GetPageState(0)->X, 10);  // kept
  EXPECT_EQ(box->GetPageState(2)->X, 30);
  ASSERT_NE(box->GetPageState(1), nullptr);
  EXPECT_EQ(box->GetPageState(1)->X, 3);
  EXPECT_EQ(box->GetPageState(1)->ScaleX, 2);
  EXPECT_EQ(box->GetPageState(1)->Alpha, 77);
  EXPECT_EQ(board.ChangeFlags, kChangedAll);

  board.ChangeFlags = 0;
  box->PlaceOnAllPages();  // on every page already: still marks the parent
  EXPECT_EQ(board.StatesOf(1)->size(), 1u);
  EXPECT_EQ(board.ChangeFlags, kChangedAll);
}

TEST_F(ObjPageExtract, PageTimesForExportAndBack) {
  board.PageTimes.reset();
  board.DefaultPageTime = 5;
  board.SetPageTime(1, 2000);  // the list is made: 5, 2000, 5
  new TObj(&board, "Rec", kKindRecord, 0);  // a journal of no length
  std::vector<std::int32_t> saved;
  board.GetPageTimesForExport(saved);
  EXPECT_EQ(saved, (std::vector<std::int32_t>{5, 2000, 5}));
  EXPECT_EQ(*board.PageTimes, (std::vector<std::int32_t>{10, 2000, 10}));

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
  EXPECT_EQ(saved, (std::vector<std::int32_t>{300, 450, 450}));
}

TEST_F(ObjPageExtract, ImageFramesTravelWithTheirPage) {
  TObj* film = new TObj(&board, "Film", kKindImage, 0);
  film->Width = 4, film->Height = 2;
  film->InsertPage(1, "", -1);
  film->InsertPage(2, "", -1);
  StoreSolidFrame(film, 0, 0xFFFF0000);
  StoreSolidFrame(film, 1, 0xFF00FF00);
  // Frame 2 emptied: page 2 shows frame 1.

  TVFile(board.GetPFile(), "r/Film!2").Clear();

  std::unique_ptr<TObj> page = film->ExtractPage(2);
  EXPECT_EQ(page->Kind, kKindImage);
  EXPECT_EQ(page->Width, 4);
  EXPECT_EQ(page->Height, 2);
  EXPECT_EQ(FramePixel(page.get(), 0, 0, 0), 0xFF00FF00u);

  StoreSolidFrame(page.get(), 0, 0xFF0000FF);
  film->InsertPageFrom(page.get(), 0);
  EXPECT_EQ(FramePixel(film, 0, 3, 1), 0xFF0000FFu);
  EXPECT_EQ(FramePixel(film, 1, 3, 1), 0xFF00FF00u);
}
