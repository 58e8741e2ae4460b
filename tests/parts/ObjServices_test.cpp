// Part services that the kinds' contents take part in: changing the kind,
// reloading the content, the page text summary and blank images.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjServicesFixture.h"
#include "parts/ExeObjData.h"
#include "parts/FramePixels.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "support/StreamText.h"

TEST_F(ObjServices, ConvertingEmptiesEveryOldStreamEvenAfterAGap) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  for (const char* name : {"r/P!0", "r/P!2", "r/P!3", "r/P!17", "r/P!Icon", "r/P/C!0", "r/PQ!0"})
    Put(*board.GetPFile(), name, name);
  part->ConvertToType(kKindText, nullptr);
  EXPECT_EQ(part->Kind, kKindText);
  EXPECT_NE(part->GetTypeData<TTextObjData>(), nullptr);
  for (const char* name : {"r/P!0", "r/P!1", "r/P!2", "r/P!3", "r/P!17", "r/P!Icon"})
    EXPECT_EQ(Read(*board.GetPFile(), name), "") << name;
  // The streams of descendants and of a sibling whose name begins alike stay.
  EXPECT_EQ(Read(*board.GetPFile(), "r/P/C!0"), "r/P/C!0");
  EXPECT_EQ(Read(*board.GetPFile(), "r/PQ!0"), "r/PQ!0");
  // Reported as a replacement of a snapshot of the image part.
  EXPECT_EQ(hub.Replaces, (std::vector<std::string>{"P P -1"}));
  EXPECT_EQ(hub.SnapshotKind, kKindImage);
}

TEST_F(ObjServices, BetweenImageKindsOnlyTheKindChanges) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  Put(*board.GetPFile(), "r/P!0", "frame");
  const TImageObjData* data = part->GetTypeData<TImageObjData>();
  part->ConvertToType(kKindImageCompressed, nullptr);
  EXPECT_EQ(part->Kind, kKindImageCompressed);
  EXPECT_EQ(part->GetTypeData<TImageObjData>(), data);
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!0"), "frame");
  EXPECT_TRUE(hub.Replaces.empty());
}

// The old kind's option bits (here an executable part's camera number) are
// no storage mark: read as mark 1 they would make the part raw at the next
// reopening of its streams.
TEST_F(ObjServices, APartBecomingAnImageStartsWithoutAStorageMark) {
  TObj* part = new TObj(&board, "P", kKindExe, 0);
  part->KindOption = 0x0201;
  part->ConvertToType(kKindImageCompressed, nullptr);
  EXPECT_EQ(part->KindOption, 0);
  part->ReopenStreams();
  EXPECT_EQ(part->Kind, kKindImageCompressed);
}

TEST_F(ObjServices, PageTextSummaryInReadingOrder) {
  auto text = [this](TObj* parent, const char* name, double x, double y) {
    TObj* part = new TObj(parent, name, kKindText, 0);
    part->X = x, part->Y = y, part->Text = name;
    return part;
  };
  text(&board, "Low", 0, -100);
  text(&board, "Right", 50, 100);
  text(&board, "Left", -50, 100);
  TObj* table = new TObj(&board, "Table", kKindTable, 0);
  // Push buttons give no summary text.
  table->GetTypeData<TTableObjData>()->DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::PushButton);
  text(table, "Caption", 0, 0);
  // Top to bottom, left to right; the caption inside the table is the
  // table's, and a table without summary text adds nothing.
  EXPECT_EQ(board.GetPageTextSummary(), "Left\r\nRight\r\nLow\r\n");
}

TEST_F(ObjServices, ReloadClearsTheRequestsOfThePart) {
  TObj* part = new TObj(&board, "P", kKindText, 0);
  TObj* other = new TObj(&board, "Q", kKindText, 0);
  std::vector<std::pair<std::string, TObjRef>> requests{{"r/P!0", part}, {"r/Q!0", other}, {"r/P!1", part}};
  part->ChangeFlags = 0;
  part->ReloadTypeData("r/P!0", requests);
  EXPECT_FALSE(requests[0].second);
  EXPECT_EQ(requests[1].second, other);
  EXPECT_FALSE(requests[2].second);
  EXPECT_EQ(part->ChangeFlags, kChangedAll);
}

TEST_F(ObjServices, ConvertingToAPictureKindKeepsWhatThePartShowed) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  part->Width = 4, part->Height = 2;
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  StoreSolidFrame(part, 0, 0xFF00FF00);
  StoreSolidFrame(part, 2, 0xFFFF0000);
  part->SetPagePosition(2);

  part->ConvertToType(kKindExe, nullptr);
  TExeObjData* exe = part->GetTypeData<TExeObjData>();
  ASSERT_NE(exe, nullptr);
  std::unique_ptr<TImg> shown = exe->LoadImage(TRect{0, 0, 4, 2});
  ASSERT_TRUE(shown && shown->HasPixels());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shown->Pixels[i], 0xFFFF0000u) << i;
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!2"), "");  // the old frames went

  part->ConvertToType(kKindImage, nullptr);
  // Back to an image: the picture is frame 0, the only frame with content.
  EXPECT_EQ(FramePixel(part, 0, 3, 1), 0xFFFF0000u);
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!1"), "");
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!2"), "");
}

// A part that draws nothing (a part file's board as it opens) becomes an
// image of the one transparent colour: no picture of zeros to store and read
// at every paint.
TEST_F(ObjServices, APartThatDrewNothingBecomesAnImageOfTheTransparentColour) {
  TObj* part = new TObj(&board, "P", kKindControl, 0);
  part->Width = 320, part->Height = 240;
  part->InsertPage(1, "", -1);
  part->InsertPage(2, "", -1);
  part->SetPagePosition(2);
  part->ConvertToType(kKindImage, nullptr);
  ASSERT_EQ(part->Kind, kKindImage);
  // The shown page's picture is frame 0, and the only one.
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!0"), std::string(4, '\0'));
  EXPECT_EQ(Read(*board.GetPFile(), "r/P!2"), "");
  EXPECT_EQ(FramePixel(part, 2, 160, 120), 0u);
  EXPECT_TRUE(part->IsBlankImage(true));
}

TEST_F(ObjServices, BlankImage) {
  TObj* part = new TObj(&board, "P", kKindImage, 0);
  part->Width = 4, part->Height = 4;
  StoreSolidFrame(part, 0, 0x00FFFFFF);  // colour without alpha
  EXPECT_TRUE(part->IsBlankImage(true));
  TImg dot(4, 4);
  dot.Fill(0);
  dot.Pixels[5] = 0x01000000;
  part->GetTypeData<TImageObjData>()->SetFrameImage(0, &dot, nullptr);
  EXPECT_FALSE(part->IsBlankImage(true));

  TObj* empty = new TObj(&board, "E", kKindImage, 0);
  EXPECT_TRUE(empty->IsBlankImage(true));
  new TObj(empty, "Child", kKindControl, 0);
  EXPECT_FALSE(empty->IsBlankImage(true));
  EXPECT_TRUE(empty->IsBlankImage(false));
  EXPECT_FALSE((new TObj(&board, "T", kKindText, 0))->IsBlankImage(false));
  EXPECT_FALSE(board.IsBlankImage(false));
}
